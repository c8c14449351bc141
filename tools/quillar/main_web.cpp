// The program's entry in the browser: a page has no command line to read, so
// the game starts at once, and the bundle carries no command-line layer.
//
// main calls game_main itself: the functions on the way from main to the
// frame loop's wait are listed for ASYNCIFY (platform/web/CMakeLists.txt).
#include "game/game.h"

int main() { return game_main(); }
