// The desktop game's runs: every run recorded as it is played and kept
// (the last 20, under $XDG_STATE_HOME/quillar/runs/, else
// ~/.local/state/quillar/runs/), a run replayed (quillar --replay), and F9:
// a clip of the run so far, made by quillar-record from the run itself
// (never from the screen) into $XDG_VIDEOS_DIR, else ~/Videos.
//
// All of it works through the emulation's frame hook (platform/emu/emu.h):
// the keys and the focus each frame sees are read there, or replaced by the
// replayed run's, before the engine polls them.
#pragma once

#include <string>

// The most runs kept.
constexpr int DESKTOP_RUNS_KEPT = 20;

// Before game_main: starts recording; with a run to replay (replay not
// empty: a run file, a link or its #run= part), plays it first: its seed,
// its keys instead of the player's until the frame it ended in, the caption
// saying so; then the player plays on from there. false with one line in
// error when the run cannot be read or is of another version.
bool desktop_runs_start(const std::string& replay, std::string* error);
// After game_main: keeps the run cut short by closing the window, and waits
// for the files and clips under way.
void desktop_runs_finish();
