// One way for every tool to write an output file: complete or absent.
//
// The bytes go to a new temporary file beside the target
// (".NAME.tmp-PID-XXXXXX" in the same folder, so the final rename stays on
// one file system; PID is the writing run's); commit flushes and closes it,
// checking each step, and renames it over the target. On any failure only
// that temporary file is removed: the target keeps what it held before, and
// a path the tool did not create is never removed or truncated. A
// temporary file of the same target left by a run that no longer exists
// (one ended by SIGKILL) is removed when the target is next written. A new
// name in the folder the last output went to (a shot a frame) is written,
// where the system can, into a file with no name at all, given its name by
// commit: nothing is ever seen half-written, and nothing is left behind.
//
// Targets that are not regular files are handled as they must be: a
// symbolic link is followed to the file it names, which is replaced or,
// when not made yet, created (as the shell does), the link itself kept; a
// link into a missing folder is refused. A character device or a pipe
// (/dev/null, /dev/full, a FIFO) is written in place, with every write
// checked, since it cannot be replaced. Standard output and standard error
// named as /dev/stdout, /dev/fd/1, /proc/self/fd/1 (or through a link to
// one of them) are written where they stand, at their offset, so a file
// opened for appending is appended to; one closed when the program started
// is refused ("standard output is closed"). A folder is refused; an
// existing file the user may not write is refused before anything is
// made, and so is one that output_protect named. Names up to the file
// system's 255 bytes work: the temporary name is shortened to fit. Names in
// messages are escaped (cli_shown).
//
// A stop signal (tools/cli: cli_main) removes the temporary files under
// way. Opening or writing a FIFO waits for its reader: a stop signal then
// ends the program at once, even one that output_catch_stop_signals made
// stop between its steps.
//
// An OutputFile that goes out of scope unfinished (an exception on the
// way, an early return) removes its temporary file.
//
// Outputs may be opened, written and committed on several threads at once
// (one thread at a time for each OutputFile): what they share is locked.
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
    std::string target;             // the path as given, for messages
    std::string final_path;         // where the bytes end up (symbolic links followed)
    std::string temp_path;          // empty when writing in place
    int error = 0;                  // errno of the first failure, 0 if none
    const char* failure = nullptr;  // a reason without an errno, or null
    uint64_t written = 0;           // bytes written so far
    bool in_place = false;          // a device, a pipe or a standard handle, written as it is
    bool borrowed = false;          // file is stdout or stderr, left open at commit
    bool fresh = false;             // the target's name was free when opened
    bool unnamed = false;           // file has no name yet: commit names it final_path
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
// same path once folders and links (dangling ones too) are resolved.
bool output_names_input(const std::string& target, const std::string& input);
// path with every link followed and the folders resolved, as far as they
// exist: where a file written to path would end up.
std::string output_resolved(const std::string& path);
// From now on no output of this program may be, or resolve to, path (one
// of the run's inputs, or an output written otherwise): output_open
// refuses it with the reason "WHAT" ("it is the run's keys file").
void output_protect(const std::string& path, const std::string& what);

// SIGINT, SIGTERM and SIGHUP call on_stop(signal) instead of ending the
// program, except while an in-place output waits in an open or a write.
// Without this call, cli_main's stop removes the unfinished outputs and
// ends the program at once.
void output_catch_stop_signals(void (*on_stop)(int));

// Creates a folder and its parents when missing. false with error
// "cannot create DIR: REASON" (also when DIR exists and is not a folder).
bool output_make_dir(const std::string& dir, std::string* error);
