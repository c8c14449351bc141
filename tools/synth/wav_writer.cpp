// A canonical 44-byte RIFF/WAVE header followed by the little-endian samples.
#include "tools/synth/wav_writer.h"

#include <cstdio>

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put_tag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

bool wav_write_file(const char* path, const std::vector<int16_t>& samples, uint16_t channels,
                    uint32_t rate) {
    // The RIFF size (36 + data bytes) must fit in 32 bits.
    if (samples.size() > (0xFFFFFFFFull - 36) / 2) return false;
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(64 * 1024);
    put_tag(out, "RIFF");
    put32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * 2);
    put16(out, static_cast<uint16_t>(channels * 2));
    put16(out, 16);
    put_tag(out, "data");
    put32(out, data_bytes);

    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    // The samples go out little-endian through a small buffer, so a long
    // render is not held twice in memory.
    bool ok = true;
    for (size_t i = 0; i < samples.size() && ok; ++i) {
        put16(out, static_cast<uint16_t>(samples[i]));
        if (out.size() >= 64 * 1024) {
            ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
            out.clear();
        }
    }
    ok = ok && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}
