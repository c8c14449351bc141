// The floor of a recorded run: the game's frames for the same keys and seed
// on the headless host, each with its logic, its drawing and the sound the
// synthesizer plays for it, and nothing presented (no paint, no window
// image). measure.sh times it beside quillar-record without files; what the
// recorder takes beyond it is presenting and the recorder's own work.
//
// It reads quillar-record's command line (--frames, --keys or --run,
// --seed, --desktop, --out), and writes the screen shots of the frames
// --shots lists, as quillar-record writes them without --window, so that
// measure.sh can see that both ran the same frames. Exit status 0, 1 when
// the game could not run every frame or a shot could not be written, 2 for
// a bad command line.
#include <cstdio>
#include <string>

#include "engine/engine_state.h"
#include "engine/frame.h"
#include "engine/gfx/surface.h"
#include "engine/present.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "tools/io/media_out.h"
#include "tools/io/output_file.h"
#include "tools/record/record_options.h"
#include "tools/record/recorder.h"

namespace {

struct Keys {
    const RecordOptions* options;
    size_t next = 0;
};

void on_frame_begin(uint32_t frame, void* user) {
    Keys& k = *static_cast<Keys*>(user);
    record_frame_keys(k.options->events, &k.next, frame);
}

// The screen after frame, as quillar-record's screen shot of it.
bool write_shot(const RecordOptions& o, uint32_t frame) {
    const EngineConfig& config = engine_config();
    const SurfaceId screen = screen_surface();
    const uint32_t* pixels = surface_pixels_view(screen);
    int32_t sw = 0, sh = 0;
    surface_size(screen, &sw, &sh);
    if (!pixels || sw < config.width || sh < config.height) return false;
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%06u.png", frame);
    std::string error;
    if (png_write_rows(o.out_dir + name, pixels + static_cast<size_t>(sh - 1) * sw,
                       -static_cast<ptrdiff_t>(sw), config.width, config.height, &error))
        return true;
    std::fprintf(stderr, "frame_floor: %s\n", error.c_str());
    return false;
}

bool shot_wanted(const RecordOptions& o, uint32_t frame) {
    for (uint32_t f : o.shots)
        if (f == frame) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    RecordOptions o;
    std::string error;
    if (!record_parse(argc, argv, &o, &error)) {
        std::fprintf(stderr, "frame_floor: %s\n", error.c_str());
        return 2;
    }
    if (o.help || o.all_shots || o.window || o.refresh != 60 || !o.wav_path.empty() ||
        !o.video_path.empty() || !o.gif_path.empty()) {
        std::fprintf(stderr,
                     "frame_floor: takes --frames, --keys or --run, --seed, --desktop, --out and "
                     "a list of --shots only\n");
        return 2;
    }
    if (!o.shots.empty() && !output_make_dir(o.out_dir, &error)) {
        std::fprintf(stderr, "frame_floor: %s\n", error.c_str());
        return 1;
    }
    hl_reset();
    hl_set_refresh_rate(o.refresh);
    hl_set_desktop(o.desktop_w, o.desktop_h);
    hl_set_timestamp(o.seed);
    Keys keys{&o};
    hl_set_frame_begin_hook(on_frame_begin, &keys);
    if (!game_start()) return 1;
    // What run does before its loop: the screen and the window, with the
    // frames run as the paints of a display-paced run would run them.
    int status = 0;
    if (!run_prepare(game_frame) || !presentation_open(frame_source())) {
        std::fprintf(stderr, "frame_floor: the game has no screen or window\n");
        status = 1;
    } else {
        set_frames_in_paint(true);
        for (uint32_t frame = 1; frame <= o.frames && status == 0; ++frame) {
            if (frame_step() == 0 && frame < o.frames) {
                std::fprintf(stderr, "frame_floor: the game ended after frame %u\n", frame);
                status = 1;
            }
            if (status == 0 && shot_wanted(o, frame) && !write_shot(o, frame)) status = 1;
        }
    }
    hl_set_frame_begin_hook(nullptr, nullptr);
    game_finish();
    return status;
}
