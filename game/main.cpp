// The desktop program: the game on the SDL backend.
#include "game/game.h"

int main() { return game_main(); }
