// Reading the tools' inputs and echoing them in messages.
#pragma once

#include <cstdint>
#include <string>

// Reads a whole file of at most limit bytes. false with a reason (the
// system's, or "larger than N MiB") when it cannot be read or is longer.
bool input_read(const char* path, uint64_t limit, std::string* text, std::string* why);

// text as it may go into a one-line message: bytes outside printable ASCII
// written \xNN, and the backslash as \x5C, so nothing raw reaches a terminal.
std::string input_shown(const std::string& text);
