// Reading the tools' inputs and echoing them in messages.
#pragma once

#include <cstdint>
#include <string>

#include "tools/cli/cli.h"  // cli_shown, for the names in messages

// Reads a whole file of at most limit bytes. false with a reason (the
// system's, or "larger than N MiB") when it cannot be read or is longer.
bool input_read(const char* path, uint64_t limit, std::string* text, std::string* why);

// Reads a file of at most limit bytes line by line, calling on_line with
// each line (without its '\n') and its number from 1; a last line without
// a '\n' counts too. A line longer than max_line bytes comes cut to its
// first max_line bytes with cut set, the rest skipped unread into memory.
// Stops early, returning true, once on_line returns false. false with a
// reason (the system's, or "larger than N MiB") when the file cannot be
// read or is longer than limit.
struct InputLine {
    const std::string& text;
    uint64_t number;
    bool cut;
};
bool input_lines(const char* path, uint64_t limit, size_t max_line,
                 bool (*on_line)(const InputLine& line, void* context), void* context,
                 std::string* why);
