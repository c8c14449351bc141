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

}  // namespace

int main(int argc, char** argv) {
    try {
        if (const int status = command_line(argc, argv); status >= 0) return status;
        const int status = game_main();
        const int32_t backend_status = sys_exit_status();
        return backend_status != 0 ? backend_status : status;
    } catch (const std::bad_alloc&) {
        std::fputs("quillar: out of memory\n", stderr);
        return 1;
    }
}
