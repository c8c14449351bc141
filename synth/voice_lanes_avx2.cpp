// The voice lanes built for AVX2: the same source as the baseline build, in
// a namespace of its own, chosen at run time only where the processor has
// AVX2 (see voice_lanes.h).
#define LANES_NS lanes_avx2
#define LANES_SECOND_BUILD
#include "synth/voice_lanes.cpp"
