// The note compiler's two halves, as a library for notec, its tests and the
// fuzz targets: compiling the notation (assets/music/README.md) into the
// stored layout of a track or effect, and checking compiled bytes for the
// properties the synthesizer relies on without looking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Messages are kept up to this many; the rest are only counted.
constexpr size_t NOTEC_MAX_MESSAGES = 20;
// The largest source notec reads.
constexpr uint64_t NOTEC_MAX_SOURCE_BYTES = 64ull << 20;

struct NotecErrors {
    std::vector<std::string> messages;  // "NAME:LINE: message", control
                                        // bytes and malformed UTF-8 written
                                        // as \xNN (cli_shown)
    uint64_t count = 0;                 // every error, kept or not
};

// Compiles source text; name is used in the messages only. true and the
// resource bytes, or false with at least one error.
bool notec_compile(const std::string& text, const std::string& name, std::vector<uint8_t>* out,
                   NotecErrors* errors);

// The same for a file, read a line at a time (memory stays near the
// longest line's size): false with *read_why set when the file cannot be
// read (or is larger than NOTEC_MAX_SOURCE_BYTES), else as notec_compile.
bool notec_compile_file(const std::string& path, const std::string& name, std::vector<uint8_t>* out,
                        NotecErrors* errors, std::string* read_why);

// Checks compiled note data: at least the 97-byte header, exactly as long as
// its counts say, every channel with records holding a terminator among
// them, and, for an effect, channel 0 holding records (the synthesizer reads
// an effect's stream without looking at its count). true, or false and why.
bool note_resource_check(const uint8_t* data, size_t size, bool effect, std::string* why);
