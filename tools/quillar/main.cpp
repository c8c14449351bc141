// The program's entry: the game, on whichever backend the build links. A
// backend that could not open a window asks for a failing exit status.
// --version and --help answer on stdout and end before the game starts;
// anything else on the command line is refused in one line naming it.
//
// main calls game_main itself: in the browser build the functions on the
// way from main to the frame loop's wait are listed for ASYNCIFY, and the
// command line is read in a function that has returned before.
#include <cstdio>
#include <new>

#include "game/game.h"
#include "platform/process.h"
#include "platform/system.h"
#include "tools/cli/cli.h"
#if QUILLAR_DESKTOP_RUNS
#include "tools/quillar/desktop_runs.h"
#endif

namespace {

const CliProgram PROGRAM = {
    "quillar",
#if QUILLAR_DESKTOP_RUNS
    "[--replay FILE|LINK]",
#else
    "",
#endif
    "Quillar, a small arcade game: descend through three lanes of scrolling barriers over "
    "seven levels.",
    "Keys:\n"
    "  Space          start, confirm, move on\n"
    "  Up, Down       choose a colour theme on the title menu\n"
    "  Left, Right    change lanes while playing\n"
#if !defined(_WIN32)
    "  F11, Alt+Enter fullscreen and back\n"
#if QUILLAR_DESKTOP_RUNS
    "  F9             save a clip of the run so far ($XDG_VIDEOS_DIR, else ~/Videos)\n"
#endif
    "\n"
    "A game controller works too: the d-pad or left stick for the arrows, A or Start for "
    "Space.\n"
#endif
#if QUILLAR_DESKTOP_RUNS
    "\n"
    "Every run is kept, the last 20, in $XDG_STATE_HOME/quillar/runs/ (else\n"
    "~/.local/state/quillar/runs/): a file that quillar --replay plays again,\n"
    "with the run's link in its second line.\n"
#endif
    "\n"
    "Close the window to quit.",
};

// -1 when the game should start, else the exit status.
int command_line(int argc, char** argv) {
    CliParser cli(PROGRAM);
#if QUILLAR_DESKTOP_RUNS
    std::string replay;
    cli.text("--replay", "FILE|LINK", &replay,
             "play a saved run again (its file, its link or the link's #run= part), then play on");
    if (const int status = cli.run(argc, argv); status >= 0) return status;
    std::string error;
    if (!desktop_runs_start(replay, &error)) {
        std::fprintf(stderr, "%s\n", cli.usage_line(error).c_str());
        return 2;
    }
    return -1;
#else
    return cli.run(argc, argv);
#endif
}

int run(int argc, char** argv) {
    try {
        if (const int status = command_line(argc, argv); status >= 0) return status;
#if !defined(_WIN32)
        // A stop signal closes the window as its close box does (the host
        // sees proc_stop_signal); the game then ends with 128 + its number.
        proc_catch_stop_signals([](int) {});
#endif
        const int status = game_main();
#if QUILLAR_DESKTOP_RUNS
        desktop_runs_finish();
#endif
        if (const int stop = proc_stop_signal()) return 128 + stop;
        const int32_t backend_status = sys_exit_status();
        return backend_status != 0 ? backend_status : status;
    } catch (const std::bad_alloc&) {
        std::fputs("quillar: out of memory\n", stderr);
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a file or the window's connection: a closed
    // standard handle would otherwise be the number it gets.
    proc_guard_std_handles();
    const int status = run(argc, argv);
    return !cli_finish_stdout("quillar", status != 0) && status == 0 ? 1 : status;
}
