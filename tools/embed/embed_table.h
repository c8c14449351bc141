// embed's table: compiled asset files as a C++ table of named byte arrays
// (platform/common/resource_table.h), as a library for embed and its fuzz
// target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EmbedEntry {
    std::string name;  // capital letters, digits and _
    std::string path;
};

// The largest resource embedded (the pictures and note data are far
// smaller), and the most of them all together.
constexpr uint64_t EMBED_MAX_RESOURCE_BYTES = 64u << 20;
constexpr uint64_t EMBED_MAX_TOTAL_BYTES = 256u << 20;

// Writes the table of entries to out_path through the one output writer,
// reading each file a block at a time as it goes (memory stays the same
// whatever the files' sizes). false with the one-line error ("cannot read
// FILE: REASON", "cannot write OUT: REASON"); nothing is left at out_path
// then.
bool embed_write_table(const std::string& out_path, const std::vector<EmbedEntry>& entries,
                       std::string* error);
