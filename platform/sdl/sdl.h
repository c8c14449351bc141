// What the desktop programs ask of the SDL backend beyond the platform
// headers.
#pragma once

// True once a window was asked for and could not be opened (no display
// reachable, or SDL refused the window). The engine's run then returns
// without any frame; a desktop program checks this after the game has
// returned and exits with status 1 instead of 0. The reason has already been
// printed on stderr as one line: "quillar: cannot open a window: ...".
bool sdl_window_failed();
