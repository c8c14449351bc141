// A video clip made by a helper program (quillar-record-video, beside the
// running program), fed through a pipe: FFmpeg's libraries with all the
// codecs they bring take some hundred megabytes of address space, which
// the recorder itself keeps for the run. Same calls as clip_out.h.
//
// What goes down the pipe, each record a byte and its data (little-endian):
//   'V' width * height 32-bit pixels 0x00RRGGBB, top row first
//   'A' a 32-bit frame count, then that many stereo float frames
//   'E' the end: the helper finishes the file and exits 0, or says why not
//       in one line and exits 1.
#pragma once

#include <cstdint>
#include <string>

// The sound rate of a clip.
constexpr uint32_t CLIP_SAMPLE_RATE = 48000;

struct VideoPipe;
VideoPipe* video_pipe_open(const std::string& path, int32_t width, int32_t height,
                           uint32_t frame_rate, std::string* error);
bool video_pipe_frame(VideoPipe* clip, const uint32_t* pixels);
bool video_pipe_sound(VideoPipe* clip, const float* interleaved, uint32_t frames);
// Ends the clip; false with the helper's line when it could not be made.
bool video_pipe_close(VideoPipe* clip, std::string* error);
// Drops the clip: the helper leaves no file.
void video_pipe_discard(VideoPipe* clip);
