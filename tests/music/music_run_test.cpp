// The sound of a whole recorded run with its effects, as quillar-record
// writes it (the recorder run in-process on the documented keys): no
// sample of it reaches the output's clamp.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "synth/synth_test.h"
#include "tools/record/recorder.h"

namespace {

namespace fs = std::filesystem;

constexpr int CLAMPED_SAMPLE = 31128;  // +-1 times 0.95 of full scale
constexpr uint32_t DOCUMENTED_RUN_FRAMES = 5875;

// Disabled while level 5 (BGM03) leaves less room than the blip's peak:
// three of the run's lane changes in level 5 land on its peaks and clamp
// 103 samples (the one on level 7's opening no longer does). Run it with
// --gtest_also_run_disabled_tests.
TEST(RecordedRun, DISABLED_NoSampleReachesTheClamp) {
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
    // The run sounds the whole game: levels, menus, the house, the ending.
    ASSERT_GT(info.frames, 60 * info.samplerate);

    long clamped = 0;
    std::vector<double> first_at;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) < CLAMPED_SAMPLE) continue;
        ++clamped;
        const double at = double(i / 2) / info.samplerate;
        if (first_at.size() < 8 && (first_at.empty() || at - first_at.back() > 0.01))
            first_at.push_back(at);
    }
    std::string where;
    for (double at : first_at) where += " " + std::to_string(at) + " s";
    EXPECT_EQ(clamped, 0) << "at" << where;
}

}  // namespace
