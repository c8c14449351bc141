// How loud a track's tonal parts can get inside the limits the tracks
// keep: the peak through a 5 Hz coupling and the DC. A narrow
// pulse is +1 for its duty d of each cycle and -1 for the rest, so while it
// sounds it sits (2d - 1) x its gain off zero (a quarter pulse -0.5, an
// eighth -0.75) against an AC power of 4d(1 - d) x its gain squared; the
// pan factors, the gains and the echo's taps are never negative, so nothing
// in a track cancels that offset, and it grows with the gain and with how
// much of the level the pulse sounds. The frontier renders the track with
// its tonal channels' gain bytes scaled over a range and sets the loudness
// reached against the coupled peak, the raw headroom and the DC, so the
// bound the note data leaves can be read off.
#pragma once

#include <cstdint>
#include <vector>

#include "synth/notes.h"

// One point of the frontier: the track rendered with its tonal gains (and,
// when asked, the kit's) scaled.
struct FrontierPoint {
    double scale = 1;
    uint8_t gain[TRACK_CHANNELS] = {};       // the gain bytes rendered
    double lufs = -200;                      // the whole track over a level's span
    double lead_over_kit = 0;                // dB; 0 when the track has no kit
    double ac_peak = 0;                      // the largest magnitude through the 5 Hz coupling
    double headroom_db = 0;                  // of the raw render's loudest sample under the clamp
    double tonal_left = 0, tonal_right = 0;  // the DC with the noise muted
    double worst = 0;                        // the largest DC over the noise tables of seeds 1-8
};
// Track n's gain bytes of its tonal channels times each scale (rounded,
// at most 100), with the kit's as stored or scaled with them.
std::vector<FrontierPoint> gain_frontier(int n, const std::vector<double>& scales, bool scale_kit);

// How much of a level a tonal part sounds and what that costs.
struct PartShare {
    int channel = -1;
    uint8_t waveform = 0, gain = 0;
    double sounding = 0;  // share of the level's span with a note sounding
    double offset = 0;    // its mean while it sounds, per unit gain (the larger side)
    double full_gain_share =
        0;  // the share it could sound at full gain inside the DC limit alone (at most 1)
};
// Every tonal channel of track n, over the level's span.
std::vector<PartShare> part_shares(int n, double dc_limit);

// The two tables quillar-music --frontier prints for track n.
void music_print_frontier(int n);
