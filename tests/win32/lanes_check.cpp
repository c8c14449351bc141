// The synthesizer's voice lanes on Windows: every build of them the
// processor runs, voices side by side against each voice rendered alone by
// the plain synthesizer, every sample and every bit of state. Prints a line
// a build; exit status 0 when all agree.
#include <cstdio>

#include "synth/voice_lanes.h"
#include "tests/synth/lane_cases.h"

int main() {
    int failed = 0;
    for (int p = 0; p < LANE_PATHS; ++p) {
        const LanePath path = static_cast<LanePath>(p);
        if (!lane_path_use(path)) {
            std::printf("lanes: %s: not run on this processor\n", lane_path_name(path));
            continue;
        }
        const int all = static_cast<int>(LANE_VOICE_CASES.size());
        for (int count : {1, 5, 13, all}) {
            const std::string difference = lanes_against_reference(count);
            if (!difference.empty()) {
                std::printf("lanes: %s, %d voices: %s differs\n", lane_path_name(path), count,
                            difference.c_str());
                ++failed;
            }
        }
        if (!failed)
            std::printf("lanes: %s: every sample as the plain synthesizer's\n",
                        lane_path_name(path));
    }
    return failed ? 1 : 0;
}
