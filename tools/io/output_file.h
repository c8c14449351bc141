// One way for every tool to write an output file: complete or absent.
//
// The bytes go to a new temporary file beside the target (".NAME.tmp-XXXXXX"
// in the same folder, so the final rename stays on one file system); commit
// flushes and closes it, checking each step, and renames it over the target.
// On any failure only that temporary file is removed: the target keeps what
// it held before, and a path the tool did not create is never removed or
// truncated.
//
// Targets that are not regular files are handled as they must be: a
// symbolic link is followed and the file it names replaced; a character
// device or a pipe (/dev/null, /dev/full, a FIFO, /dev/stdout on a pipe) is
// written in place, with every write checked, since it cannot be replaced;
// a folder is refused; an existing file the user may not write is refused
// before anything is made. Names up to the file system's 255 bytes work:
// the temporary name is shortened to fit. Names in messages are escaped
// (cli_shown).
//
// Opening or writing a FIFO waits for its reader. output_catch_stop_signals
// installs SIGINT and SIGTERM handlers that end the program at once, with
// the signal's own status, when the signal comes during such a wait, and
// otherwise call the program's handler.
//
// An OutputFile that goes out of scope unfinished (an exception on the
// way, an early return) removes its temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct OutputFile {
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* file = nullptr;
    std::string target;  // the path as given, for messages
    std::string final_path;  // where the bytes end up (symbolic links followed)
    std::string temp_path;   // empty when writing in place
    int error = 0;           // errno of the first failure, 0 if none
    const char* failure = nullptr;  // a reason without an errno, or null
    uint64_t written = 0;    // bytes written so far
    bool in_place = false;   // a device or a pipe, written as it is
};

// Opens a temporary file for target (or the target itself when it is a
// device or a pipe). false with error "cannot write TARGET: REASON".
bool output_open(OutputFile* out, const std::string& target, std::string* error);
// Appends bytes; false once any write has failed (later writes do nothing).
bool output_write(OutputFile* out, const void* data, size_t size);
// Flushes, closes and renames the temporary file over the target. On
// failure the temporary file is removed and error says why. Either way the
// file is closed afterwards.
bool output_commit(OutputFile* out, std::string* error);
// Closes and removes the temporary file without touching the target.
void output_discard(OutputFile* out);

// The whole of output_open, output_write and output_commit for bytes at
// hand: false with the one-line error, nothing left at the path.
bool output_write_file(const std::string& target, const void* data, size_t size,
                       std::string* error);

// Marks the output failed for a reason of the caller's (an encoder's error);
// the first reason given is kept.
void output_fail(OutputFile* out, const char* reason);

// "cannot write TARGET: REASON" for the first failure recorded.
std::string output_error(const OutputFile& out);

// Whether target names the same file as input (both existing), or the
// same path once folders and links are resolved.
bool output_names_input(const std::string& target, const std::string& input);

// SIGINT and SIGTERM call on_stop(signal), or end the program with that
// signal while an in-place output waits in an open or a write.
void output_catch_stop_signals(void (*on_stop)(int));

// Creates a folder and its parents when missing. false with error
// "cannot create DIR: REASON" (also when DIR exists and is not a folder).
bool output_make_dir(const std::string& dir, std::string* error);
