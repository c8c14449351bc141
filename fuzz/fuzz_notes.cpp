// Note decoding and mixing of well-formed resources: the input becomes a
// track and an effect in the stored layout (counts that match the size, a
// terminator ending every channel's records, as notec --check proves of the
// shipped data); both are played for a few blocks on the headless output.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/headless/headless_audio.h"
#include "synth/mixer.h"
#include "synth/synth.h"
#include "synth/voice.h"
#include "tools/notec/note_compile.h"

namespace {

constexpr size_t HEADER = TRACK_HEADER_BYTES;
constexpr unsigned MAX_COUNT = 48;  // records a channel, to keep inputs quick

// A resource from the input: its header bytes as given, each count cut to
// MAX_COUNT, the records from the bytes that follow, the last record of
// every channel made the terminator.
std::vector<uint8_t> well_formed(const uint8_t* data, size_t size, bool effect) {
    std::vector<uint8_t> out(HEADER, 0);
    for (size_t i = 0; i < HEADER && i < size; ++i) out[i] = data[i];
    size_t at = HEADER;
    for (int k = 0; k < TRACK_CHANNELS; ++k) {
        unsigned count = (out[65 + 2 * k] | (out[66 + 2 * k] << 8)) % (MAX_COUNT + 1);
        if (effect && k == 0 && count == 0) count = 1;
        out[65 + 2 * k] = static_cast<uint8_t>(count);
        out[66 + 2 * k] = 0;
        for (unsigned r = 0; r < count; ++r)
            for (int b = 0; b < 3; ++b) out.push_back(at < size ? data[at++] : 0);
        if (count) out[out.size() - 1] = 0;
    }
    return out;
}

std::vector<uint8_t> silence() {
    std::vector<uint8_t> s(HEADER + 3, 0);
    s[0] = 10;
    s[65] = 1;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool opened = [] {
        hl_audio_reset();
        std::srand(1);
        audio_open();
        return true;
    }();
    (void)opened;
    static const std::vector<uint8_t> quiet = silence();

    // The second half of the input is the effect.
    const size_t half = size / 2;
    const std::vector<uint8_t> track = well_formed(data, half, false);
    const std::vector<uint8_t> effect = well_formed(data + half, size - half, true);
    std::string why;
    if (!note_resource_check(track.data(), track.size(), false, &why) ||
        !note_resource_check(effect.data(), effect.size(), true, &why))
        __builtin_trap();  // the fixture itself is wrong

    track_load(reinterpret_cast<const MusicTrack*>(track.data()));
    effect_load(reinterpret_cast<const SoundEffect*>(effect.data()));
    hl_audio_advance_samples(3 * BLOCK_FRAMES);
    // The voices point into this input's bytes: hand the mixer silence and
    // let it take it before they go.
    track_load(reinterpret_cast<const MusicTrack*>(quiet.data()));
    effect_load(reinterpret_cast<const SoundEffect*>(quiet.data()));
    hl_audio_advance_samples(BLOCK_FRAMES);
    return 0;
}
