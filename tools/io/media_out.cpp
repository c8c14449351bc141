#include "tools/io/media_out.h"

#include <png.h>
#include <sndfile.h>

#include <bit>
#include <cstring>
#include <vector>

// ---- PNG --------------------------------------------------------------

namespace {

// Where the encoder's bytes go: an output file, or memory.
struct PngSink {
    OutputFile* out;
    std::vector<uint8_t>* bytes;
};

void png_put(png_structp png, png_bytep data, size_t size) {
    const PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (sink->bytes)
        sink->bytes->insert(sink->bytes->end(), data, data + size);
    else if (!output_write(sink->out, data, size))
        png_error(png, "write failed");
}

void png_flush_nothing(png_structp) {}

// libpng reports through longjmp. Its message does not outlive the call,
// so the output records a fixed reason (a failed write has its own already).
void png_fail(png_structp png, png_const_charp) {
    const PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (sink && sink->out) output_fail(sink->out, "the PNG encoder failed");
    png_longjmp(png, 1);
}

void png_quiet(png_structp, png_const_charp) {}

constexpr int PALETTE_MOST = PNG_PALETTE_MOST;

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

// The palette index of every pixel of a width x height image (rows stride
// apart, from top_row down) into indices, a byte a pixel, row after row,
// with the colours in the order they first appear; 0 (indices then
// unfinished) once there are more than PALETTE_MOST. One pass over the
// pixels: a run of 16 of the last colour seen takes four vector compares
// and one store.
int index_pixels(const uint32_t* top_row, ptrdiff_t stride, int32_t width, int32_t height,
                 uint32_t* colours, uint8_t* indices) {
    if (width < 1 || height < 1) return 0;
    int count = 1;
    colours[0] = top_row[0] & 0xFFFFFFu;
    uint32_t last = colours[0];
    uint8_t k = 0;
    const size_t n = static_cast<size_t>(width);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* pixels = top_row + y * stride;
        uint8_t* out = indices + static_cast<size_t>(y) * n;
        size_t i = 0;
        while (i < n) {
            if (i + 16 <= n && run_of(pixels + i, last)) {
                std::memset(out + i, k, 16);
                i += 16;
                continue;
            }
            const size_t end = i + 16 <= n ? i + 16 : n;
            for (; i < end; ++i) {
                const uint32_t c = pixels[i] & 0xFFFFFFu;
                if (c != last) {
                    int j = 0;
                    while (j < count && colours[j] != c) ++j;
                    if (j == count) {
                        if (count == PALETTE_MOST) return 0;
                        colours[count++] = c;
                    }
                    last = c;
                    k = static_cast<uint8_t>(j);
                }
                out[i] = k;
            }
        }
    }
    return count;
}

// One row of indices packed DEPTH bits a pixel (1, 2 or 4), from the high
// bits of each byte, left first; the pixels past the row's end are index 0.
// Whole bytes are gathered from the indices read as one word: 8 of 1 bit
// by a multiply that moves bit 0 of byte j to bit 63 - j (no two products
// meet, so nothing carries), 4 of 2 bits and 2 of 4 bits by shifts.
template <int DEPTH>
void pack_row(const uint8_t* indices, int32_t width, png_byte* row) {
    constexpr int PER_BYTE = 8 / DEPTH;
    const int32_t whole = width / PER_BYTE;
    for (int32_t b = 0; b < whole; ++b) {
        const uint8_t* in = indices + b * PER_BYTE;
        if constexpr (DEPTH == 1) {
            uint64_t w;
            std::memcpy(&w, in, sizeof w);
            row[b] = static_cast<png_byte>((w * 0x8040201008040201u) >> 56);
        } else if constexpr (DEPTH == 2) {
            uint32_t w;
            std::memcpy(&w, in, sizeof w);
            row[b] = static_cast<png_byte>((w << 6 & 0xC0) | (w >> 4 & 0x30) | (w >> 14 & 0x0C) |
                                           (w >> 24 & 0x03));
        } else {
            row[b] = static_cast<png_byte>(in[0] << 4 | in[1]);
        }
    }
    if (const int32_t rest = width - whole * PER_BYTE) {
        unsigned byte = 0;
        for (int j = 0; j < PER_BYTE; ++j)
            byte = (byte << DEPTH) | (j < rest ? indices[whole * PER_BYTE + j] : 0u);
        row[whole] = static_cast<png_byte>(byte);
    }
}

void pack_row(const uint8_t* indices, int32_t width, int depth, png_byte* row) {
    if (depth == 1)
        pack_row<1>(indices, width, row);
    else if (depth == 2)
        pack_row<2>(indices, width, row);
    else
        pack_row<4>(indices, width, row);
}

// The rows: the packed rows of a palette image (rowbytes each), or 8-bit
// RGB from the pixels when packed is null. row holds 3 bytes a pixel.
void write_rows(png_structp png, const uint32_t* top_row, ptrdiff_t stride, int32_t width,
                int32_t height, const uint8_t* packed, size_t rowbytes, png_byte* row) {
    for (int32_t y = 0; y < height && packed; ++y)
        png_write_row(png, const_cast<png_byte*>(packed + static_cast<size_t>(y) * rowbytes));
    for (int32_t y = 0; y < height && !packed; ++y) {
        const uint32_t* src = top_row + y * stride;
        for (int32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<png_byte>(src[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row);
    }
}

// Encodes into sink; false when libpng gave up (an output records why). An image
// of at most 16 colours is written with a palette of 1, 2 or 4 bits a pixel
// (decoded, the same pixels as the RGB form), which is smaller and faster to
// compress; any other as 8-bit RGB. palette: the palette form (null: RGB
// from the pixels).
bool png_encode(PngSink* sink, const uint32_t* top_row, ptrdiff_t stride, int32_t width,
                int32_t height, const PngPalette* palette) {
    OutputFile* out = sink->out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        if (out) output_fail(out, "out of memory");
        return false;
    }
    const int count = palette ? palette->count : 0;
    const int depth = palette ? palette->depth : 8;
    std::vector<png_byte> row(palette ? 0 : static_cast<size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (out) output_fail(out, "the PNG encoder failed");
        return false;
    }
    png_set_write_fn(png, sink, png_put, png_flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 depth, count ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[PALETTE_MOST];
    for (int k = 0; k < count; ++k) {
        entries[k].red = static_cast<png_byte>(palette->colours[k] >> 16);
        entries[k].green = static_cast<png_byte>(palette->colours[k] >> 8);
        entries[k].blue = static_cast<png_byte>(palette->colours[k]);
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
    write_rows(png, top_row, stride, width, height, palette ? palette->rows.data() : nullptr,
               palette ? palette->rowbytes : 0, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool png_write_any(const std::string& path, const uint32_t* top_row, ptrdiff_t stride,
                   int32_t width, int32_t height, const PngPalette* palette, std::string* error) {
    OutputFile out;
    if (!output_open(&out, path, error)) return false;
    PngSink sink{&out, nullptr};
    if (!png_encode(&sink, top_row, stride, width, height, palette)) {
        *error = output_error(out);
        output_discard(&out);
        return false;
    }
    return output_commit(&out, error);
}

}  // namespace

bool png_palette(const uint32_t* top_row, ptrdiff_t stride, int32_t width, int32_t height,
                 PngPalette* out) {
    out->count = 0;
    if (width < 1 || height < 1) return false;
    // Kept from one image to the next: a shot a frame allocates nothing.
    static thread_local std::vector<uint8_t> indices;
    indices.resize(static_cast<size_t>(width) * height);
    const int count = index_pixels(top_row, stride, width, height, out->colours, indices.data());
    if (count == 0) return false;
    out->width = width;
    out->height = height;
    out->depth = count <= 2 ? 1 : count <= 4 ? 2 : 4;
    out->rowbytes = (static_cast<size_t>(width) * out->depth + 7) / 8;
    out->rows.resize(out->rowbytes * height);
    for (int32_t y = 0; y < height; ++y)
        pack_row(indices.data() + static_cast<size_t>(y) * width, width, out->depth,
                 out->rows.data() + static_cast<size_t>(y) * out->rowbytes);
    out->count = count;
    return true;
}

bool png_write_palette(const std::string& path, const PngPalette& image, std::string* error) {
    return png_write_any(path, nullptr, 0, image.width, image.height, &image, error);
}

bool png_encode_bytes(const uint32_t* top_row, ptrdiff_t stride, int32_t width, int32_t height,
                      std::vector<uint8_t>* bytes) {
    static thread_local PngPalette palette;
    if (png_palette(top_row, stride, width, height, &palette))
        return png_palette_bytes(palette, nullptr, 0, width, height, bytes);
    bytes->clear();
    PngSink sink{nullptr, bytes};
    return png_encode(&sink, top_row, stride, width, height, nullptr);
}

bool png_palette_bytes(const PngPalette& image, const uint32_t* top_row, ptrdiff_t stride,
                       int32_t width, int32_t height, std::vector<uint8_t>* bytes) {
    bytes->clear();
    PngSink sink{nullptr, bytes};
    return image.count ? png_encode(&sink, nullptr, 0, image.width, image.height, &image)
                       : png_encode(&sink, top_row, stride, width, height, nullptr);
}

bool png_write(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
               std::string* error) {
    return png_write_rows(path, pixels, width, width, height, error);
}

bool png_write_rows(const std::string& path, const uint32_t* top_row, ptrdiff_t stride,
                    int32_t width, int32_t height, std::string* error) {
    static thread_local PngPalette palette;
    const bool indexed = png_palette(top_row, stride, width, height, &palette);
    return png_write_any(path, top_row, stride, width, height, indexed ? &palette : nullptr, error);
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
