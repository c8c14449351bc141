// The headless wave output: a device whose time advances with the frames.
//
// Device time starts at 0 when the device opens and advances by one frame
// (sample rate / frame rate samples, remainders carried) at the end of every
// frame. Whenever it passes the end of a queued block, that block counts as
// played: the sink sees it, and the callback runs for it, before the next
// frame starts. Deterministic, so tests and tools can capture audio exactly.
#pragma once

#include <cstdint>

// Frame rate the device time follows; default 60.
void hl_audio_set_frame_rate(uint32_t rate);
// Advance device time by one frame (the engine's frame end calls this).
void hl_audio_frame();
// Advance device time by a number of sample frames, playing what falls due.
void hl_audio_advance_samples(uint64_t samples);
// The same for frames frames, copying what was played into out (interleaved,
// frames frames; silence where nothing was queued). Returns how many of
// them came from queued blocks: 0 when the device is not open or played
// nothing.
uint32_t hl_audio_pull(int16_t* out, uint32_t frames);
// Every block as it is played, in order: its interleaved 16-bit frames.
using HlAudioSink = void (*)(const int16_t* frames, uint32_t frame_count, void* user);
void hl_audio_set_sink(HlAudioSink sink, void* user);
// Make the next wave_open fail (as on a machine without a sound card).
void hl_audio_fail_open(bool fail);
// Blocks played since the device opened.
uint64_t hl_audio_blocks_played();
// Back to no device, frame rate 60, no sink.
void hl_audio_reset();
