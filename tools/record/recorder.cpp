#include "tools/record/recorder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/engine_state.h"
#include "engine/gfx/surface.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "tools/io/media_out.h"

namespace {

constexpr uint32_t SAMPLE_RATE_HZ = 192000;

// A whole decimal number (or 0x hex), no sign, no trailing text. Leading
// zeros are decimal, so a frame written as in the shot names (000180) means
// frame 180, not an octal number.
bool parse_number(const char* text, uint64_t* value) {
    if (!text || !*text || *text == '-' || *text == '+' || *text == ' ') return false;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    if (!std::isxdigit(static_cast<unsigned char>(*digits))) return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(digits, &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0') return false;
    *value = v;
    return true;
}

bool parse_u32(const char* text, uint32_t* value) {
    uint64_t v = 0;
    if (!parse_number(text, &v) || v > 0xFFFFFFFFu) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

bool parse_size(const char* text, int32_t* w, int32_t* h) {
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    const std::string left(text, x);
    uint32_t a = 0, b = 0;
    if (!parse_u32(left.c_str(), &a) || !parse_u32(x + 1, &b)) return false;
    if (a < 1 || b < 1 || a > 100000 || b > 100000) return false;
    *w = static_cast<int32_t>(a);
    *h = static_cast<int32_t>(b);
    return true;
}

bool parse_shots(const char* text, RecordOptions* o) {
    if (std::strcmp(text, "all") == 0) {
        o->all_shots = true;
        return true;
    }
    std::stringstream list(text);
    std::string item;
    int count = 0;
    while (std::getline(list, item, ',')) {
        uint32_t f = 0;
        if (!parse_u32(item.c_str(), &f) || f < 1) return false;
        o->shots.push_back(f);
        ++count;
    }
    return count > 0 && text[std::strlen(text) - 1] != ',';
}

bool read_file(const char* path, std::string* text) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text->append(buffer, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

int32_t key_code(const std::string& name) {
    static const struct {
        const char* name;
        int32_t code;
    } named[] = {{"space", 0x20}, {"left", 0x25}, {"up", 0x26}, {"right", 0x27}, {"down", 0x28}};
    for (const auto& k : named)
        if (name == k.name) return k.code;
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        uint64_t v = 0;
        if (parse_number(name.c_str(), &v) && v <= 255) return static_cast<int32_t>(v);
    }
    return -1;
}

// What the hooks share during a run.
struct Recording {
    const RecordOptions* options = nullptr;
    std::vector<char> shot_wanted;  // by frame number, 1..frames
    size_t next_event = 0;
    WavOut wav;
    std::atomic<bool> write_failed{false};
    std::string failed_path;
    std::vector<uint32_t> picture;  // reused for every screenshot
};

bool wanted(const Recording& r, uint32_t frame) {
    return frame >= 1 && frame < r.shot_wanted.size() && r.shot_wanted[frame];
}

std::string shot_path(const Recording& r, uint32_t frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%06u.png", frame);
    return r.options->out_dir + name;
}

void save_shot(Recording& r, uint32_t frame, const uint32_t* pixels, int32_t w, int32_t h) {
    const std::string path = shot_path(r, frame);
    if (!png_write(path.c_str(), pixels, w, h) && !r.write_failed.exchange(true))
        r.failed_path = path;
}

void on_frame_begin(uint32_t frame, void* user) {
    Recording& r = *static_cast<Recording*>(user);
    const auto& events = r.options->events;
    while (r.next_event < events.size() && events[r.next_event].frame <= frame) {
        const KeyEvent& e = events[r.next_event++];
        switch (e.kind) {
        case KeyEvent::KEY_DOWN: hl_set_key(e.key, true); break;
        case KeyEvent::KEY_UP_EVENT: hl_set_key(e.key, false); break;
        case KeyEvent::FOCUS_LOST: hl_set_focus(false); break;
        case KeyEvent::FOCUS_GAINED: hl_set_focus(true); break;
        }
    }
}

// The screen as the window shows it before enlargement: the top-left
// width x height of the bottom-up screen surface, turned upright.
void take_screen(Recording& r, uint32_t frame) {
    const EngineConfig& config = engine_config();
    const SurfaceId screen = screen_surface();
    const uint32_t* pixels = surface_pixels(screen);
    int32_t sw = 0, sh = 0;
    surface_size(screen, &sw, &sh);
    const int32_t w = config.width, h = config.height;
    if (!pixels || sw < w || sh < h) return;
    r.picture.resize(static_cast<size_t>(w) * h);
    hl_compose_window(pixels, sw, sh, w, h, 1, 0.0f, r.picture.data());
    save_shot(r, frame, r.picture.data(), w, h);
}

// Threaded mode: the window image composed from the screen surface exactly
// as the presentation would make it.
void take_window(Recording& r, uint32_t frame) {
    const EngineConfig& config = engine_config();
    const SurfaceId screen = screen_surface();
    const uint32_t* pixels = surface_pixels(screen);
    int32_t sw = 0, sh = 0;
    surface_size(screen, &sw, &sh);
    const int32_t scale = config.scale;
    if (!pixels || scale < 1) return;
    const int32_t w = config.width * scale, h = config.height * scale;
    r.picture.resize(static_cast<size_t>(w) * h);
    hl_compose_window(pixels, sw, sh, config.width, config.height, scale,
                      config.scanline_strength, r.picture.data());
    save_shot(r, frame, r.picture.data(), w, h);
}

bool display_synchronised(const RecordOptions& o) { return o.refresh == 60; }

void on_frame_end(uint32_t frame, void* user) {
    Recording& r = *static_cast<Recording*>(user);
    if (wanted(r, frame)) {
        if (!r.options->window)
            take_screen(r, frame);
        else if (!display_synchronised(*r.options))
            take_window(r, frame);
    }
    if (frame == r.options->frames) hl_request_close();
}

void on_present(uint32_t last_frame, const uint32_t* pixels, int32_t w, int32_t h, void* user) {
    Recording& r = *static_cast<Recording*>(user);
    if (wanted(r, last_frame)) {
        save_shot(r, last_frame, pixels, w, h);
        r.shot_wanted[last_frame] = 0;  // one image per frame: the present that follows it
    }
}

void on_audio(const int16_t* frames, uint32_t frame_count, void* user) {
    wav_append(&static_cast<Recording*>(user)->wav, frames, frame_count);
}

}  // namespace

bool record_parse_keys(const std::string& text, std::vector<KeyEvent>* events, std::string* error) {
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    std::vector<KeyEvent> parsed;
    while (std::getline(lines, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::stringstream words(line);
        std::string frame_word, what, action, extra;
        if (!(words >> frame_word)) continue;  // blank
        uint32_t frame = 0;
        const bool ok = (words >> what) && (words >> action) && !(words >> extra) &&
                        parse_u32(frame_word.c_str(), &frame) && frame >= 1;
        bool known = false;
        if (ok && what == "focus") {
            if (action == "lost" || action == "gained") {
                parsed.push_back({frame, action == "lost" ? KeyEvent::FOCUS_LOST : KeyEvent::FOCUS_GAINED, 0});
                known = true;
            }
        } else if (ok) {
            const int32_t code = key_code(what);
            if (code >= 0 && (action == "down" || action == "up" || action == "tap")) {
                if (action == "up") {
                    parsed.push_back({frame, KeyEvent::KEY_UP_EVENT, code});
                } else {
                    parsed.push_back({frame, KeyEvent::KEY_DOWN, code});
                    if (action == "tap" && frame < 0xFFFFFFFFu)
                        parsed.push_back({frame + 1, KeyEvent::KEY_UP_EVENT, code});
                }
                known = true;
            }
        }
        if (!known) {
            *error = "keys line " + std::to_string(number) + ": expected 'FRAME KEY down|up|tap' or "
                     "'FRAME focus lost|gained'";
            return false;
        }
    }
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    *events = std::move(parsed);
    return true;
}

bool record_parse(int argc, const char* const* argv, RecordOptions* o, std::string* error) {
    bool have_frames = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        static const char* const with_value[] = {"--frames", "--seed",  "--keys", "--refresh",
                                                 "--desktop", "--shots", "--out",  "--wav"};
        const bool flag = option == "--window";
        bool takes_value = false;
        for (const char* name : with_value) takes_value = takes_value || option == name;
        if (!flag && !takes_value) {
            *error = "unknown option " + option;
            return false;
        }
        const char* value = nullptr;
        if (takes_value) {
            if (i + 1 >= argc) {
                *error = "missing value for " + option;
                return false;
            }
            value = argv[i + 1];
        }
        bool good = true;
        if (option == "--window") {
            o->window = true;
        } else if (option == "--frames") {
            good = parse_u32(value, &o->frames) && o->frames >= 1;
            have_frames = good;
        } else if (option == "--seed") {
            good = parse_number(value, &o->seed);
        } else if (option == "--keys") {
            std::string text;
            if (!read_file(value, &text)) {
                *error = std::string("cannot read keys file ") + value;
                return false;
            }
            if (!record_parse_keys(text, &o->events, error)) {
                *error = std::string(value) + ": " + *error;
                return false;
            }
        } else if (option == "--refresh") {
            uint32_t hz = 0;
            good = parse_u32(value, &hz) && hz <= 1000;
            o->refresh = static_cast<int32_t>(hz);
        } else if (option == "--desktop") {
            good = parse_size(value, &o->desktop_w, &o->desktop_h);
        } else if (option == "--shots") {
            good = parse_shots(value, o);
        } else if (option == "--out") {
            o->out_dir = value;
            good = !o->out_dir.empty();
        } else if (option == "--wav") {
            o->wav_path = value;
            good = !o->wav_path.empty();
        } else {
            *error = "unknown option " + option;
            return false;
        }
        if (!good) {
            *error = "bad value for " + option + ": " + value;
            return false;
        }
        if (!flag) ++i;
    }
    if (!have_frames) {
        *error = "missing --frames N";
        return false;
    }
    return true;
}

int record_run(const RecordOptions& options, std::string* error) {
    Recording r;
    r.options = &options;
    r.shot_wanted.assign(static_cast<size_t>(options.frames) + 1, options.all_shots ? 1 : 0);
    r.shot_wanted[0] = 0;
    for (uint32_t f : options.shots)
        if (f <= options.frames) r.shot_wanted[f] = 1;

    hl_reset();
    hl_set_refresh_rate(options.refresh);
    hl_set_desktop(options.desktop_w, options.desktop_h);
    hl_set_timestamp(options.seed);
    hl_set_frame_begin_hook(on_frame_begin, &r);
    hl_set_frame_end_hook(on_frame_end, &r);
    if (options.window && display_synchronised(options)) hl_set_present_hook(on_present, &r);
    if (!options.wav_path.empty()) {
        if (!wav_open(&r.wav, options.wav_path.c_str())) {
            *error = "cannot write " + options.wav_path;
            return 1;
        }
        hl_audio_set_sink(on_audio, &r);
    }

    const int status = game_main();

    hl_set_frame_begin_hook(nullptr, nullptr);
    hl_set_frame_end_hook(nullptr, nullptr);
    hl_set_present_hook(nullptr, nullptr);
    hl_audio_set_sink(nullptr, nullptr);
    if (!options.wav_path.empty() && !wav_close(&r.wav, SAMPLE_RATE_HZ)) {
        *error = "cannot write " + options.wav_path;
        return 1;
    }
    if (r.write_failed.load()) {
        *error = "cannot write " + r.failed_path;
        return 1;
    }
    return status;
}
