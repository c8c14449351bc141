#include "tools/io/media_out.h"

#include <png.h>

#include <cstring>
#include <vector>

bool png_write(const char* path, const uint32_t* pixels, int32_t width, int32_t height) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* src = pixels + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<png_byte>(src[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

namespace {

void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_u16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

constexpr uint32_t HEADER_BYTES = 44;
constexpr uint16_t CHANNELS = 2;
constexpr uint16_t BYTES_PER_FRAME = 4;

}  // namespace

bool wav_open(WavOut* wav, const char* path) {
    wav->file = std::fopen(path, "wb");
    wav->frames = 0;
    wav->failed = !wav->file;
    if (wav->failed) return false;
    uint8_t header[HEADER_BYTES] = {};
    wav->failed = std::fwrite(header, 1, HEADER_BYTES, wav->file) != HEADER_BYTES;
    return !wav->failed;
}

void wav_append(WavOut* wav, const int16_t* frames, uint32_t frame_count) {
    if (!wav->file || wav->failed) return;
    // Little-endian samples, as the host stores them.
    const size_t bytes = static_cast<size_t>(frame_count) * BYTES_PER_FRAME;
    if (std::fwrite(frames, 1, bytes, wav->file) != bytes) wav->failed = true;
    wav->frames += frame_count;
}

bool wav_close(WavOut* wav, uint32_t sample_rate) {
    if (!wav->file) return false;
    const uint32_t data_bytes = static_cast<uint32_t>(wav->frames * BYTES_PER_FRAME);
    uint8_t h[HEADER_BYTES];
    std::memcpy(h, "RIFF", 4);
    put_u32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_u32(h + 16, 16);
    put_u16(h + 20, 1);  // PCM
    put_u16(h + 22, CHANNELS);
    put_u32(h + 24, sample_rate);
    put_u32(h + 28, sample_rate * BYTES_PER_FRAME);
    put_u16(h + 32, BYTES_PER_FRAME);
    put_u16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put_u32(h + 40, data_bytes);
    bool ok = !wav->failed && std::fseek(wav->file, 0, SEEK_SET) == 0 &&
              std::fwrite(h, 1, HEADER_BYTES, wav->file) == HEADER_BYTES;
    ok = std::fclose(wav->file) == 0 && ok;
    wav->file = nullptr;
    return ok;
}
