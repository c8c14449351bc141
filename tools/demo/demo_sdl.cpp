// quillar-demo [--title TEXT] [--scanlines S] [--icon NAME] [--sfx N] [--log-keys]
//              [--log-frames] [--virtual-pad] [--changes]
//
// The demonstration scene on the Linux desktop (SDL backend): the real
// window, centred, at the automatic scale, with scanlines of strength S
// (default the scene's own), the window's icon from the embedded bitmap
// resource NAME if given. The arrow keys move the ball; Space also plays
// sound effect N (default 0). With --log-keys every frame prints the line
// "keys FRAME LEFT UP RIGHT DOWN SPACE" of KeyState values on stdout, then
// "held FRAME CODE..." with every key code (decimal) that is down. Runs
// until the window is closed (status 0); without a display it prints why on
// stderr and ends with status 1. With --log-frames every frame prints
// "frame FRAME THREAD MICROSECONDS": THREAD is "ui" when the frame runs on
// the thread that started the program (frames run in paints, paced by the
// display) or "game" when it runs on a thread of its own; the time is from
// a steady clock. With --virtual-pad a virtual game controller is plugged
// in at frame 10 and plays the script in pad_script (below), printing
// "pad FRAME WHAT" as each step is taken. With --changes the screen is that
// of the host table's changes cases (testkit/changing_screen.h) instead
// of the scene, and "still FRAME" is printed once it holds still.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/api.h"
#include "platform/process.h"
#include "platform/sdl/sdl.h"
#include "platform/system.h"
#include "synth/synth.h"
#include "testkit/changing_screen.h"
#include "tools/cli/cli.h"
#include "tools/demo/demo_scene.h"

namespace {

const EngineApi* engine = nullptr;
bool log_keys = false;
bool log_frames = false;
std::thread::id ui_thread;
int effect = 0;
uint32_t frame_number = 0;
bool virtual_pad = false;
bool changes = false;

// The virtual controller's script: at FRAME, plug it in or out, press or
// let go a button, or move the left stick's vertical axis. Steps are a few
// frames apart, as each is applied by the next turn of the message loop.
struct PadStep {
    uint32_t frame;
    const char* what;
    int32_t button;  // -1: none
    int32_t value;   // button: 1 down, 0 up; axis: position; plug: 1 in, 0 out
};
constexpr int32_t PLUG = -2;
constexpr int32_t STICK_Y = -3;
const PadStep pad_script[] = {
    {10, "plug", PLUG, 1},
    {30, "right-down", 14, 1},
    {40, "right-up", 14, 0},
    {50, "a-down", 0, 1},
    {54, "a-up", 0, 0},
    {60, "stick-up", STICK_Y, -30000},
    {70, "stick-centre", STICK_Y, 0},
    {80, "start-down", 6, 1},
    {84, "start-up", 6, 0},
    {90, "unplug", PLUG, 0},
    {100, "plug", PLUG, 1},
    {120, "left-down", 13, 1},
    {130, "left-up", 13, 0},
};

void play_pad_script(uint32_t frame) {
    for (const PadStep& step : pad_script) {
        if (step.frame != frame) continue;
        if (step.button == PLUG)
            sdl_virtual_pad_plug(step.value != 0);
        else if (step.button == STICK_Y)
            sdl_virtual_pad_axis(1, step.value);
        else
            sdl_virtual_pad_button(step.button, step.value != 0);
        std::printf("pad %u %s\n", static_cast<unsigned>(frame), step.what);
        std::fflush(stdout);
    }
}

int32_t demo_frame() {
    int32_t result = demo_scene_frame();
    ++frame_number;
    if (changes) {
        for (int32_t y = 0; y < 320; y += 8)
            for (int32_t x = 0; x < 192; x += 8)
                engine->draw_rect(x, y, x + 8, y + 8, 0,
                                  host_table::changing_pixel(x, y, frame_number), 1);
        if (frame_number == host_table::CHANGES_HELD) {
            std::printf("still %u\n", static_cast<unsigned>(frame_number));
            std::fflush(stdout);
        }
    }
    if (virtual_pad) play_pad_script(frame_number);
    if (engine->key_state(VK_SPACE) & KEY_BIT_PRESSED) sfx_play(effect);
    if (log_frames) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("frame %u %s %lld\n", static_cast<unsigned>(frame_number),
                    std::this_thread::get_id() == ui_thread ? "ui" : "game",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
        std::fflush(stdout);
    }
    if (log_keys) {
        std::printf("keys %u %u %u %u %u %u\n", static_cast<unsigned>(frame_number),
                    engine->key_state(VK_LEFT), engine->key_state(VK_UP),
                    engine->key_state(VK_RIGHT), engine->key_state(VK_DOWN),
                    engine->key_state(VK_SPACE));
        std::printf("held %u", static_cast<unsigned>(frame_number));
        for (int32_t code = 0; code < 256; ++code)
            if (engine->key_state(code) & KEY_HELD) std::printf(" %d", code);
        std::printf("\n");
        std::fflush(stdout);
    }
    return result;
}

const CliProgram PROGRAM = {
    "quillar-demo",
    "[--title TEXT] [--scanlines S] [--icon NAME] [--sfx N]\n"
    " [--log-keys] [--log-frames] [--virtual-pad] [--changes]",
    "The engine's demonstration scene on the Linux desktop: the real window, centred, at "
    "the automatic scale. The arrow keys move the ball; Space also plays a sound effect. "
    "Runs until the window is closed.",
    "--log-keys prints 'keys FRAME LEFT UP RIGHT DOWN SPACE' (KeyState values) and 'held "
    "FRAME CODE...' each frame; --log-frames prints 'frame FRAME ui|game MICROSECONDS'; "
    "--virtual-pad plugs in a virtual game controller at frame 10 and plays a script, "
    "printing 'pad FRAME WHAT' for each step; --changes shows the host table's changing "
    "screen instead of the scene and prints 'still FRAME' once it holds still.\n"
    "Exit status: 0 the window was closed; 1 no display or the engine could not be set "
    "up; 2 a bad command line; 128+N stopped by signal N (SIGINT, SIGTERM, SIGHUP), the "
    "window closed first.",
};

int demo_main(int argc, char** argv) {
    CliParser cli(PROGRAM);
    std::string title, icon;
    double scanlines = -1.0;
    cli.text("--title", "TEXT", &title, "the window's caption");
    cli.fraction("--scanlines", "S", 0.0, 1.0, &scanlines,
                 "the scanlines' strength (default the scene's own)");
    cli.text("--icon", "NAME", &icon, "the window's icon: an embedded bitmap resource");
    cli.number("--sfx", "N", int32_t{0}, int32_t{15}, &effect,
               "the effect Space plays (default 0)");
    cli.flag("--log-keys", &log_keys, "print the keys' states every frame");
    cli.flag("--log-frames", &log_frames, "print which thread ran each frame, and when");
    cli.flag("--virtual-pad", &virtual_pad, "play a virtual game controller's script");
    cli.flag("--changes", &changes, "show the host table's changing screen");
    if (const int status = cli.run(argc, argv); status >= 0) return status;

    ui_thread = std::this_thread::get_id();
    engine = engine_open();
    if (!engine || !demo_scene_setup(engine)) {
        std::fprintf(stderr, "quillar-demo: the engine could not be set up\n");
        return 1;
    }
    if (cli.given("--title")) engine->cfg_title(title.c_str());
    if (scanlines >= 0.0) engine->cfg_scanlines(static_cast<float>(scanlines));
    if (cli.given("--icon")) engine->cfg_icon(icon.c_str());
    std::srand(1);
    audio_open();
    // A stop signal closes the window as its close box does (the host sees
    // it); the demo then ends with 128 + the signal's number.
    cli_stop_softly([](int) {});
    engine->run(demo_frame);
    demo_scene_cleanup();
    engine->shutdown();
    music_stop();
    if (const int stop = proc_stop_signal()) return 128 + stop;
    return sys_exit_status();
}

}  // namespace

int main(int argc, char** argv) { return cli_main("quillar-demo", argc, argv, demo_main); }
