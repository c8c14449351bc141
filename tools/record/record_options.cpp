#include "tools/record/record_options.h"

#include "tools/io/input_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/api.h"

namespace {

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

int32_t key_code(const std::string& name) {
    static const struct {
        const char* name;
        int32_t code;
    } named[] = {{"space", VK_SPACE}, {"left", VK_LEFT}, {"up", VK_UP}, {"right", VK_RIGHT}, {"down", VK_DOWN}};
    for (const auto& k : named)
        if (name == k.name) return k.code;
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        uint64_t v = 0;
        if (parse_number(name.c_str(), &v) && v <= 255) return static_cast<int32_t>(v);
    }
    return -1;
}

}  // namespace

bool record_parse_keys(const std::string& text, std::vector<KeyEvent>* events, std::string* error) {
    std::stringstream lines(text);
    std::string line;
    uint64_t number = 0;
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
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            o->help = true;
            return true;
        }
    static const char* const with_value[] = {"--frames", "--seed",  "--keys", "--refresh",
                                             "--desktop", "--shots", "--out",  "--wav"};
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool flag = option == "--window";
        bool takes_value = false;
        for (const char* name : with_value) takes_value = takes_value || option == name;
        if (!flag && !takes_value) {
            *error = "unknown option " + input_shown(option);
            return false;
        }
        if (std::find(given.begin(), given.end(), option) != given.end()) {
            *error = option + " given twice";
            return false;
        }
        given.push_back(option);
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
        } else if (option == "--seed") {
            good = parse_number(value, &o->seed);
        } else if (option == "--keys") {
            std::string text, why;
            if (!input_read(value, RECORD_MAX_KEYS_BYTES, &text, &why)) {
                *error = "cannot read keys file " + input_shown(value) + ": " + why;
                return false;
            }
            if (!record_parse_keys(text, &o->events, error)) {
                *error = input_shown(value) + ": " + *error;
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
        }
        if (!good) {
            *error = "bad value for " + option + ": " + input_shown(value);
            return false;
        }
        if (!flag) ++i;
    }
    if (std::find(given.begin(), given.end(), "--frames") == given.end()) {
        *error = "missing --frames N";
        return false;
    }
    for (uint32_t f : o->shots)
        if (f > o->frames) {
            *error = "bad value for --shots: frame " + std::to_string(f) + " is after the last (--frames " +
                     std::to_string(o->frames) + ")";
            return false;
        }
    return true;
}
