// quillar-record's keys script on arbitrary text: accepted scripts give
// events sorted by frame, on frames from 1, with key codes 0..255; refused
// ones name a line.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/record/record_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<KeyEvent> events;
    std::string error;
    if (!record_parse_keys(text, &events, &error)) {
        if (error.rfind("keys line ", 0) != 0) __builtin_trap();
        return 0;
    }
    uint32_t last = 1;
    for (const KeyEvent& e : events) {
        if (e.frame < last) __builtin_trap();
        last = e.frame;
        const bool key = e.kind == KeyEvent::KEY_DOWN || e.kind == KeyEvent::KEY_UP_EVENT;
        if (key ? (e.key < 0 || e.key > 255) : e.key != 0) __builtin_trap();
    }
    return 0;
}
