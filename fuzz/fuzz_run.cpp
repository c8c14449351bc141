// The run reader on arbitrary text, as links and as run files: a refused
// input gets one line; an accepted run holds only what a run may (events in
// order, up to its end frame, within the limits, key codes 0..255) and comes
// back the same from both of its forms.
#include <cstdint>
#include <string>

#include "tools/run/run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GameRun run;
    std::string error;
    // Any version (0), so that the mutator reaches past the version check.
    if (!run_read(text, 0, &run, &error)) {
        if (error.empty() || error.find('\n') != std::string::npos || error.size() > 300)
            __builtin_trap();
        return 0;
    }
    if (run.end_frame < 1 || run.end_frame > RUN_MAX_FRAMES || run.events.size() > RUN_MAX_EVENTS)
        __builtin_trap();
    uint32_t last = 1;
    for (const KeyEvent& e : run.events) {
        if (e.frame < last || e.frame > run.end_frame) __builtin_trap();
        last = e.frame;
        const bool key = e.kind == KeyEvent::KEY_DOWN || e.kind == KeyEvent::KEY_UP_EVENT;
        if (key ? (e.key < 0 || e.key > 255) : e.key != 0) __builtin_trap();
    }
    for (const std::string& form : {run_to_link(run), run_to_text(run)}) {
        GameRun back;
        if (!run_read(form, run.version, &back, &error) || !run_equal(back, run)) __builtin_trap();
    }
    return 0;
}
