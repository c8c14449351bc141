// The program's entry: the game, on whichever backend the build links. A
// backend that could not open a window asks for a failing exit status.
// --version and --help answer on stdout and end before the game starts;
// anything else on the command line is refused with the usage line.
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "platform/system.h"

namespace {

constexpr const char* USAGE = "usage: quillar [--version | --help]\n";
constexpr const char* HELP =
    "Quillar " QUILLAR_VERSION ", a small arcade game: descend through three lanes of\n"
    "scrolling barriers over seven levels.\n"
    "\n"
    "  Space         start, confirm, move on\n"
    "  Up, Down      choose a colour theme on the title menu\n"
    "  Left, Right   change lanes while playing\n"
#if !defined(_WIN32)
    "  F11, Alt+Enter  fullscreen and back\n"
    "\n"
    "A game controller works too: the d-pad or left stick for the arrows,\n"
    "A or Start for Space.\n"
#endif
    "\n"
    "Close the window to quit.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
            std::fputs("quillar " QUILLAR_VERSION "\n", stdout);
            return 0;
        }
        if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
            std::fputs(USAGE, stdout);
            std::fputs(HELP, stdout);
            return 0;
        }
        std::fputs(USAGE, stderr);
        return 2;
    }
    int status = game_main();
    int32_t backend_status = sys_exit_status();
    return backend_status != 0 ? backend_status : status;
}
