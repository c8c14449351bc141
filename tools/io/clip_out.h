// Clips of a run: a video with its sound (FFmpeg's libraries) and an
// animated GIF (giflib), each made of window images (width x height pixels
// 0x00RRGGBB, top row first) and written through output_file.h, so that a
// clip is complete or absent and a failure is one line naming the file.
//
// The video is lossless, so that every frame decodes to the window image it
// was made of: H.264 (High 4:4:4 Predictive, RGB) in MP4, VP9 (profile 1,
// RGB planes) in WebM, one frame per image at the given rate. Its sound is
// interleaved stereo float at 48000 Hz: AAC in MP4, Opus in WebM.
//
// The GIF shows an image in every frame it can: at 50 frames a second (2
// hundredths of a second each, the shortest delay players keep), each the
// image due at its time, exactly (a frame of more than 256 colours is
// refused), a run of equal frames as one, only the rectangle that changed
// written, looping for ever.
#pragma once

#include <cstdint>
#include <string>

// The sound rate of a clip.
constexpr uint32_t CLIP_SAMPLE_RATE = 48000;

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

struct GifClip;
// Images come at frame_rate a second (the GIF keeps those due at its times).
GifClip* gif_open(const std::string& path, int32_t width, int32_t height, uint32_t frame_rate,
                  std::string* error);
bool gif_frame(GifClip* clip, const uint32_t* pixels);
bool gif_close(GifClip* clip, std::string* error);
void gif_discard(GifClip* clip);

// The hundredths of a second a GIF frame lasts.
constexpr uint32_t GIF_FRAME_CENTISECONDS = 2;
