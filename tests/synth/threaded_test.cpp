// The mailbox hand-off under load: requests made on one thread while the
// mixer runs on another. Run under TSan to prove the hand-off race-free.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/headless/headless_audio.h"
#include "platform/resource.h"
#include "synth/mixer.h"
#include "synth/synth.h"
#include "synth/synth_test.h"
#include "tests/synth/synth_fixture.h"

namespace {

TEST(SynthThreaded, RequestsWhileTheMixerRuns) {
    synth_start(1);
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        while (!stop.load()) {
            hl_audio_advance_samples(BLOCK_FRAMES);  // the callback runs here
            blocks.fetch_add(1);
        }
    });
    const int tracks[] = {9, 1, 8, 10, 3, 2, 4, 0, 6, 5, 7};
    long requests = 0;
    // At least 40 mixes and 40 rounds of requests, however the two
    // threads are scheduled.
    while (blocks.load() < 40 || requests < 40 * 11) {
        for (int t : tracks) {
            music_play(t);
            sfx_play(requests % 4);
            ++requests;
        }
    }
    music_play(9);  // the last requests, which must win
    sfx_play(0);
    stop.store(true);
    audio.join();

    // One more mix on this thread: whether the audio thread's last mix
    // took the last requests or this one does, the voices now hold exactly
    // BGM09's three streams and SFX00 (3.5 s long, so still sounding). The
    // device is advanced directly: blocks the audio thread played are still
    // waiting in the collector, and taking one of those would run no mix.
    hl_audio_advance_samples(BLOCK_FRAMES);
    const uint8_t* track = static_cast<const uint8_t*>(resource_find("BGM09", nullptr));
    const uint8_t* effect = static_cast<const uint8_t*>(resource_find("SFX00", nullptr));
    const long starts[3] = {97, 151, 166};
    for (int k = 0; k < MUSIC_VOICES; ++k) {
        const NoteRecord* want =
            k < 3 ? reinterpret_cast<const NoteRecord*>(track + starts[k]) : nullptr;
        EXPECT_EQ(mixer.music[k].stream, want) << k;
    }
    EXPECT_EQ(mixer.music_time_unit, note_time_unit(3));
    EXPECT_EQ(mixer.effect_time_unit, note_time_unit(45));
    EXPECT_EQ(mixer.effect.stream, reinterpret_cast<const NoteRecord*>(effect + 97));
    synth_stop();
}

}  // namespace
