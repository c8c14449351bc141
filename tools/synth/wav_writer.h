// Writing 16-bit PCM WAV files.
#pragma once

#include <cstdint>
#include <vector>

// Writes interleaved 16-bit frames as a PCM WAV file; false on a write error
// or when the samples are more than a WAV file can hold (nothing written).
bool wav_write_file(const char* path, const std::vector<int16_t>& samples, uint16_t channels,
                    uint32_t rate);
