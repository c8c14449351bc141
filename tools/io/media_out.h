// Output files of the tools: PNG pictures and 16-bit stereo PCM WAV audio,
// each written through output_file.h, so that a file is either complete or
// absent and a failure comes back as one line naming the file and the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/io/output_file.h"

// Writes width x height pixels 0x00RRGGBB (the top byte ignored), top row
// first, as a PNG: with a palette when there are at most 16 colours, as RGB
// otherwise.
bool png_write(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
               std::string* error);
// The same from rows stride pixels apart (negative for memory that holds
// the bottom row first), top_row the top one.
bool png_write_rows(const std::string& path, const uint32_t* top_row, ptrdiff_t stride,
                    int32_t width, int32_t height, std::string* error);
// The same for callers that report a failure themselves.
bool png_write(const char* path, const uint32_t* pixels, int32_t width, int32_t height);

// An image of at most PNG_PALETTE_MOST colours in a palette PNG's own form:
// its colours in the order they first appear (top row first, left to
// right) and its rows of indices packed depth bits a pixel, each row
// rowbytes long. png_write_rows writes this form wherever an image has
// few enough colours; making it apart from writing lets a program make
// it where the pixels are at hand and write it elsewhere.
constexpr int PNG_PALETTE_MOST = 16;
struct PngPalette {
    int32_t width = 0, height = 0;
    int count = 0;  // colours, 1..PNG_PALETTE_MOST
    int depth = 0;  // bits a pixel: 1, 2 or 4
    uint32_t colours[PNG_PALETTE_MOST] = {};
    size_t rowbytes = 0;
    std::vector<uint8_t> rows;  // kept from one image to the next
};
// The palette form of an image (rows as for png_write_rows); false, with
// count 0, when it has more than PNG_PALETTE_MOST colours or no pixels.
bool png_palette(const uint32_t* top_row, ptrdiff_t stride, int32_t width, int32_t height,
                 PngPalette* out);
// Writes it: the same file png_write_rows writes of the image.
bool png_write_palette(const std::string& path, const PngPalette& image, std::string* error);
// The bytes of the file png_write_rows writes, made in memory (into
// bytes, emptied first): of the image, or of its palette form when
// image.count is not 0 (the pixels are then not read). false when the
// encoder failed.
bool png_encode_bytes(const uint32_t* top_row, ptrdiff_t stride, int32_t width, int32_t height,
                      std::vector<uint8_t>* bytes);
bool png_palette_bytes(const PngPalette& image, const uint32_t* top_row, ptrdiff_t stride,
                       int32_t width, int32_t height, std::vector<uint8_t>* bytes);

// A 16-bit stereo PCM WAV written as blocks arrive (by libsndfile). When
// the audio could outgrow a WAV file's 32-bit sizes, the file is begun as
// RF64 and becomes a plain WAV again at close if it stayed small enough.
// A device or a pipe cannot be gone back over: it gets one plain header
// up front declaring max_frames (all of them, when that is exact; the
// most a WAV header can say, when more) and then the samples as they come.
struct sf_private_tag;  // libsndfile's SNDFILE
struct WavOut {
    WavOut() = default;
    // One left unfinished (an exception on the way) is dropped.
    ~WavOut();
    WavOut(const WavOut&) = delete;
    WavOut& operator=(const WavOut&) = delete;

    OutputFile out;
    sf_private_tag* sound = nullptr;
    uint64_t frames = 0;  // sample frames written
    bool failed = false;
    bool stream = false;  // written in place, header first
};
// max_frames: the most sample frames the caller may append (decides between
// WAV and RF64).
bool wav_open(WavOut* wav, const std::string& path, uint32_t sample_rate, uint64_t max_frames,
              std::string* error);
// Appends interleaved stereo frames; false once writing has failed.
bool wav_append(WavOut* wav, const int16_t* frames, uint32_t frame_count);
// Finishes the header, then commits the file (see output_commit); on
// failure nothing is left at the path.
bool wav_close(WavOut* wav, std::string* error);
// Drops an unfinished file.
void wav_discard(WavOut* wav);

// Bytes of the plain WAV header libsndfile writes for 16-bit PCM.
constexpr uint32_t WAV_HEADER_BYTES = 44;
// The most data bytes a plain WAV file describes (its RIFF size is 32 bits).
constexpr uint64_t WAV_MAX_DATA_BYTES = 0xFFFFFFFFull - 36;
