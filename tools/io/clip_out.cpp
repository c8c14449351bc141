/*
 * Encodes images and stereo float sound into one WebM or MP4 file with FFmpeg, the picture
 * losslessly. video_open builds the muxer, both encoders and the reusable frames; video_frame and
 * video_sound then feed encode, which passes finished packets to the muxer, whose bytes reach the
 * OutputFile through write_bytes and seek_bytes. All of them share one VideoClip, and the first
 * failure recorded there makes later frames and sound be refused. A clip that was opened ends in
 * exactly one call of video_close or video_discard, since both free it.
 */
#include "tools/io/clip_out.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "tools/io/output_file.h"

// ---- Video ------------------------------------------------------------------

struct VideoClip {
    OutputFile out;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* sound_stream = nullptr;
    // One picture frame and one sound frame serve the whole clip; they are refilled for each call
    // to the encoder.
    AVFrame* picture = nullptr;
    AVFrame* samples = nullptr;
    AVPacket* packet = nullptr;
    // Chooses the container, both codecs and the pixel and sample layouts, so it is set before
    // anything else is built.
    bool webm = false;
    int32_t width = 0, height = 0;
    int64_t frames = 0;          // images given
    int64_t sound_frames = 0;    // samples encoded (pts of the next)
    std::vector<float> pending;  // interleaved, less than one codec frame
    // Empty while all is well; otherwise the reason the clip can no longer be finished.
    std::string failure;
};

namespace {

std::string av_reason(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof text);
    return text;
}

// The muxer's write callback: it takes the whole block or reports an I/O error, never a partial
// count.
int write_bytes(void* opaque, uint8_t* data, int size) {
    auto* clip = static_cast<VideoClip*>(opaque);
    return output_write(&clip->out, data, static_cast<size_t>(size)) ? size : AVERROR(EIO);
}

// The muxer's seek callback, used to go back and fill in sizes or indexes. An output written in
// place is refused as unseekable, and a query for the total size (AVSEEK_SIZE) is answered as
// unsupported.
int64_t seek_bytes(void* opaque, int64_t offset, int whence) {
    auto* clip = static_cast<VideoClip*>(opaque);
    if (clip->out.in_place || !clip->out.file) return AVERROR(ESPIPE);
    if (whence == AVSEEK_SIZE) return -1;
    // Buffered bytes go out first, so that a failed write shows up here. AVSEEK_FORCE is FFmpeg's
    // own flag and is masked off because fseeko knows only the plain whence values.
    if (std::fflush(clip->out.file) != 0 ||
        fseeko(clip->out.file, offset, whence & ~AVSEEK_FORCE) != 0)
        return AVERROR(errno);
    return ftello(clip->out.file);
}

// Keeps the first reason, as later errors tend to be consequences of it, and returns false so that
// callers can return its result directly.
bool fail(VideoClip* clip, const std::string& why) {
    if (clip->failure.empty()) clip->failure = why;
    return false;
}

// Sends a frame (null: the end) through an encoder and the packets it
// gives to the muxer.
bool encode(VideoClip* clip, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    // One frame may yield no packet or several, so the loop drains the encoder until it wants more
    // input (EAGAIN) or, after the null frame, has nothing left (EOF). A null frame ends the
    // encoder's input; no frame may follow it.
    int status = avcodec_send_frame(codec, frame);
    if (status < 0) return fail(clip, "the encoder refused a frame: " + av_reason(status));
    for (;;) {
        status = avcodec_receive_packet(codec, clip->packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) return fail(clip, "encoding failed: " + av_reason(status));
        // Each picture lasts one frame (the last one too, for the length).
        if (codec == clip->video && clip->packet->duration == 0) clip->packet->duration = 1;
        // The muxer may have picked another time base than the encoder's. With WebM's
        // milliseconds, image 3 at 30 frames a second goes from 3 to 100. The duration is rescaled
        // too, which is why it is filled in before this.
        av_packet_rescale_ts(clip->packet, codec->time_base, stream->time_base);
        clip->packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, so the same one can
        // be used for the next round.
        status = av_interleaved_write_frame(clip->format, clip->packet);
        if (status < 0) return fail(clip, "writing failed: " + av_reason(status));
    }
}

AVCodecContext* open_video(VideoClip* clip, uint32_t frame_rate) {
    const AVCodec* codec = avcodec_find_encoder_by_name(clip->webm ? "libvpx-vp9" : "libx264rgb");
    if (!codec) {
        fail(clip,
             std::string("this FFmpeg has no ") + (clip->webm ? "VP9" : "H.264 RGB") + " encoder");
        return nullptr;
    }
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    c->width = clip->width;
    c->height = clip->height;
    // Time is counted in images, so a picture's pts is simply its index.
    c->time_base = AVRational{1, static_cast<int>(frame_rate)};
    c->framerate = AVRational{static_cast<int>(frame_rate), 1};
    // A key frame at least every two seconds, which bounds how far a player must decode after a
    // seek.
    c->gop_size = static_cast<int>(frame_rate) * 2;
    c->thread_count = 4;
    if (clip->webm) {
        // Planar RGB with the lossless switch keeps the exact colours; a YUV format would round
        // them.
        c->pix_fmt = AV_PIX_FMT_GBRP;
        av_opt_set_int(c->priv_data, "lossless", 1, 0);
        av_opt_set(c->priv_data, "deadline", "good", 0);
        av_opt_set_int(c->priv_data, "cpu-used", 4, 0);
        av_opt_set_int(c->priv_data, "row-mt", 1, 0);
    } else {
        c->pix_fmt = AV_PIX_FMT_BGR0;
        // With x264 a quantiser of 0 means lossless, so the preset trades only speed against file
        // size.
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
        av_opt_set_int(c->priv_data, "qp", 0, 0);
    }
    // Such containers keep the codec headers once, outside the packets. The flag must be set
    // before avcodec_open2, which then produces those headers as extradata.
    if (clip->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int status = avcodec_open2(c, codec, nullptr);
    if (status < 0) {
        fail(clip, "the video encoder cannot start: " + av_reason(status));
        // This also sets c to null, so the return below reports the failure.
        avcodec_free_context(&c);
    }
    return c;
}

AVCodecContext* open_sound(VideoClip* clip) {
    const AVCodec* codec = avcodec_find_encoder_by_name(clip->webm ? "libopus" : "aac");
    if (!codec) {
        fail(clip, std::string("this FFmpeg has no ") + (clip->webm ? "Opus" : "AAC") + " encoder");
        return nullptr;
    }
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    c->sample_rate = CLIP_SAMPLE_RATE;
    av_channel_layout_default(&c->ch_layout, 2);
    // Opus is given interleaved floats, AAC one plane per channel; flush_sound fills the frame to
    // match.
    c->sample_fmt = clip->webm ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_FLTP;
    c->bit_rate = 160000;
    c->time_base = AVRational{1, static_cast<int>(CLIP_SAMPLE_RATE)};
    if (clip->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int status = avcodec_open2(c, codec, nullptr);
    if (status < 0) {
        fail(clip, "the sound encoder cannot start: " + av_reason(status));
        avcodec_free_context(&c);
    }
    return c;
}

// Also takes a half-built clip, since members not yet made are null. It neither commits nor
// discards the output; callers settle that first.
void free_clip(VideoClip* clip) {
    avcodec_free_context(&clip->video);
    avcodec_free_context(&clip->sound);
    av_frame_free(&clip->picture);
    av_frame_free(&clip->samples);
    av_packet_free(&clip->packet);
    if (clip->format) avformat_free_context(clip->format);
    if (clip->io) {
        // The buffer is freed through the context because FFmpeg may have replaced the one
        // video_open allocated. The muxer does not free a custom context itself.
        av_freep(&clip->io->buffer);
        avio_context_free(&clip->io);
    }
    delete clip;
}

// Encodes whole codec frames of the pending sound (and, at the end, the
// rest padded with silence).
bool flush_sound(VideoClip* clip, bool last) {
    // An encoder that accepts any length reports a frame size of 0; 960 samples are then used, as
    // in video_open, where the buffer is sized.
    const int size = clip->sound->frame_size > 0 ? clip->sound->frame_size : 960;
    while (clip->pending.size() >= 2 * static_cast<size_t>(size) ||
           (last && !clip->pending.empty())) {
        // pending counts floats, two per sample. With a frame size of 960, 1000 waiting samples
        // are 2000 floats: one frame takes 1920 and 80 remain, so at the end n is 40.
        const int n = std::min<int>(size, static_cast<int>(clip->pending.size() / 2));
        AVFrame* f = clip->samples;
        // The encoder may still hold the previous contents; this gives the frame a fresh buffer in
        // that case instead of overwriting them.
        if (av_frame_make_writable(f) < 0) return fail(clip, "out of memory for the sound");
        // A short last frame says how many of its samples are the clip's
        // where the encoder takes one; otherwise silence fills it.
        const bool small_last =
            (clip->sound->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
        f->nb_samples = size;
        const float* in = clip->pending.data();
        if (clip->webm) {
            auto* out = reinterpret_cast<float*>(f->data[0]);
            std::fill(out, out + 2 * f->nb_samples, 0.0f);
            std::copy(in, in + 2 * n, out);
        } else {
            auto* l = reinterpret_cast<float*>(f->data[0]);
            auto* r = reinterpret_cast<float*>(f->data[1]);
            for (int i = 0; i < f->nb_samples; ++i) {
                l[i] = i < n ? in[2 * i] : 0.0f;
                r[i] = i < n ? in[2 * i + 1] : 0.0f;
            }
        }
        if (n < size && small_last) f->nb_samples = n;
        f->pts = clip->sound_frames;
        // Advances by the real samples, not the padding, so pts stays the count of the clip's own
        // sound.
        clip->sound_frames += n;
        clip->pending.erase(clip->pending.begin(), clip->pending.begin() + 2 * n);
        if (!encode(clip, clip->sound, clip->sound_stream, f)) return false;
    }
    return true;
}

}  // namespace

VideoClip* video_open(const std::string& path, int32_t width, int32_t height, uint32_t frame_rate,
                      std::string* error) {
    // The encoders' reports would drown the program's own lines.
    av_log_set_level(AV_LOG_ERROR);
    auto* clip = new VideoClip;
    clip->width = width;
    clip->height = height;
    // Only the exact lower-case ending selects WebM; every other name gives an MP4.
    clip->webm = path.size() >= 5 && path.compare(path.size() - 5, 5, ".webm") == 0;
    if (!output_open(&clip->out, path, error)) {
        free_clip(clip);
        return nullptr;
    }
    // A lambda, so that each failed step leaves by one path to the cleanup below.
    const bool ok = [&] {
        if (avformat_alloc_output_context2(&clip->format, nullptr, clip->webm ? "webm" : "mp4",
                                           nullptr) < 0)
            return fail(clip, "no muxer for the file");
        const int buffer_size = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(buffer_size));
        // A null seek callback tells the muxer that the output cannot be rewound.
        clip->io = buffer ? avio_alloc_context(buffer, buffer_size, 1, clip, nullptr, write_bytes,
                                               clip->out.in_place ? nullptr : seek_bytes)
                          : nullptr;
        if (!clip->io) {
            av_free(buffer);
            return fail(clip, "out of memory");
        }
        clip->format->pb = clip->io;
        clip->format->flags |= AVFMT_FLAG_CUSTOM_IO;
        clip->video = open_video(clip, frame_rate);
        clip->sound = clip->video ? open_sound(clip) : nullptr;
        if (!clip->sound) return false;
        clip->video_stream = avformat_new_stream(clip->format, nullptr);
        clip->sound_stream = avformat_new_stream(clip->format, nullptr);
        if (!clip->video_stream || !clip->sound_stream) return fail(clip, "out of memory");
        // Copied only after the encoders are open, because the extradata exists from then on.
        avcodec_parameters_from_context(clip->video_stream->codecpar, clip->video);
        avcodec_parameters_from_context(clip->sound_stream->codecpar, clip->sound);
        // Only a wish: avformat_write_header may change it, and encode reads the stream's value
        // afterwards.
        clip->video_stream->time_base = clip->video->time_base;
        clip->sound_stream->time_base = clip->sound->time_base;
        clip->picture = av_frame_alloc();
        clip->samples = av_frame_alloc();
        clip->packet = av_packet_alloc();
        if (!clip->picture || !clip->samples || !clip->packet) return fail(clip, "out of memory");
        clip->picture->format = clip->video->pix_fmt;
        clip->picture->width = width;
        clip->picture->height = height;
        clip->samples->format = clip->sound->sample_fmt;
        clip->samples->nb_samples = clip->sound->frame_size > 0 ? clip->sound->frame_size : 960;
        av_channel_layout_copy(&clip->samples->ch_layout, &clip->sound->ch_layout);
        clip->samples->sample_rate = CLIP_SAMPLE_RATE;
        if (av_frame_get_buffer(clip->picture, 0) < 0 || av_frame_get_buffer(clip->samples, 0) < 0)
            return fail(clip, "out of memory");
        AVDictionary* options = nullptr;
        // A pipe cannot be gone back over: the MP4 is then written in fragments.
        if (!clip->webm && clip->out.in_place)
            av_dict_set(&options, "movflags", "frag_keyframe+empty_moov", 0);
        const int status = avformat_write_header(clip->format, &options);
        av_dict_free(&options);
        if (status < 0) return fail(clip, "cannot start the file: " + av_reason(status));
        return true;
    }();
    if (!ok) {
        *error = "cannot write " + path + ": " + clip->failure;
        // A failure the output has already recorded is not replaced by the clip's.
        if (!clip->out.failure && clip->out.error == 0)
            output_fail(&clip->out, clip->failure.c_str());
        output_discard(&clip->out);
        free_clip(clip);
        return nullptr;
    }
    return clip;
}

bool video_frame(VideoClip* clip, const uint32_t* pixels) {
    if (!clip->failure.empty()) return false;
    AVFrame* f = clip->picture;
    if (av_frame_make_writable(f) < 0) return fail(clip, "out of memory for a frame");
    const int32_t w = clip->width;
    for (int32_t y = 0; y < clip->height; ++y) {
        // The source rows are packed, while the frame's rows may be padded to linesize, so copying
        // goes row by row.
        const uint32_t* row = pixels + static_cast<size_t>(y) * w;
        if (clip->webm) {
            // Planes G, B, R.
            uint8_t* g = f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0];
            uint8_t* b = f->data[1] + static_cast<ptrdiff_t>(y) * f->linesize[1];
            uint8_t* r = f->data[2] + static_cast<ptrdiff_t>(y) * f->linesize[2];
            for (int32_t x = 0; x < w; ++x) {
                // For 0x00123456 this stores G 0x34, B 0x56 and R 0x12; the top byte is dropped.
                g[x] = static_cast<uint8_t>(row[x] >> 8);
                b[x] = static_cast<uint8_t>(row[x]);
                r[x] = static_cast<uint8_t>(row[x] >> 16);
            }
        } else {
            // 0x00RRGGBB in memory order is B, G, R, 0.
            std::memcpy(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0], row,
                        static_cast<size_t>(w) * 4);
        }
    }
    f->pts = clip->frames++;
    return encode(clip, clip->video, clip->video_stream, f);
}

bool video_sound(VideoClip* clip, const float* interleaved, uint32_t frames) {
    if (!clip->failure.empty()) return false;
    // Any amount may be given; what does not fill a codec frame waits for the next call or for
    // video_close.
    clip->pending.insert(clip->pending.end(), interleaved,
                         interleaved + 2 * static_cast<size_t>(frames));
    return flush_sound(clip, false);
}

bool video_close(VideoClip* clip, std::string* error) {
    // The leftover sound goes in before the null frames, which close the encoders. Both must be
    // drained before the trailer, as it ends the file.
    bool ok = clip->failure.empty() && flush_sound(clip, true) &&
              encode(clip, clip->video, clip->video_stream, nullptr) &&
              encode(clip, clip->sound, clip->sound_stream, nullptr);
    if (ok) {
        const int status = av_write_trailer(clip->format);
        if (status < 0) ok = fail(clip, "cannot finish the file: " + av_reason(status));
    }
    if (ok) {
        // The last bytes may still sit in the I/O buffer, so it is flushed and its error checked
        // before the output is committed.
        avio_flush(clip->io);
        if (clip->io->error < 0) ok = fail(clip, "writing failed: " + av_reason(clip->io->error));
    }
    if (ok) {
        ok = output_commit(&clip->out, error);
    } else {
        output_fail(&clip->out, clip->failure.c_str());
        *error = output_error(clip->out);
        output_discard(&clip->out);
    }
    free_clip(clip);
    return ok;
}

// Gives the clip up without draining the encoders or writing a trailer.
void video_discard(VideoClip* clip) {
    output_discard(&clip->out);
    free_clip(clip);
}
