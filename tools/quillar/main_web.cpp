// The program's entry in the browser: the page passes no command line but a
// run to replay or a field to play (web_runs.cpp), so the game starts at
// once, and the bundle carries no command-line layer.
//
// main calls game_main itself: the functions on the way from main to the
// frame loop's wait are listed for ASYNCIFY (platform/web/CMakeLists.txt).
#include "game/game.h"

bool web_runs_start(int argc, char** argv);

int main(int argc, char** argv) {
    web_runs_start(argc, argv);
    return game_main();
}
