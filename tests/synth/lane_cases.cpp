// The lanes' shared cases (see lane_cases.h).
#include "tests/synth/lane_cases.h"

#include <cstdlib>
#include <cstring>

#include "synth/voice.h"
#include "synth/voice_lanes.h"
#include "testkit/reference_synth.h"

// Turns note lists into record streams, holds the table of voices, and renders those voices both
// with the lanes and with the plain synthesizer. Both sides start from the same stream, waveform,
// phase, loop flag and noise table, so a difference comes from the rendering alone. Each record
// stores the frequency low byte first, so 440 Hz becomes 184, 1. The all-zero record appended here
// ends the stream; a rest in the table, such as {0, 1}, stays distinct from it by its duration.
std::vector<NoteRecord> note_stream(const NoteList& notes) {
    std::vector<NoteRecord> s;
    for (const auto& [hz, d] : notes)
        s.push_back({static_cast<uint8_t>(hz & 0xFF), static_cast<uint8_t>(hz >> 8), d});
    s.push_back({0, 0, 0});
    return s;
}

// Voices whose records end at different samples, of every waveform and of
// different time units; a noise voice starting beyond its table's size
// (every sample of it taken one at a time); an effect falling silent; a
// voice whose records change every few samples.
const std::vector<LaneVoice> LANE_VOICE_CASES = {
    {"square", 0, 3, {{440, 3}, {0, 1}, {9000, 2}}, 0.0, 1},
    {"quarter", 1, 5, {{1234, 2}, {20, 1}}, 0.0, 1},
    {"eighth", 2, 7, {{40000, 1}, {0, 2}, {300, 1}}, 0.0, 1},
    {"noise", 3, 3, {{40000, 2}, {400, 1}, {0, 1}}, 0.0, 1},
    {"noise past its table", 3, 4, {{20000, 3}, {50, 2}}, 40000.5, 1},
    {"saw", 4, 3, {{110, 4}, {7919, 1}, {0, 1}}, 0.0, 1},
    {"triangle", 5, 9, {{220, 1}, {0, 1}, {13000, 1}}, 0.0, 1},
    {"stepped", 6, 3, {{55, 5}, {880, 2}}, 0.0, 1},
    {"sine", 7, 11, {{440, 2}, {6000, 1}, {0, 1}}, 0.0, 1},
    {"unknown waveform", 9, 3, {{440, 2}, {0, 1}}, 0.25, 1},
    {"effect", 0, 30, {{800, 1}, {1600, 1}}, 0.0, 0},
    {"short records", 4, 1, {{3000, 1}, {0, 1}, {250, 1}, {97, 1}}, 0.0, 1},
    {"long cycle into short", 4, 3, {{20, 4}, {9000, 3}}, 0.0, 1},
    {"square again", 0, 3, {{660, 2}, {0, 3}}, 0.0, 1},
    {"saw again", 4, 5, {{330, 3}, {0, 1}}, 0.0, 1},
    {"triangle again", 5, 3, {{1760, 1}, {0, 1}}, 0.0, 1},
    {"noise again", 3, 30, {{10000, 1}, {0, 1}}, 0.0, 1},
};
// The count must not exceed the size of LANE_VOICE_CASES, which is indexed without a check. Within
// a call the voices are checked in order, so the difference reported is that of the first voice to
// differ, not always the earliest sample.
std::string lanes_against_reference(int count) {
    std::srand(5);
    noise_fill();
    const std::vector<float> noise(noise_table, noise_table + NOISE_TABLE_SIZE);
    std::vector<std::vector<NoteRecord>> streams;
    std::vector<Voice> v(count);
    std::vector<RefVoice> r(count);
    std::vector<float> units(count);
    for (int k = 0; k < count; ++k) streams.push_back(note_stream(LANE_VOICE_CASES[k].notes));
    for (int k = 0; k < count; ++k) {
        const LaneVoice& d = LANE_VOICE_CASES[k];
        std::memset(&v[k], 0, sizeof(Voice));
        // Voices keep raw pointers into streams, which is therefore filled completely first and
        // not touched again.
        v[k].stream = streams[k].data();
        v[k].waveform = d.waveform;
        v[k].phase = d.phase;
        v[k].loop = d.loop;
        r[k] = RefVoice{};
        r[k].stream = streams[k].data();
        r[k].waveform = d.waveform;
        r[k].phase = d.phase;
        r[k].loop = d.loop;
        units[k] = note_time_unit(d.unit);
    }
    std::vector<Voice*> ptrs(count);
    // LANE_CHUNK is the longest call made below, so one chunk per voice is enough.
    std::vector<std::vector<float>> got(count, std::vector<float>(LANE_CHUNK));
    std::vector<float*> outs(count);
    for (int k = 0; k < count; ++k) {
        ptrs[k] = &v[k];
        outs[k] = got[k].data();
    }
    std::vector<float> want(LANE_CHUNK);
    long done = 0;
    // Uneven lengths make records end at varying places within a call; the call of 0 samples must
    // leave the state as it was.
    const int calls[] = {LANE_CHUNK, 1, 77, 0, LANE_CHUNK - 1, 3};
    for (int c = 0; done < 200000; ++c) {
        const int n = calls[c % 6];
        voices_render(ptrs.data(), units.data(), count, outs.data(), n);
        for (int k = 0; k < count; ++k) {
            const std::string at = std::string(LANE_VOICE_CASES[k].name) + ", after sample ";
            ref_voice_render(&r[k], want.data(), n, units[k], 1.0f, noise.data());
            // Bits are compared, not values: 0.0 and -0.0 count as different.
            for (int i = 0; i < n; ++i)
                if (std::memcmp(&got[k][i], &want[i], sizeof(float)) != 0)
                    return std::string(LANE_VOICE_CASES[k].name) + ": sample " +
                           std::to_string(done + i);
            // The two synthesizers park an ended voice on different streams, so only the fact of
            // having left the original one is compared, not the address.
            const bool same_state =
                v[k].elapsed == r[k].elapsed && v[k].phase == r[k].phase && v[k].pos == r[k].pos &&
                v[k].last == r[k].last &&
                (v[k].stream == silent_stream) == (r[k].stream != streams[k].data());
            if (!same_state) return at + std::to_string(done + n) + ": the voice's state";
        }
        done += n;
    }
    return "";
}
