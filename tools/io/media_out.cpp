#include "tools/io/media_out.h"

#include <png.h>
#include <sndfile.h>

#include <bit>
#include <cstring>
#include <vector>

// ---- PNG --------------------------------------------------------------

namespace {

void png_put(png_structp png, png_bytep data, size_t size) {
    OutputFile* out = static_cast<OutputFile*>(png_get_io_ptr(png));
    if (!output_write(out, data, size)) png_error(png, "write failed");
}

void png_flush_nothing(png_structp) {}

// libpng reports through longjmp. Its message does not outlive the call,
// so the output records a fixed reason (a failed write has its own already).
void png_fail(png_structp png, png_const_charp) {
    OutputFile* out = static_cast<OutputFile*>(png_get_io_ptr(png));
    if (out) output_fail(out, "the PNG encoder failed");
    png_longjmp(png, 1);
}

void png_quiet(png_structp, png_const_charp) {}

constexpr int PALETTE_MOST = 16;

using Pixels16 = uint32_t __attribute__((vector_size(16)));

// Whether the 16 pixels from p on are all of colour c (the top byte not
// counted): four vector compares, for the long runs of one colour that
// pixel art is made of.
inline bool run_of(const uint32_t* p, uint32_t c) {
    Pixels16 v[4];
    std::memcpy(v, p, sizeof(v));
    const Pixels16 d = ((v[0] ^ c) | (v[1] ^ c) | (v[2] ^ c) | (v[3] ^ c)) & 0xFFFFFFu;
    uint64_t w[2];
    std::memcpy(w, &d, sizeof(w));
    return (w[0] | w[1]) == 0;
}

// The colours of n pixels from p on, in the order they first appear, added
// to the count already in colours; false once there are more than
// PALETTE_MOST.
bool palette_add(const uint32_t* pixels, size_t n, uint32_t* colours, int* counted) {
    int count = *counted;
    uint32_t last = colours[0];
    size_t i = 0;
    while (i < n) {
        if (i + 16 <= n && run_of(pixels + i, last)) {
            i += 16;
            continue;
        }
        const size_t end = i + 16 <= n ? i + 16 : n;
        for (; i < end; ++i) {
            const uint32_t c = pixels[i] & 0xFFFFFFu;
            if (c == last) continue;
            int k = 0;
            while (k < count && colours[k] != c) ++k;
            if (k == count) {
                if (count == PALETTE_MOST) return false;
                colours[count++] = c;
            }
            last = c;
        }
    }
    *counted = count;
    return true;
}

// The image's colours in the order they first appear, when there are at
// most PALETTE_MOST of them; 0 otherwise.
int palette_of(const uint32_t* top_row, ptrdiff_t stride, int32_t width, int32_t height,
               uint32_t* colours) {
    if (width < 1 || height < 1) return 0;
    int count = 1;
    colours[0] = top_row[0] & 0xFFFFFFu;
    for (int32_t y = 0; y < height; ++y)
        if (!palette_add(top_row + y * stride, static_cast<size_t>(width), colours, &count))
            return 0;
    return count;
}

// The rows: palette indices packed from the high bits of each byte, left
// first, or 8-bit RGB when count is 0. row holds 3 bytes a pixel.
void write_rows(png_structp png, const uint32_t* top_row, ptrdiff_t stride, int32_t width,
                int32_t height, const uint32_t* colours, int count, int depth, png_byte* row) {
    const int per_byte = count ? 8 / depth : 1;
    // Index k's pattern over a whole byte, for runs of one colour.
    png_byte repeated[PALETTE_MOST] = {};
    for (int k = 0; k < count; ++k)
        for (int j = 0; j < per_byte; ++j)
            repeated[k] = static_cast<png_byte>((repeated[k] << depth) | k);
    for (int32_t y = 0; y < height && count; ++y) {
        const uint32_t* src = top_row + y * stride;
        unsigned k = 0;
        uint32_t last = colours[0];
        png_byte* dst = row;
        // A byte is gathered in a register and stored once; a pixel past
        // the row's end is index 0.
        for (int32_t x = 0; x < width;) {
            if (x + 16 <= width && run_of(src + x, last)) {
                std::memset(dst, repeated[k], static_cast<size_t>(16 / per_byte));
                dst += 16 / per_byte;
                x += 16;
                continue;
            }
            unsigned byte = 0;
            for (int j = 0; j < per_byte; ++j, ++x) {
                unsigned index = 0;
                if (x < width) {
                    const uint32_t c = src[x] & 0xFFFFFFu;
                    if (c != last) {
                        k = 0;
                        while (colours[k] != c) ++k;
                        last = c;
                    }
                    index = k;
                }
                byte = (byte << depth) | index;
            }
            *dst++ = static_cast<png_byte>(byte);
        }
        png_write_row(png, row);
    }
    for (int32_t y = 0; y < height && !count; ++y) {
        const uint32_t* src = top_row + y * stride;
        for (int32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<png_byte>(src[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row);
    }
}

// Encodes into out; false when libpng gave up (out records why). An image
// of at most 16 colours is written with a palette of 1, 2 or 4 bits a pixel
// (decoded, the same pixels as the RGB form), which is smaller and faster to
// compress; any other as 8-bit RGB.
// colours holds the count colours of a palette image (count 0: RGB).
bool png_encode(OutputFile* out, const uint32_t* top_row, ptrdiff_t stride, int32_t width,
                int32_t height, const uint32_t* colours, int count) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        output_fail(out, "out of memory");
        return false;
    }
    const int depth = count == 0 ? 8 : count <= 2 ? 1 : count <= 4 ? 2 : 4;
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        output_fail(out, "the PNG encoder failed");
        return false;
    }
    png_set_write_fn(png, out, png_put, png_flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 depth, count ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[PALETTE_MOST];
    for (int k = 0; k < count; ++k) {
        entries[k].red = static_cast<png_byte>(colours[k] >> 16);
        entries[k].green = static_cast<png_byte>(colours[k] >> 8);
        entries[k].blue = static_cast<png_byte>(colours[k]);
    }
    if (count) png_set_PLTE(png, info, entries, count);
    // Chosen by measurement on the game's own shots (window and screen
    // images along the documented run): no row filter and zlib level 3 (the
    // best of its fast levels) write a shot in a quarter of the time of
    // libpng's defaults (all five filters tried a row, level 6), for files
    // about three times larger that stay small (12 KB a window image, 2 KB a
    // screen). The stronger settings only paid off for sizes nobody needs.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    write_rows(png, top_row, stride, width, height, colours, count, depth, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool png_write(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
               std::string* error) {
    return png_write_rows(path, pixels, width, width, height, error);
}

bool png_write_rows(const std::string& path, const uint32_t* top_row, ptrdiff_t stride,
                    int32_t width, int32_t height, std::string* error) {
    uint32_t colours[PALETTE_MOST];
    const int count = palette_of(top_row, stride, width, height, colours);
    OutputFile out;
    if (!output_open(&out, path, error)) return false;
    if (!png_encode(&out, top_row, stride, width, height, colours, count)) {
        *error = output_error(out);
        output_discard(&out);
        return false;
    }
    return output_commit(&out, error);
}

bool png_write(const char* path, const uint32_t* pixels, int32_t width, int32_t height) {
    std::string error;
    return png_write(std::string(path), pixels, width, height, &error);
}

// ---- WAV --------------------------------------------------------------

namespace {

// libsndfile writes through these onto the OutputFile.
sf_count_t vio_length(void* user) {
    OutputFile* out = static_cast<OutputFile*>(user);
    if (!out->file) return -1;
    const long here = std::ftell(out->file);
    if (here < 0 || std::fseek(out->file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(out->file);
    std::fseek(out->file, here, SEEK_SET);
    return end;
}

sf_count_t vio_seek(sf_count_t offset, int whence, void* user) {
    OutputFile* out = static_cast<OutputFile*>(user);
    if (!out->file || std::fseek(out->file, static_cast<long>(offset), whence) != 0) return -1;
    return std::ftell(out->file);
}

sf_count_t vio_read(void*, sf_count_t, void*) { return 0; }

sf_count_t vio_write(const void* data, sf_count_t count, void* user) {
    OutputFile* out = static_cast<OutputFile*>(user);
    return output_write(out, data, static_cast<size_t>(count)) ? count : 0;
}

sf_count_t vio_tell(void* user) {
    OutputFile* out = static_cast<OutputFile*>(user);
    return out->file ? std::ftell(out->file) : -1;
}

SF_VIRTUAL_IO vio = {vio_length, vio_seek, vio_read, vio_write, vio_tell};

constexpr int CHANNELS = 2;
constexpr uint32_t BYTES_PER_FRAME = 4;

void put_le(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The plain 16-bit stereo PCM header for data_bytes of samples, as
// libsndfile writes it for a file.
void stream_header(uint8_t* h, uint32_t sample_rate, uint64_t data_bytes) {
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(data_bytes, WAV_MAX_DATA_BYTES));
    std::memcpy(h, "RIFF", 4);
    put_le(h + 4, data + WAV_HEADER_BYTES - 8, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_le(h + 16, 16, 4);
    put_le(h + 20, 1, 2);  // PCM
    put_le(h + 22, CHANNELS, 2);
    put_le(h + 24, sample_rate, 4);
    put_le(h + 28, sample_rate * BYTES_PER_FRAME, 4);
    put_le(h + 32, BYTES_PER_FRAME, 2);
    put_le(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    put_le(h + 40, data, 4);
}

}  // namespace

bool wav_open(WavOut* wav, const std::string& path, uint32_t sample_rate, uint64_t max_frames,
              std::string* error) {
    wav->sound = nullptr;
    wav->frames = 0;
    wav->failed = true;
    wav->stream = false;
    if (!output_open(&wav->out, path, error)) return false;
    if (wav->out.in_place) {
        uint8_t header[WAV_HEADER_BYTES];
        stream_header(header, sample_rate, max_frames * BYTES_PER_FRAME);
        if (!output_write(&wav->out, header, sizeof(header))) {
            *error = output_error(wav->out);
            output_discard(&wav->out);
            return false;
        }
        wav->stream = true;
        wav->failed = false;
        return true;
    }
    const bool large = max_frames > WAV_MAX_DATA_BYTES / BYTES_PER_FRAME;
    SF_INFO info{};
    info.samplerate = static_cast<int>(sample_rate);
    info.channels = CHANNELS;
    info.format = (large ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    wav->sound = sf_open_virtual(&vio, SFM_WRITE, &info, &wav->out);
    if (!wav->sound) {
        output_fail(&wav->out, "the WAV encoder failed");
        *error = output_error(wav->out);
        output_discard(&wav->out);
        return false;
    }
    if (large) sf_command(wav->sound, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    wav->failed = false;
    return true;
}

bool wav_append(WavOut* wav, const int16_t* frames, uint32_t frame_count) {
    if (wav->stream && !wav->failed) {
        // Samples are little-endian in the file, as in memory on every host.
        static_assert(std::endian::native == std::endian::little);
        if (!output_write(&wav->out, frames, size_t{frame_count} * BYTES_PER_FRAME)) {
            wav->failed = true;
            return false;
        }
        wav->frames += frame_count;
        return true;
    }
    if (!wav->sound || wav->failed) return false;
    const sf_count_t want = static_cast<sf_count_t>(frame_count);
    if (sf_writef_short(wav->sound, frames, want) != want || wav->out.error || wav->out.failure) {
        output_fail(&wav->out, "the WAV encoder failed");
        wav->failed = true;
        return false;
    }
    wav->frames += frame_count;
    return true;
}

bool wav_close(WavOut* wav, std::string* error) {
    if (wav->stream) {
        if (wav->failed) {
            *error = output_error(wav->out);
            output_discard(&wav->out);
            return false;
        }
        return output_commit(&wav->out, error);
    }
    if (!wav->sound) {
        output_fail(&wav->out, "not open");
        *error = output_error(wav->out);
        output_discard(&wav->out);
        return false;
    }
    SF_INFO info{};
    sf_command(wav->sound, SFC_GET_CURRENT_SF_INFO, &info, sizeof(info));
    const bool closed = sf_close(wav->sound) == 0;
    wav->sound = nullptr;
    if (!closed) output_fail(&wav->out, "the WAV encoder failed");
    // A plain WAV file is exactly its header and the samples: a short file
    // means a write was lost somewhere.
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && !wav->failed && closed &&
        vio_length(&wav->out) !=
            static_cast<sf_count_t>(WAV_HEADER_BYTES + wav->frames * BYTES_PER_FRAME))
        output_fail(&wav->out, "the file is shorter than its samples");
    if (wav->failed) {
        *error = output_error(wav->out);
        output_discard(&wav->out);
        return false;
    }
    return output_commit(&wav->out, error);
}

WavOut::~WavOut() {
    if (sound || out.file) wav_discard(this);
}

void wav_discard(WavOut* wav) {
    if (wav->sound) sf_close(wav->sound);
    wav->sound = nullptr;
    wav->failed = true;
    output_discard(&wav->out);
}
