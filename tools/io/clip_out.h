// A video clip of a run, with its sound (FFmpeg's libraries), made of
// window images (width x height pixels 0x00RRGGBB, top row first) and
// written through output_file.h, so that a clip is complete or absent and a
// failure is one line naming the file. (The programs reach it through
// video_pipe.h; gif_out.h makes the GIF.)
//
// The video is lossless, so that every frame decodes to the window image it
// was made of: H.264 (High 4:4:4 Predictive, RGB) in MP4, VP9 (profile 1,
// RGB planes) in WebM, one frame per image at the given rate. Its sound is
// interleaved stereo float at 48000 Hz: AAC in MP4, Opus in WebM.
#pragma once

#include <cstdint>
#include <string>

#include "tools/io/video_pipe.h"  // CLIP_SAMPLE_RATE

struct VideoClip;
// path ends in .mp4 or .webm. Null with error on failure.
VideoClip* video_open(const std::string& path, int32_t width, int32_t height, uint32_t frame_rate,
                      std::string* error);
// The next frame's image.
bool video_frame(VideoClip* clip, const uint32_t* pixels);
// More of the sound: frames stereo frames at CLIP_SAMPLE_RATE.
bool video_sound(VideoClip* clip, const float* interleaved, uint32_t frames);
// Ends the streams, writes the file whole. The clip is freed either way.
bool video_close(VideoClip* clip, std::string* error);
// Drops the clip and its unfinished file.
void video_discard(VideoClip* clip);
