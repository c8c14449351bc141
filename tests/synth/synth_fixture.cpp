#include "tests/synth/synth_fixture.h"

#include <cstring>

#include "platform/headless/headless_audio.h"
#include "platform/resource.h"
#include "synth/render.h"
#include "synth/synth_test.h"

void synth_start(unsigned seed) {
    synth_reset();
    hl_audio_reset();
    RenderRequest request;
    request.seed = seed;
    render_open(request);
}

Block synth_play_block() {
    Block b(RENDER_BLOCK_SAMPLES);
    if (hl_audio_pull(b.data(), BLOCK_FRAMES) == 0) return Block();
    return b;
}

void synth_skip_priming() { render_skip_priming(hl_audio_pull); }

void synth_stop() {
    hl_audio_reset();
    synth_reset();
}

uint64_t fnv1a(const std::vector<int16_t>& samples, uint64_t hash) {
    for (int16_t s : samples) {
        const uint16_t u = static_cast<uint16_t>(s);
        for (int b = 0; b < 2; ++b) {
            hash ^= (u >> (8 * b)) & 0xFF;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

std::vector<uint8_t> resource_bytes(const char* name) {
    uint32_t size = 0;
    const uint8_t* data = static_cast<const uint8_t*>(resource_find(name, &size));
    if (!data) return {};
    return std::vector<uint8_t>(data, data + size);
}

TrackBuilder& TrackBuilder::channel(int k, uint8_t waveform, uint8_t gain, uint8_t pan,
                                    uint8_t send,
                                    const std::vector<std::pair<uint16_t, uint8_t>>& notes,
                                    bool terminate) {
    header[1 + k] = send;
    header[17 + k] = waveform;
    header[33 + k] = gain;
    header[49 + k] = pan;
    const size_t count = notes.size() + (terminate ? 1 : 0);
    header[65 + 2 * k] = static_cast<uint8_t>(count & 0xFF);
    header[66 + 2 * k] = static_cast<uint8_t>(count >> 8);
    for (const auto& [freq, dur] : notes) {
        streams.push_back(static_cast<uint8_t>(freq & 0xFF));
        streams.push_back(static_cast<uint8_t>(freq >> 8));
        streams.push_back(dur);
    }
    if (terminate) streams.insert(streams.end(), {0, 0, 0});
    return *this;
}

std::vector<uint8_t> TrackBuilder::bytes() const {
    std::vector<uint8_t> out(header, header + TRACK_HEADER_BYTES);
    out.insert(out.end(), streams.begin(), streams.end());
    return out;
}

std::vector<LanePath> runnable_lane_paths() {
    std::vector<LanePath> paths;
    for (int p = 0; p < LANE_PATHS; ++p)
        if (lane_path_available(static_cast<LanePath>(p)))
            paths.push_back(static_cast<LanePath>(p));
    return paths;
}
