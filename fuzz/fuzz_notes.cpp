// Note decoding and mixing, against the plain reference synthesizer of the
// tests (testkit/reference_synth.cpp, its own decoding, voices, echo and
// mixer). The input becomes a track and an effect that notec could have
// written: counts that match the size, a terminator ending every channel's
// records (as notec --check proves of the shipped data), header values in
// notec's ranges. They stand in as BGM01 and SFX01 (this program's own
// resource_find); both synthesizers play them from the same seed and the
// first mixed blocks must agree sample for sample.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless_audio.h"
#include "platform/resource.h"
#include "synth/render.h"
#include "synth/synth_test.h"
#include "testkit/reference_synth.h"
#include "tools/notec/note_compile.h"

namespace {

constexpr size_t HEADER = TRACK_HEADER_BYTES;
constexpr unsigned MAX_COUNT = 48;  // records a channel, to keep inputs quick
// One mixed block compared (16384 frames, 85 ms: every voice's first notes,
// the echo's first taps): the per-sample work of both synthesizers is what
// an input costs, so a second block would halve the inputs tried.
constexpr int BLOCKS = 1;

std::vector<uint8_t> track, effect;

// A resource from the input: header bytes brought into notec's ranges
// (time unit 1-255, waveform 0-7, gain, pan and send 0-100), each count cut
// to MAX_COUNT, the records from the bytes that follow, the last record of
// every channel made the terminator.
std::vector<uint8_t> well_formed(const uint8_t* data, size_t size, bool is_effect) {
    std::vector<uint8_t> out(HEADER, 0);
    for (size_t i = 0; i < HEADER && i < size; ++i) out[i] = data[i];
    out[0] = static_cast<uint8_t>(1 + out[0] % 255);
    for (int k = 0; k < TRACK_CHANNELS; ++k) {
        out[1 + k] %= 101;
        out[17 + k] %= 8;
        out[33 + k] %= 101;
        out[49 + k] %= 101;
    }
    size_t at = HEADER;
    for (int k = 0; k < TRACK_CHANNELS; ++k) {
        // A channel plays when the count's high byte (which the count, at
        // most MAX_COUNT, does not need) has its two low bits clear: about a
        // quarter of them on random bytes, all sixteen when the input says so.
        const bool plays = (out[66 + 2 * k] & 3) == 0;
        unsigned count = plays ? out[65 + 2 * k] % (MAX_COUNT + 1) : 0;
        if (is_effect && k == 0 && count == 0) count = 1;
        out[65 + 2 * k] = static_cast<uint8_t>(count);
        out[66 + 2 * k] = 0;
        for (unsigned r = 0; r < count; ++r)
            for (int b = 0; b < 3; ++b) out.push_back(at < size ? data[at++] : 0);
        if (count) out[out.size() - 1] = 0;
    }
    return out;
}

// The shipped synthesizer as the game drives it: seeded, opened, both
// requests made before the first block is mixed; the silent priming blocks
// dropped.
std::vector<int16_t> shipped_render(unsigned seed) {
    synth_reset();
    hl_audio_reset();
    RenderRequest request;
    request.seed = seed;
    request.music = 1;
    request.sfx = 1;
    render_open(request);
    std::vector<int16_t> played(static_cast<size_t>(BLOCKS) * RENDER_BLOCK_SAMPLES);
    if (!render_skip_priming(hl_audio_pull)) __builtin_trap();
    for (int b = 0; b < BLOCKS; ++b)
        if (hl_audio_pull(played.data() + static_cast<size_t>(b) * RENDER_BLOCK_SAMPLES,
                          BLOCK_FRAMES) == 0)
            __builtin_trap();
    hl_audio_reset();
    synth_reset();
    return played;
}

}  // namespace

// The program's resources: the input's track and effect, nothing else.
const void* resource_find(const char* name, uint32_t* size) {
    const std::vector<uint8_t>* bytes = nullptr;
    if (std::strcmp(name, "BGM01") == 0) bytes = &track;
    if (std::strcmp(name, "SFX01") == 0) bytes = &effect;
    if (size) *size = bytes ? static_cast<uint32_t>(bytes->size()) : 0;
    return bytes ? bytes->data() : nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The second half of the input is the effect.
    const size_t half = size / 2;
    track = well_formed(data, half, false);
    effect = well_formed(data + half, size - half, true);
    std::string why;
    if (!note_resource_check(track.data(), track.size(), false, &why) ||
        !note_resource_check(effect.data(), effect.size(), true, &why))
        __builtin_trap();  // the builder above is wrong

    const unsigned seed = size ? data[size - 1] : 1;
    const std::vector<int16_t> got = shipped_render(seed);
    const std::vector<int16_t> want = ref_render(seed, {{0, 'm', 1}, {0, 's', 1}}, BLOCKS);
    if (got != want) __builtin_trap();
    return 0;
}
