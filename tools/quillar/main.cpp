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

namespace {

const CliProgram PROGRAM = {
    "quillar",
    "",
    "Quillar, a small arcade game: descend through three lanes of scrolling barriers over "
    "seven levels.",
    "Keys:\n"
    "  Space          start, confirm, move on\n"
    "  Up, Down       choose a colour theme on the title menu\n"
    "  Left, Right    change lanes while playing\n"
#if !defined(_WIN32)
    "  F11, Alt+Enter fullscreen and back\n"
    "\n"
    "A game controller works too: the d-pad or left stick for the arrows, A or Start for "
    "Space.\n"
#endif
    "\n"
    "Close the window to quit.",
};

// -1 when the game should start, else the exit status.
int command_line(int argc, char** argv) {
    CliParser cli(PROGRAM);
    return cli.run(argc, argv);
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
