/*
 * Turns a run of window images into a looping GIF through giflib, whose bytes reach the output
 * file by a write callback. An image that falls due is held as pending until a different one
 * arrives, because a GIF frame's delay stands before its pixels and is known only then. Writing it
 * encodes only the rectangle that differs from what is shown. The first failure is kept in the
 * clip and stops later frames. Closing writes the last pending image, ends the GIF and only then
 * commits the file.
 */
#include "tools/io/gif_out.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/io/output_file.h"

// ---- GIF ------------------------------------------------------------------------

struct GifClip {
    OutputFile out;
    GifFileType* gif = nullptr;
    int32_t width = 0, height = 0;
    uint32_t frame_rate = 60;
    uint64_t images = 0;            // images given
    uint64_t next_due = 0;          // the GIF frame whose image is awaited
    // Equal to the last image written; until there is one, first keeps it from being compared.
    std::vector<uint32_t> shown;    // what the GIF shows after the frames written
    std::vector<uint32_t> pending;  // the frame to write, with its delay
    uint32_t pending_delay = 0;     // hundredths; 0: none pending
    bool first = true;
    std::string failure;
};

namespace {

// giflib takes a count other than size as a failed write, so 0 makes the encoder call in progress
// fail.
int gif_write_bytes(GifFileType* gif, const GifByteType* data, int size) {
    auto* clip = static_cast<GifClip*>(gif->UserData);
    return output_write(&clip->out, data, static_cast<size_t>(size)) ? size : 0;
}

bool gif_fail(GifClip* clip, const std::string& why) {
    if (clip->failure.empty()) clip->failure = why;
    return false;
}

// Writes the pending image over what is shown: the rectangle that differs,
// with its own colour table.
bool write_pending(GifClip* clip) {
    const int32_t w = clip->width, h = clip->height;
    int32_t left = w, top = h, right = -1, bottom = -1;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* a = clip->pending.data() + static_cast<size_t>(y) * w;
        const uint32_t* b = clip->shown.data() + static_cast<size_t>(y) * w;
        if (!clip->first && std::memcmp(a, b, static_cast<size_t>(w) * 4) == 0) continue;
        int32_t x0 = 0, x1 = w - 1;
        // The rows are known to differ here, so both scans stop inside the row without a bounds
        // check. Changes at (3, 5) and (7, 6) alone give left 3, right 7, top 5, bottom 6: a
        // rectangle of 5 x 2.
        if (!clip->first) {
            while (a[x0] == b[x0]) ++x0;
            while (a[x1] == b[x1]) --x1;
        }
        left = std::min(left, x0);
        right = std::max(right, x1);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) left = top = right = bottom = 0;  // nothing changed: one pixel
    // The rectangle's colours, each once (an open-addressed table).
    constexpr uint32_t SLOTS = 1024, EMPTY = 0xFFFFFFFFu;
    uint32_t keys[SLOTS];
    uint8_t index[SLOTS];
    // No colour equals EMPTY, as colours are masked to 24 bits. At most 256 of the 1024 slots
    // fill, so a probe ends at its colour or at a free slot.
    std::fill(keys, keys + SLOTS, EMPTY);
    GifColorType colours[256];
    int count = 0;
    const int32_t rw = right - left + 1;
    std::vector<GifPixelType> line(static_cast<size_t>(rw));
    std::vector<GifPixelType> indices(static_cast<size_t>(rw) * (bottom - top + 1));
    uint32_t last_colour = EMPTY;
    uint8_t last_index = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        const uint32_t* row = clip->pending.data() + static_cast<size_t>(y) * w;
        for (int32_t x = left; x <= right; ++x) {
            const uint32_t c = row[x] & 0xFFFFFF;
            if (c != last_colour) {
                // The product wraps at 32 bits and its top 10 bits pick the slot, 0 to 1023:
                // colour 1 starts at slot 632.
                uint32_t slot = (c * 2654435761u) >> 22;
                while (keys[slot] != EMPTY && keys[slot] != c) slot = (slot + 1) & (SLOTS - 1);
                if (keys[slot] == EMPTY) {
                    // Refused before anything of this frame has gone to the encoder.
                    if (count == 256)
                        return gif_fail(
                            clip, "image " + std::to_string(clip->images) +
                                      " has more than 256 colours, more than a GIF frame shows");
                    keys[slot] = c;
                    index[slot] = static_cast<uint8_t>(count);
                    colours[count] = {static_cast<GifByteType>(c >> 16),
                                      static_cast<GifByteType>(c >> 8),
                                      static_cast<GifByteType>(c)};
                    ++count;
                }
                last_colour = c;
                last_index = index[slot];
            }
            indices[static_cast<size_t>(y - top) * rw + (x - left)] = last_index;
        }
    }
    // A GIF colour table has a power of two of entries, at least 2: 5 colours take a table of 8,
    // the last three black.
    int table = 2;
    while (table < count) table *= 2;
    for (int i = count; i < table; ++i) colours[i] = {0, 0, 0};
    ColorMapObject* map = GifMakeMapObject(table, colours);
    if (!map) return gif_fail(clip, "out of memory");
    GraphicsControlBlock control{};
    // The image stays on screen after its delay, which lets the next one bring only its changed
    // rectangle.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = static_cast<int>(clip->pending_delay);
    // Left at zero, this would make index 0 transparent.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(clip->gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(clip->gif, left, top, rw, bottom - top + 1, false, map) == GIF_OK;
    for (int32_t y = 0; ok && y <= bottom - top; ++y)
        ok = EGifPutLine(clip->gif, indices.data() + static_cast<size_t>(y) * rw, rw) == GIF_OK;
    GifFreeMapObject(map);
    if (!ok)
        return gif_fail(
            clip, "the GIF encoder failed (" + std::string(GifErrorString(clip->gif->Error)) + ")");
    // Outside the rectangle the two images agree already, so this makes shown equal to pending.
    for (int32_t y = top; y <= bottom; ++y)
        std::memcpy(clip->shown.data() + static_cast<size_t>(y) * w + left,
                    clip->pending.data() + static_cast<size_t>(y) * w + left,
                    static_cast<size_t>(rw) * 4);
    clip->first = false;
    clip->pending_delay = 0;
    return true;
}

void free_gif(GifClip* clip) {
    // Closing can still write through the callback, which uses the clip, so the clip is deleted
    // after it.
    if (clip->gif) {
        int error = 0;
        EGifCloseFile(clip->gif, &error);
    }
    delete clip;
}

}  // namespace

GifClip* gif_open(const std::string& path, int32_t width, int32_t height, uint32_t frame_rate,
                  std::string* error) {
    auto* clip = new GifClip;
    clip->width = width;
    clip->height = height;
    clip->frame_rate = frame_rate;
    clip->shown.assign(static_cast<size_t>(width) * height, 0);
    clip->pending.assign(static_cast<size_t>(width) * height, 0);
    if (!output_open(&clip->out, path, error)) {
        delete clip;
        return nullptr;
    }
    int status = 0;
    clip->gif = EGifOpen(clip, gif_write_bytes, &status);
    // Looping for ever: the application extension players read.
    const GifByteType loop[3] = {1, 0, 0};
    // The version is set before the screen descriptor, which writes the signature. That descriptor
    // has no global colour table, so each frame must bring its own. The zero count in the last two
    // bytes of loop means no end.
    bool ok = clip->gif &&
              (EGifSetGifVersion(clip->gif, true),
               EGifPutScreenDesc(clip->gif, width, height, 8, 0, nullptr) == GIF_OK) &&
              EGifPutExtensionLeader(clip->gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
              EGifPutExtensionBlock(clip->gif, 11, "NETSCAPE2.0") == GIF_OK &&
              EGifPutExtensionBlock(clip->gif, 3, loop) == GIF_OK &&
              EGifPutExtensionTrailer(clip->gif) == GIF_OK;
    if (!ok) {
        *error = "cannot write " + path + ": the GIF encoder cannot start";
        free_gif(clip);  // the unfinished file goes with it
        return nullptr;
    }
    return clip;
}

bool gif_frame(GifClip* clip, const uint32_t* pixels) {
    if (!clip->failure.empty()) return false;
    const uint64_t image = clip->images++;
    // GIF frame k, at k * 2 / 100 s, shows the image due then.
    const uint64_t per_second = 100 / GIF_FRAME_CENTISECONDS;
    bool due = false;
    // At 60 images a second, GIF frames 0 to 5 want images 0, 1, 2, 3, 4 and 6 (5 * 60 / 50), so
    // image 5 is dropped.
    while (clip->next_due * clip->frame_rate / per_second == image) {
        due = true;
        ++clip->next_due;
    }
    if (!due) return true;
    const size_t n = static_cast<size_t>(clip->width) * clip->height;
    // Three equal due images in a row become one frame of 6 hundredths.
    if (clip->pending_delay > 0 && std::memcmp(clip->pending.data(), pixels, n * 4) == 0) {
        clip->pending_delay += GIF_FRAME_CENTISECONDS;
        return true;
    }
    if (clip->pending_delay > 0 && !write_pending(clip)) return false;
    std::memcpy(clip->pending.data(), pixels, n * 4);
    clip->pending_delay = GIF_FRAME_CENTISECONDS;
    return true;
}

bool gif_close(GifClip* clip, std::string* error) {
    bool ok = clip->failure.empty() && (clip->pending_delay == 0 || write_pending(clip));
    int status = 0;
    // Closed even after a failure, to free the encoder, and before the commit, so that the GIF's
    // end is in the file. Clearing gif then keeps free_gif from closing it twice.
    if (EGifCloseFile(clip->gif, &status) != GIF_OK && ok)
        ok = gif_fail(clip, "the GIF encoder failed to finish");
    clip->gif = nullptr;
    if (ok) {
        ok = output_commit(&clip->out, error);
    } else {
        output_fail(&clip->out, clip->failure.c_str());
        *error = output_error(clip->out);
        output_discard(&clip->out);
    }
    free_gif(clip);
    return ok;
}

void gif_discard(GifClip* clip) {
    free_gif(clip);  // the unfinished file goes with it
}
