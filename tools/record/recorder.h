// quillar-record: the game itself (game_main) on the headless backend, for
// a fixed number of frames, with scripted keys and focus changes, writing
// screenshots and the audio the device played. Every run with the same
// options gives the same frames and the same sound.
//
// Every file is written whole or not at all (tools/io/output_file.h). A run
// ends early, as if the window had been closed, at the first output that
// cannot be written or when record_request_stop is called (the program
// calls it on SIGINT and SIGTERM); what was written up to then stays
// complete and valid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/record/record_options.h"

// Runs the game under the options. Returns the game's exit status when the
// run did all that was asked; 1 when an output could not be written, no
// frame ran, the game ended before the last frame or a shot asked for was
// not written; 128 + the signal number after record_request_stop. error
// then holds one line saying why.
int record_run(const RecordOptions& options, std::string* error);

// Ends the run in progress (or the next one) after the frame being run, as
// the close box would. Safe to call from a signal handler: it only stores
// the signal number in a lock-free atomic.
void record_request_stop(int signal_number);

// The keys script's events of frame (those from events[*next] on whose
// frame has come) handed to the headless host's keyboard and focus, *next
// moved past them: what the run does at the start of every frame.
void record_frame_keys(const std::vector<KeyEvent>& events, size_t* next, uint32_t frame);
