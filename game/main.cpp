// The program's entry: the game, on whichever backend the build links. A
// backend that could not open a window asks for a failing exit status.
#include "game/game.h"
#include "platform/system.h"

int main() {
    int status = game_main();
    int32_t backend_status = sys_exit_status();
    return backend_status != 0 ? backend_status : status;
}
