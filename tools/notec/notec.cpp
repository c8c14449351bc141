// notec: compiles a note-data source (.qnt) into a track or effect resource.
//   notec IN.qnt OUT
// The notation is described in assets/music/README.md. Errors are reported
// as FILE:LINE: message, and the exit status is 1; nothing is written then.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int CHANNELS = 16;
constexpr int HEADER_BYTES = 97;
constexpr long MAX_RECORDS = 65535;   // a channel's count is a u16
constexpr int MAX_REPEAT_DEPTH = 8;

struct Record {
    uint16_t freq;
    uint8_t duration;
};

struct Channel {
    bool declared = false;
    int line = 0;
    uint8_t waveform = 0, gain = 100, pan = 50, send = 0;
    std::vector<Record> notes;
    long tail = 0;  // extra zero records stored after the terminator
};

struct Source {
    std::string path;
    int line = 0;
    bool failed = false;
    int unit = -1;
    Channel channels[CHANNELS];
    int current = -1;
    int default_length = 0;
    // Open repeats: where each one's notes begin in the current channel.
    std::vector<size_t> repeat_starts;
};

void error(Source& src, const char* fmt, const std::string& arg = std::string()) {
    std::fprintf(stderr, "%s:%d: ", src.path.c_str(), src.line);
    std::fprintf(stderr, fmt, arg.c_str());
    std::fputc('\n', stderr);
    src.failed = true;
}

bool parse_int(const std::string& s, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-'))
        return false;
    *out = v;
    return true;
}

// Waveforms by name or number 0..7.
bool parse_waveform(const std::string& s, uint8_t* out) {
    static const char* const names[8][3] = {
        {"square", "square50", "pulse50"}, {"square25", "pulse25", "quarter"},
        {"square12", "pulse12", "eighth"}, {"noise", "noise", "noise"},
        {"saw", "sawtooth", "saw"},        {"triangle", "tri", "triangle"},
        {"stepped", "steptri", "stepped"}, {"sine", "sin", "sine"},
    };
    for (int w = 0; w < 8; ++w)
        for (const char* n : names[w])
            if (s == n) {
                *out = static_cast<uint8_t>(w);
                return true;
            }
    long v;
    if (parse_int(s, &v) && v >= 0 && v <= 7) {
        *out = static_cast<uint8_t>(v);
        return true;
    }
    return false;
}

// A note name: letter A..G, optional # or b, octave (A4 = 440 Hz, equal
// temperament, rounded to whole hertz).
bool note_frequency(const std::string& s, long* hz) {
    static const int semitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return false;
    int semi = semitone[s[0] - 'A'];
    size_t i = 1;
    if (s[i] == '#') {
        ++semi;
        ++i;
    } else if (s[i] == 'b') {
        --semi;
        ++i;
    }
    long octave;
    if (!parse_int(s.substr(i), &octave) || octave < 0 || octave > 10) return false;
    const int midi = static_cast<int>(12 * (octave + 1)) + semi;
    *hz = std::lround(440.0 * std::pow(2.0, (midi - 69) / 12.0));
    return true;
}

bool header_value(Source& src, const std::string& what, const std::string& text, long lo,
                  long hi, uint8_t* out) {
    long v;
    if (!parse_int(text, &v)) {
        error(src, "%s needs a number", what);
        return false;
    }
    if (v < lo || v > hi) {
        error(src, "%s",
              "header value out of range: " + what + " " + std::to_string(v) + " (allowed " +
                  std::to_string(lo) + "-" + std::to_string(hi) + ")");
        return false;
    }
    *out = static_cast<uint8_t>(v);
    return true;
}

// Whether a channel still has room for `more` records: its notes, the
// terminator and the stored tail together make the u16 count.
bool has_room(const Channel& c, long more) {
    return static_cast<long>(c.notes.size()) + more + 1 + c.tail <= MAX_RECORDS;
}

void add_record(Source& src, long hz, long duration) {
    Channel& c = src.channels[src.current];
    if (duration < 1 || duration > 255) {
        error(src, "duration %s out of range (1-255)", std::to_string(duration));
        return;
    }
    if (!has_room(c, 1)) {
        error(src, "too many records in channel %s", std::to_string(src.current));
        return;
    }
    c.notes.push_back({static_cast<uint16_t>(hz), static_cast<uint8_t>(duration)});
}

// One note token: PITCH[:DURATION], PITCH a note name, NNNhz or r / rest.
void note_token(Source& src, const std::string& tok) {
    std::string pitch = tok, dur_text;
    const size_t colon = tok.find(':');
    if (colon != std::string::npos) {
        pitch = tok.substr(0, colon);
        dur_text = tok.substr(colon + 1);
    }
    long duration = src.default_length;
    if (colon != std::string::npos) {
        if (!parse_int(dur_text, &duration)) {
            error(src, "bad duration in '%s'", tok);
            return;
        }
    } else if (duration == 0) {
        error(src, "'%s' has no duration and no 'len' is set", tok);
        return;
    }
    long hz;
    if (pitch == "r" || pitch == "rest" || pitch == "-") {
        hz = 0;
    } else if (pitch.size() > 2 && pitch.compare(pitch.size() - 2, 2, "hz") == 0) {
        if (!parse_int(pitch.substr(0, pitch.size() - 2), &hz)) {
            error(src, "bad frequency '%s'", pitch);
            return;
        }
        if (hz < 1 || hz > 65535) {
            error(src, "frequency %s out of range (1-65535 Hz)", std::to_string(hz));
            return;
        }
    } else if (!note_frequency(pitch, &hz)) {
        error(src, "unknown note '%s'", pitch);
        return;
    } else if (hz < 1 || hz > 65535) {
        error(src, "frequency of '%s' out of range (1-65535 Hz)", pitch);
        return;
    }
    add_record(src, hz, duration);
}

// channel K WAVEFORM [gain G] [pan P] [send S]
void channel_line(Source& src, const std::vector<std::string>& words) {
    long k;
    if (words.size() < 3 || !parse_int(words[1], &k)) {
        error(src, "expected: channel NUMBER WAVEFORM [gain G] [pan P] [send S]");
        return;
    }
    if (k < 0 || k >= CHANNELS) {
        error(src, "header value out of range: channel %s (0-15)", std::to_string(k));
        return;
    }
    if (!src.repeat_starts.empty()) error(src, "repeat not closed before '%s'", words[0]);
    src.repeat_starts.clear();
    Channel& c = src.channels[k];
    if (c.declared) {
        error(src, "channel %s already defined", std::to_string(k));
        return;
    }
    c.declared = true;
    c.line = src.line;
    src.current = static_cast<int>(k);
    src.default_length = 0;
    if (!parse_waveform(words[2], &c.waveform)) {
        error(src, "header value out of range: unknown waveform '%s' (0-7 or a name)", words[2]);
        return;
    }
    for (size_t i = 3; i < words.size(); i += 2) {
        if (i + 1 >= words.size()) {
            error(src, "'%s' needs a value", words[i]);
            return;
        }
        if (words[i] == "gain") {
            if (!header_value(src, "gain", words[i + 1], 0, 100, &c.gain)) return;
        } else if (words[i] == "pan") {
            if (!header_value(src, "pan", words[i + 1], 0, 100, &c.pan)) return;
        } else if (words[i] == "send") {
            if (!header_value(src, "send", words[i + 1], 0, 100, &c.send)) return;
        } else {
            error(src, "unknown channel setting '%s'", words[i]);
            return;
        }
    }
}

void repeat_close(Source& src, const std::string& tok) {
    long times;
    const std::string n = tok.substr(1, 1) == "x" ? tok.substr(2) : tok.substr(1);
    if (!parse_int(n, &times) || times < 1) {
        error(src, "bad repeat count in '%s' (write ]xN, N >= 1)", tok);
        return;
    }
    if (src.repeat_starts.empty()) {
        error(src, "'%s' without a matching '['", tok);
        return;
    }
    Channel& c = src.channels[src.current];
    const size_t start = src.repeat_starts.back();
    src.repeat_starts.pop_back();
    const size_t len = c.notes.size() - start;
    if (!has_room(c, static_cast<long>(len) * (times - 1))) {
        error(src, "too many records in channel %s", std::to_string(src.current));
        return;
    }
    for (long t = 1; t < times; ++t)
        for (size_t i = 0; i < len; ++i) c.notes.push_back(c.notes[start + i]);
}

void stream_token(Source& src, const std::vector<std::string>& words, size_t* i) {
    const std::string& tok = words[*i];
    if (src.current < 0) {
        error(src, "'%s' before any 'channel' line", tok);
        return;
    }
    Channel& c = src.channels[src.current];
    if (tok == "len" || tok == "tail") {
        long v;
        if (*i + 1 >= words.size() || !parse_int(words[*i + 1], &v)) {
            error(src, "'%s' needs a number", tok);
            return;
        }
        ++*i;
        if (tok == "len") {
            if (v < 1 || v > 255) {
                error(src, "duration %s out of range (1-255)", std::to_string(v));
                return;
            }
            src.default_length = static_cast<int>(v);
        } else {
            if (v < 0 || !has_room(c, v)) {
                error(src, "too many records in channel %s", std::to_string(src.current));
                return;
            }
            c.tail += v;
        }
    } else if (tok == "[") {
        if (src.repeat_starts.size() >= MAX_REPEAT_DEPTH) {
            error(src, "repeats nested too deeply");
            return;
        }
        src.repeat_starts.push_back(c.notes.size());
    } else if (tok[0] == ']') {
        repeat_close(src, tok);
    } else {
        note_token(src, tok);
    }
}

// Words of a line, without its comment: '#' or ';' starts a comment at the
// start of a line or after white space (so F#3 is a note).
std::vector<std::string> split_line(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : line) {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else if ((ch == '#' || ch == ';') && word.empty()) {
            break;
        } else {
            word += ch;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

void parse_line(Source& src, const std::string& line) {
    const std::vector<std::string> words = split_line(line);
    if (words.empty()) return;
    if (words[0] == "unit") {
        if (words.size() != 2) {
            error(src, "expected: unit MILLISECONDS");
            return;
        }
        if (src.unit >= 0) {
            error(src, "time unit given twice");
            return;
        }
        uint8_t v;
        if (header_value(src, "unit", words[1], 1, 255, &v)) src.unit = v;
        return;
    }
    if (words[0] == "channel") {
        channel_line(src, words);
        return;
    }
    for (size_t i = 0; i < words.size(); ++i) stream_token(src, words, &i);
}

void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

std::vector<uint8_t> assemble(const Source& src) {
    std::vector<uint8_t> out(HEADER_BYTES, 0);
    out[0] = static_cast<uint8_t>(src.unit);
    for (int k = 0; k < CHANNELS; ++k) {
        const Channel& c = src.channels[k];
        if (!c.declared) continue;
        out[1 + k] = c.send;
        out[17 + k] = c.waveform;
        out[33 + k] = c.gain;
        out[49 + k] = c.pan;
        put16(out, 65 + 2 * k, static_cast<uint32_t>(c.notes.size() + 1 + c.tail));
    }
    for (int k = 0; k < CHANNELS; ++k) {
        const Channel& c = src.channels[k];
        if (!c.declared) continue;
        for (const Record& r : c.notes) {
            out.push_back(static_cast<uint8_t>(r.freq & 0xFF));
            out.push_back(static_cast<uint8_t>(r.freq >> 8));
            out.push_back(r.duration);
        }
        for (long t = 0; t < 1 + c.tail; ++t)
            for (int b = 0; b < 3; ++b) out.push_back(0);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: notec IN.qnt OUT\n");
        return 2;
    }
    Source src;
    src.path = argv[1];
    std::ifstream in(src.path);
    if (!in) {
        std::fprintf(stderr, "notec: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
        ++src.line;
        parse_line(src, line);
    }
    if (!src.repeat_starts.empty()) error(src, "repeat not closed at end of file");
    if (src.unit < 0 && !src.failed) {
        src.line = 1;
        error(src, "no 'unit' line (the time unit in milliseconds)");
    }
    if (src.failed) return 1;

    const std::vector<uint8_t> bytes = assemble(src);
    std::ofstream out(argv[2], std::ios::binary);
    if (!out.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "notec: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
