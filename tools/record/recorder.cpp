#include "tools/record/recorder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/engine_state.h"
#include "engine/gfx/surface.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "tools/cli/cli.h"
#include "tools/io/gif_out.h"
#include "tools/io/media_out.h"
#include "tools/io/resampler.h"
#include "tools/io/video_pipe.h"
#include "tools/record/shot_queue.h"

namespace {

constexpr uint32_t SAMPLE_RATE_HZ = 192000;
constexpr uint32_t GAME_FRAME_RATE = 60;
constexpr uint32_t AUDIO_BLOCK_FRAMES = 16384;
constexpr uint32_t SAMPLES_PER_FRAME = SAMPLE_RATE_HZ / GAME_FRAME_RATE;
// A clip's sound to its last frame's end, with what the resampler reads
// past it, is played by this many frames later (the device hands blocks
// over once played).
constexpr uint32_t CLIP_TAIL_FRAMES = (AUDIO_BLOCK_FRAMES + 512) / SAMPLES_PER_FRAME + 2;

// The signal that asked the run to stop, 0 while none has.
std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

// What the hooks share during a run. The hooks run on the thread that runs
// the frames, and the present hook on the presenting thread; the first
// failure is claimed through `failed`, so only its writer sets `failure`.
struct Recording {
    const RecordOptions* options = nullptr;
    std::vector<uint32_t> shots;  // the frames asked for, sorted, each once
    // The frame thread's: the frame of the latest shot handed over.
    uint32_t last_shot = 0;
    // The shots are encoded and written on the queue's threads: the
    // writing one alone touches shot_done (parallel to shots) and
    // shots_written until the queue has finished.
    ShotQueue* queue = nullptr;
    std::vector<char> shot_done;
    uint64_t shots_written = 0;
    size_t next_event = 0;
    WavOut wav;
    bool wav_open = false;
    std::atomic<bool> failed{false};
    std::string failure;
    std::atomic<bool> close_requested{false};
    std::vector<uint32_t> picture;  // reused for every clip image composed
    // Clips: their images, one a frame from frame clip_first (1 unless
    // --last cuts them), and their sound.
    VideoPipe* video = nullptr;
    GifClip* gif = nullptr;
    int32_t clip_w = 0, clip_h = 0;
    uint32_t clip_first = 1;   // the first frame the clips show
    uint32_t clip_frames = 0;  // frames the clips have passed, shown or cut
    Resampler* resampler = nullptr;
    uint64_t sound_in = 0;   // 192 kHz frames given to the resampler
    uint64_t sound_out = 0;  // 48 kHz frames made for the video, cut ones too
    std::vector<float> sound_block;
    std::vector<float> resampled;
    std::vector<float> sound_early;  // sound of the clip come before its first image
};

bool clips(const RecordOptions& o) { return !o.video_path.empty() || !o.gif_path.empty(); }

void fail(Recording& r, const std::string& why) {
    if (!r.failed.exchange(true)) r.failure = why;
}

// Whether frame gets a shot that is not taken yet. Frames only move
// forward, so one taken already is one at or before last_shot.
bool wanted(const Recording& r, uint32_t frame) {
    if (frame < 1 || frame > r.options->frames || frame <= r.last_shot || r.failed.load())
        return false;
    return r.options->all_shots || std::binary_search(r.shots.begin(), r.shots.end(), frame);
}

std::string shot_path(const Recording& r, uint32_t frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%06u.png", frame);
    return r.options->out_dir + name;
}

// The encoding thread: the file's bytes of a shot handed over.
bool encode_queued(void* user, QueuedShot& shot) {
    Recording& r = *static_cast<Recording*>(user);
    const int32_t w = shot.width, h = shot.height;
    const bool encoded = shot.palette.count
                             ? png_palette_bytes(shot.palette, nullptr, 0, w, h, &shot.bytes)
                             : png_encode_bytes(shot.pixels.data() + static_cast<size_t>(h - 1) * w,
                                                -static_cast<ptrdiff_t>(w), w, h, &shot.bytes);
    if (!encoded)
        fail(r, "cannot write " + cli_shown(shot_path(r, shot.frame)) + ": the PNG encoder failed");
    return encoded;
}

// The writing thread: a shot's file, whole or not at all.
bool write_queued(void* user, const QueuedShot& shot) {
    Recording& r = *static_cast<Recording*>(user);
    std::string error;
    if (!output_write_file(shot_path(r, shot.frame), shot.bytes.data(), shot.bytes.size(),
                           &error)) {
        // Later shots would meet the same full disk or missing folder.
        fail(r, error);
        return false;
    }
    ++r.shots_written;
    const auto at = std::lower_bound(r.shots.begin(), r.shots.end(), shot.frame);
    if (at != r.shots.end() && *at == shot.frame)
        r.shot_done[static_cast<size_t>(at - r.shots.begin())] = 1;
    return true;
}

// Hands frame's shot to the queue: the picture (its rows from top_row
// down, stride apart) made ready to encode where it was just drawn, in
// palette form when it has few colours (the encoder then reads a fraction
// of it), else copied.
void queue_shot(Recording& r, uint32_t frame, const uint32_t* top_row, ptrdiff_t stride, int32_t w,
                int32_t h) {
    r.last_shot = frame;
    QueuedShot& shot = r.queue->next(frame, w, h);
    if (!png_palette(top_row, stride, w, h, &shot.palette)) {
        shot.pixels.resize(static_cast<size_t>(w) * h);
        // Bottom row first, as a surface keeps them.
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(shot.pixels.data() + static_cast<size_t>(h - 1 - y) * w,
                        top_row + y * stride, static_cast<size_t>(w) * sizeof(uint32_t));
    }
    r.queue->push();
}

// The video helper stopped taking the clip: its reason.
void video_failed(Recording& r) {
    std::string why;
    video_pipe_close(r.video, &why);
    r.video = nullptr;
    fail(r, why.empty() ? "cannot write " + r.options->video_path + ": the video helper stopped"
                        : why);
}

// The next image of the clips (frame clip_frames + 1), opening them at the
// first.
void clip_image(Recording& r, const uint32_t* pixels, int32_t w, int32_t h) {
    const RecordOptions& o = *r.options;
    std::string error;
    if (r.clip_frames + 1 < r.clip_first) {
        ++r.clip_frames;  // before the part --last keeps
        return;
    }
    if (r.clip_frames + 1 == r.clip_first) {
        r.clip_w = w;
        r.clip_h = h;
        if (!o.video_path.empty() &&
            !(r.video = video_pipe_open(o.video_path, w, h, GAME_FRAME_RATE, &error)))
            return fail(r, error);
        if (!o.gif_path.empty() && !(r.gif = gif_open(o.gif_path, w, h, GAME_FRAME_RATE, &error)))
            return fail(r, error);
        if (r.video && !r.sound_early.empty()) {
            const bool sent = video_pipe_sound(r.video, r.sound_early.data(),
                                               static_cast<uint32_t>(r.sound_early.size() / 2));
            r.sound_early.clear();
            if (!sent) return video_failed(r);
        }
    } else if (w != r.clip_w || h != r.clip_h) {
        return fail(r, "the window image changed size in frame " +
                           std::to_string(r.clip_frames + 1) + ", which a clip cannot follow");
    }
    ++r.clip_frames;
    if (r.video && !video_pipe_frame(r.video, pixels)) return video_failed(r);
    if (r.gif && !gif_frame(r.gif, pixels)) {
        std::string why;
        gif_close(r.gif, &why);  // says what went wrong, leaves no file
        r.gif = nullptr;
        fail(r, why);
    }
}

// Resamples 192 kHz sound for the video, as far as its frames reach.
// The sound before the first frame kept goes through the resampler too, so
// that the part kept sounds as it does in the whole clip.
void clip_sound(Recording& r, const int16_t* frames, uint32_t count) {
    if (r.options->video_path.empty() || r.failed.load()) return;
    if (!r.video && r.clip_frames >= r.clip_first) return;  // the video failed to open
    const uint64_t want_out =
        static_cast<uint64_t>(r.options->frames) * (CLIP_SAMPLE_RATE / GAME_FRAME_RATE);
    r.sound_block.resize(static_cast<size_t>(count) * 2);
    for (size_t i = 0; i < r.sound_block.size(); ++i)
        r.sound_block[i] = frames ? frames[i] / 32768.0f : 0.0f;
    r.sound_in += count;
    r.resampled.clear();
    r.resampler->process(r.sound_block.data(), count, &r.resampled);
    const uint64_t got = std::min<uint64_t>(r.resampled.size() / 2, want_out - r.sound_out);
    const uint64_t skip_out =
        static_cast<uint64_t>(r.clip_first - 1) * (CLIP_SAMPLE_RATE / GAME_FRAME_RATE);
    const uint64_t cut = r.sound_out >= skip_out ? 0 : std::min(got, skip_out - r.sound_out);
    r.sound_out += got;
    if (got == cut) return;
    const float* kept = r.resampled.data() + cut * 2;
    const uint32_t kept_count = static_cast<uint32_t>(got - cut);
    if (!r.video) {
        // Seldom: the device played sound of the clip before its first image.
        r.sound_early.insert(r.sound_early.end(), kept, kept + size_t{kept_count} * 2);
        return;
    }
    if (!video_pipe_sound(r.video, kept, kept_count)) return video_failed(r);
}

void on_frame_begin(uint32_t frame, void* user) {
    Recording& r = *static_cast<Recording*>(user);
    record_frame_keys(r.options->events, &r.next_event, frame);
}

// A shot composed from the bottom-up screen surface, turned upright: the
// screen as the window shows it before enlargement, or (window) the window
// image exactly as the presentation makes it, for the threaded mode.
void take_shot(Recording& r, uint32_t frame, bool window) {
    const EngineConfig& config = engine_config();
    const SurfaceId screen = screen_surface();
    const uint32_t* pixels = surface_pixels_view(screen);
    int32_t sw = 0, sh = 0;
    surface_size(screen, &sw, &sh);
    const int32_t scale = window ? config.scale : 1;
    if (!pixels || scale < 1 || sw < config.width || sh < config.height) {
        fail(r, "no shot of frame " + std::to_string(frame) + ": the engine has no screen surface");
        return;
    }
    if (!window) {
        // The screen itself, its rows from the top down.
        queue_shot(r, frame, pixels + static_cast<size_t>(sh - 1) * sw, -static_cast<ptrdiff_t>(sw),
                   config.width, config.height);
        return;
    }
    const int32_t w = config.width * scale, h = config.height * scale;
    r.picture.resize(static_cast<size_t>(w) * h);
    hl_compose_window(pixels, sw, sh, config.width, config.height, scale, config.scanline_strength,
                      r.picture.data());
    queue_shot(r, frame, r.picture.data(), w, w, h);
}

bool display_synchronised(const RecordOptions& o) { return o.refresh == 60; }

// Ends the run after this frame, as the close box would, once.
void request_close(Recording& r) {
    if (!r.close_requested.exchange(true)) hl_request_close();
}

// The window image of the frame just run, composed as the presentation
// composes it (the threaded mode's clips).
void clip_composed(Recording& r) {
    const EngineConfig& config = engine_config();
    const SurfaceId screen = screen_surface();
    const uint32_t* pixels = surface_pixels_view(screen);
    int32_t sw = 0, sh = 0;
    surface_size(screen, &sw, &sh);
    if (!pixels || config.scale < 1 || sw < config.width || sh < config.height)
        return fail(r, "no clip image of frame " + std::to_string(r.clip_frames + 1) +
                           ": the engine has no screen surface");
    const int32_t w = config.width * config.scale, h = config.height * config.scale;
    r.picture.resize(static_cast<size_t>(w) * h);
    hl_compose_window(pixels, sw, sh, config.width, config.height, config.scale,
                      config.scanline_strength, r.picture.data());
    clip_image(r, r.picture.data(), w, h);
}

// Whether the paint that follows frame (display-paced runs: right after
// its end) has its window image read by on_present: a clip's next image,
// or a window shot asked for.
bool reads_paint(const Recording& r, uint32_t frame) {
    const RecordOptions& o = *r.options;
    if (!display_synchronised(o) || r.failed.load()) return false;
    const bool clip = clips(o) && frame > r.clip_frames && frame <= o.frames;
    return clip || (o.window && wanted(r, frame));
}

void on_frame_end(uint32_t frame, void* user) {
    Recording& r = *static_cast<Recording*>(user);
    // Only the paints whose window image is read keep their picture.
    hl_keep_pictures(reads_paint(r, frame));
    if (wanted(r, frame)) {
        // Window shots of paced runs are the presents themselves (on_present).
        if (!r.options->window || !display_synchronised(*r.options))
            take_shot(r, frame, r.options->window);
    }
    if (clips(*r.options) && !display_synchronised(*r.options) && frame <= r.options->frames &&
        !r.failed.load())
        clip_composed(r);
    // A clip's sound comes a few frames after its pictures.
    const uint32_t last = r.options->frames + (clips(*r.options) ? CLIP_TAIL_FRAMES : 0);
    if (frame >= last || r.failed.load() || stop_signal.load() != 0) request_close(r);
}

// One image per frame: the present that follows it, built only for the
// frames that get a shot.
void on_present(uint32_t last_frame, void* user) {
    Recording& r = *static_cast<Recording*>(user);
    const bool clip = clips(*r.options) && last_frame > r.clip_frames &&
                      last_frame <= r.options->frames && !r.failed.load();
    const bool shot = r.options->window && wanted(r, last_frame);
    if (!clip && !shot) return;
    int32_t w = 0, h = 0;
    const uint32_t* pixels = hl_window_image(&w, &h);
    if (!pixels) return;
    if (shot) queue_shot(r, last_frame, pixels, w, w, h);
    // Every frame is presented once; were one not, its picture is the
    // one shown after it.
    while (clip && r.clip_frames < last_frame && !r.failed.load()) clip_image(r, pixels, w, h);
}

void on_audio(const int16_t* frames, uint32_t frame_count, void* user) {
    Recording& r = *static_cast<Recording*>(user);
    clip_sound(r, frames, frame_count);
    // The WAV holds what was played by the last frame asked for.
    if (!r.wav_open || r.wav.failed || hl_frames_run() > r.options->frames) return;
    if (!wav_append(&r.wav, frames, frame_count)) {
        std::string error;
        wav_close(&r.wav, &error);  // discards the unfinished file and says why
        r.wav_open = false;
        fail(r, error);
        return;
    }
    if (r.options->on_wav_block)
        r.options->on_wav_block(frames, frame_count, r.options->on_wav_block_user);
}

// Why a run that ended on its own did less than was asked, or "".
std::string shortfall(const Recording& r, uint32_t frames_run, int status) {
    const RecordOptions& o = *r.options;
    if (frames_run == 0) {
        // The usual cause: the screen at the scale the desktop allows is
        // larger than a surface may be.
        const EngineConfig& cfg = engine_config();
        const std::string desktop =
            std::to_string(o.desktop_w) + "x" + std::to_string(o.desktop_h) + " desktop";
        if (cfg.scale > 1 && screen_surface() < 0)
            return "no frame ran: the engine could not make its " +
                   std::to_string(int64_t{cfg.width} * cfg.scale) + "x" +
                   std::to_string(int64_t{cfg.height} * cfg.scale) + " screen (scale " +
                   std::to_string(cfg.scale) + ", the most a " + desktop +
                   " allows; a smaller desktop gives a smaller scale)";
        return "no frame ran (the game exited with status " + std::to_string(status) +
               " before its first frame; on a " + desktop + ")";
    }
    if (frames_run < o.frames)
        return "the game ended after frame " + std::to_string(frames_run) + " of " +
               std::to_string(o.frames) + " (status " + std::to_string(status) + ")";
    for (size_t i = 0; i < r.shots.size(); ++i)
        if (!r.shot_done[i]) return "no shot was written for frame " + std::to_string(r.shots[i]);
    if (o.all_shots && r.shots_written < o.frames)
        return "only " + std::to_string(r.shots_written) + " of " + std::to_string(o.frames) +
               " shots were written";
    return "";
}

// Ends the clips: the sound to the last frame's end (silence where the
// game played none), then the files; or drops them.
void finish_clips(Recording& r, bool drop) {
    if (!drop && r.video) {
        const uint64_t want_out =
            static_cast<uint64_t>(r.clip_frames) * (CLIP_SAMPLE_RATE / GAME_FRAME_RATE);
        std::vector<int16_t> silence(2 * 4096, 0);
        while (r.sound_out < want_out && !r.failed.load()) clip_sound(r, silence.data(), 4096);
    }
    std::string error;
    if (r.video) {
        if (drop || r.failed.load())
            video_pipe_discard(r.video);
        else if (!video_pipe_close(r.video, &error))
            fail(r, error);
        r.video = nullptr;
    }
    if (r.gif) {
        if (drop || r.failed.load())
            gif_discard(r.gif);
        else if (!gif_close(r.gif, &error))
            fail(r, error);
        r.gif = nullptr;
    }
}

}  // namespace

void record_frame_keys(const std::vector<KeyEvent>& events, size_t* next, uint32_t frame) {
    while (*next < events.size() && events[*next].frame <= frame) {
        const KeyEvent& e = events[(*next)++];
        switch (e.kind) {
            case KeyEvent::KEY_DOWN:
                hl_set_key(e.key, true);
                break;
            case KeyEvent::KEY_UP_EVENT:
                hl_set_key(e.key, false);
                break;
            case KeyEvent::FOCUS_LOST:
                hl_set_focus(false);
                break;
            case KeyEvent::FOCUS_GAINED:
                hl_set_focus(true);
                break;
        }
    }
}

void record_request_stop(int signal_number) { stop_signal.store(signal_number); }

int record_run(const RecordOptions& options, std::string* error) {
    Recording r;
    r.options = &options;
    const uint64_t kept_frames = uint64_t{options.clip_seconds} * GAME_FRAME_RATE;
    if (options.clip_seconds && kept_frames < options.frames)
        r.clip_first = static_cast<uint32_t>(options.frames - kept_frames + 1);
    r.shots = options.shots;
    std::sort(r.shots.begin(), r.shots.end());
    r.shots.erase(std::unique(r.shots.begin(), r.shots.end()), r.shots.end());
    r.shots.erase(std::upper_bound(r.shots.begin(), r.shots.end(), options.frames), r.shots.end());
    r.shot_done.assign(r.shots.size(), 0);

    if (!output_make_dir(options.out_dir, error)) return 1;
    // No shot may take the place of the keys script or of the sound, even
    // through a link (the names were checked already).
    if (!options.keys_path.empty()) output_protect(options.keys_path, "it is the run's keys file");
    if (!options.wav_path.empty()) {
        // Device time moves SAMPLE_RATE / 60 sample frames a frame; no more
        // than that is played, whole blocks at a time.
        const uint64_t most =
            static_cast<uint64_t>(options.frames) * (SAMPLE_RATE_HZ / GAME_FRAME_RATE) +
            AUDIO_BLOCK_FRAMES;
        if (!wav_open(&r.wav, options.wav_path, SAMPLE_RATE_HZ, most, error)) return 1;
        r.wav_open = true;
        if (!r.wav.out.in_place) output_protect(options.wav_path, "it is the run's sound file");
    }

    hl_reset();
    hl_set_refresh_rate(options.refresh);
    hl_set_desktop(options.desktop_w, options.desktop_h);
    hl_set_timestamp(options.seed);
    hl_set_frame_begin_hook(on_frame_begin, &r);
    hl_set_frame_end_hook(on_frame_end, &r);
    // No paint keeps its picture unless on_frame_end says it will be read,
    // and the presentation's call log, which only tests read, is not made.
    hl_keep_pictures(false);
    hl_log_present_calls(false);
    if ((options.window || clips(options)) && display_synchronised(options))
        hl_set_paint_hook(on_present, &r);
    // The resampler's kernel table is built only for a video: its sound is
    // the one output that reads it.
    std::optional<Resampler> resampler;
    if (!options.video_path.empty())
        r.resampler = &resampler.emplace(SAMPLE_RATE_HZ, CLIP_SAMPLE_RATE);
    if (r.wav_open || !options.video_path.empty()) hl_audio_set_sink(on_audio, &r);

    // The shots' writer, for a run that takes any.
    std::optional<ShotQueue> queue;
    if (options.all_shots || !r.shots.empty()) {
        queue.emplace(encode_queued, write_queued, &r);
        r.queue = &*queue;
    }
    const int status = game_main();
    // Every shot handed over is written (or dropped after a failure) before
    // the run's outcome is decided.
    if (queue) queue->finish();
    r.queue = nullptr;
    const uint32_t frames_run = std::min(hl_frames_run(), options.frames);

    hl_set_frame_begin_hook(nullptr, nullptr);
    hl_set_frame_end_hook(nullptr, nullptr);
    hl_set_paint_hook(nullptr, nullptr);
    hl_keep_pictures(true);
    hl_log_present_calls(true);
    hl_audio_set_sink(nullptr, nullptr);
    // The sound is kept when the run did what was asked, or as much of it
    // as it could before a stop signal; a failed run leaves none.
    const int sig = stop_signal.load();
    const std::string why = r.failed.load() || sig ? "" : shortfall(r, frames_run, status);
    if (r.wav_open) {
        std::string wav_error;
        if (r.failed.load() || !why.empty())
            wav_discard(&r.wav);
        else if (!wav_close(&r.wav, &wav_error))
            fail(r, wav_error);
    }
    finish_clips(r, r.failed.load() || !why.empty() || sig);
    if (r.failed.load()) {
        *error = r.failure;
        return 1;
    }
    if (sig) {
        *error = "stopped by signal " + std::to_string(sig) + " after frame " +
                 std::to_string(std::min(frames_run, options.frames)) +
                 "; every file written is complete";
        return 128 + sig;
    }
    if (!why.empty()) {
        *error = why;
        return 1;
    }
    return status;
}
