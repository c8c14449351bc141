// The sound of a whole recorded run with its effects, as quillar-record
// writes it (the recorder run in-process on the documented keys): no
// sample of it reaches the output's clamp.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resource.h"
#include "synth/mixer.h"
#include "synth/synth_test.h"
#include "tools/record/recorder.h"

namespace {

namespace fs = std::filesystem;

constexpr int CLAMPED_SAMPLE = 31128;  // +-1 times 0.95 of full scale
constexpr uint32_t DOCUMENTED_RUN_FRAMES = 5875;

// Which track the mixer renders: the one whose note data its voices read
// (the synthesizer's own state, not the time a scene asked for it), or -1
// while it renders none (the silent track).
int track_in_mixer() {
    for (int n = 0; n <= 10; ++n) {
        char name[8];
        std::snprintf(name, sizeof name, "BGM%02X", n);
        uint32_t size = 0;
        const uint8_t* b = static_cast<const uint8_t*>(resource_find(name, &size));
        if (!b) continue;
        for (const Voice& v : mixer.music) {
            const uint8_t* at = reinterpret_cast<const uint8_t*>(v.stream);
            if (v.stream && at >= b && at < b + size) return n;
        }
    }
    return -1;
}

// The run's blocks as the WAV takes them: where each starts in it and which
// track it holds. Two blocks circulate through the output and the played
// one is mixed again only after this sees it, so the mixer's voices hold
// the track of the block queued after it, the next one played.
struct BlockTracks {
    std::vector<uint64_t> start;
    std::vector<int> track;
    uint64_t frames = 0;
    int next = -1;  // the track of the block the mixer queued last
};
void on_block(const int16_t*, uint32_t frame_count, void* user) {
    BlockTracks& b = *static_cast<BlockTracks*>(user);
    b.start.push_back(b.frames);
    b.track.push_back(b.next);
    b.frames += frame_count;
    b.next = track_in_mixer();
}

TEST(RecordedRun, NoSampleReachesTheClamp) {
    const fs::path dir =
        fs::temp_directory_path() / ("quillar-music-run-" + std::to_string(getpid()));
    fs::create_directories(dir);
    RecordOptions o;
    std::string error;
    std::ifstream in(fs::path(QUILLAR_SOURCE_DIR) / "docs" / "quillar-run.keys");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(record_parse_keys(text.str(), &o.events, &error)) << error;
    o.frames = DOCUMENTED_RUN_FRAMES;
    o.out_dir = dir.string();
    o.wav_path = (dir / "run.wav").string();
    BlockTracks blocks;
    o.on_wav_block = on_block;
    o.on_wav_block_user = &blocks;
    synth_reset();
    ASSERT_EQ(record_run(o, &error), 0) << error;

    SF_INFO info{};
    SNDFILE* f = sf_open(o.wav_path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(info.channels, 2);
    std::vector<short> samples(static_cast<size_t>(info.frames) * 2);
    EXPECT_EQ(sf_readf_short(f, samples.data(), info.frames), info.frames);
    sf_close(f);
    fs::remove_all(dir);
    // The run sounds the whole game: levels, menus, the house, the ending;
    // and every block the WAV holds was seen with its track.
    ASSERT_GT(info.frames, 60 * info.samplerate);
    ASSERT_EQ(blocks.frames, static_cast<uint64_t>(info.frames));

    long clamped = 0;
    std::vector<std::string> first_at;
    double last_at = -1;
    size_t block = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint64_t frame = i / 2;
        while (block + 1 < blocks.start.size() && blocks.start[block + 1] <= frame) ++block;
        if (std::abs(int(samples[i])) < CLAMPED_SAMPLE) continue;
        ++clamped;
        // Where the first few runs of clamped samples start, and over which track.
        const double at = double(frame) / info.samplerate;
        if (first_at.size() < 8 && (first_at.empty() || at - last_at > 0.01))
            first_at.push_back(" " + std::to_string(at) + " s (track " +
                               std::to_string(blocks.track[block]) + ")");
        last_at = at;
    }
    std::string where;
    for (const std::string& at : first_at) where += at;
    EXPECT_EQ(clamped, 0) << "at" << where;
}

}  // namespace
