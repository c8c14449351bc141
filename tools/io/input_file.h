// Reading the tools' inputs and echoing them in messages.
#pragma once

#include <cstdint>
#include <string>

#include "tools/cli/cli.h"  // cli_shown, for the names in messages

// Reads a whole file of at most limit bytes. false with a reason (the
// system's, or "larger than N MiB") when it cannot be read or is longer.
bool input_read(const char* path, uint64_t limit, std::string* text, std::string* why);
