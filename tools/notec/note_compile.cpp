/*
 * Turns a text notation of notes into a binary resource and checks such resources. Each line is
 * cut into words and applied to one Source, which carries the current channel, its default length
 * and the open repeats from line to line, so the order of lines matters. Notes collect per channel
 * in memory; a mistake is counted and parsing goes on, so one run can report several. Only when
 * the last line is read and no new error was counted are the header and the record streams
 * assembled. The resource check shares only the layout constants with the compiler and works on
 * the finished bytes.
 */
#include "tools/notec/note_compile.h"

#include "tools/io/input_file.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int CHANNELS = 16;
constexpr size_t HEADER_BYTES = 97;
// The terminator and the tail are counted too, so a channel without a tail has room for 65534
// notes.
constexpr long MAX_RECORDS = 65535;  // a channel's count is a u16
constexpr size_t MAX_REPEAT_DEPTH = 8;

// One stored note, three bytes in the resource. A freq of 0 is a rest; a duration of 0 is kept for
// the terminator, which is why the parser accepts durations only from 1 up.
struct Record {
    uint16_t freq;
    uint8_t duration;
};

// The defaults reach the resource only for a declared channel; an undeclared one keeps zero bytes
// in the header, its gain and pan included.
struct Channel {
    bool declared = false;
    uint8_t waveform = 0, gain = 100, pan = 50, send = 0;
    std::vector<Record> notes;
    long tail = 0;  // extra zero records stored after the terminator
};

// The state of one compilation. A unit of -1 means no valid unit line yet, a current of -1 that
// notes have no channel to go to, and a default_length of 0 that no 'len' was given since the
// channel line.
struct Source {
    std::string name;
    uint64_t line = 0;
    NotecErrors* errors = nullptr;
    int unit = -1;
    Channel channels[CHANNELS];
    int current = -1;
    int default_length = 0;
    // Open repeats: where each one's notes begin in the current channel.
    std::vector<size_t> repeat_starts;
};

// Counts each error but keeps the text of the first NOTEC_MAX_MESSAGES only. Success is judged by
// the count, so an error whose text is dropped still fails the compilation.
void error(Source& src, const std::string& message) {
    NotecErrors& e = *src.errors;
    ++e.count;
    if (e.messages.size() < NOTEC_MAX_MESSAGES)
        e.messages.push_back(cli_shown(src.name) + ":" + std::to_string(src.line) + ": " +
                             cli_shown(message));
}

// A word of the source in quotes, cut short when long: a message never
// holds more of a token than a reader needs.
std::string quoted(const std::string& word) {
    // A word of 70 bytes shows its first 64 and then "(6 more bytes)".
    constexpr size_t MOST = 64;
    if (word.size() <= MOST) return "'" + word + "'";
    return "'" + word.substr(0, MOST) + "'... (" + std::to_string(word.size() - MOST) +
           " more bytes)";
}

enum class Number { OK, BAD, RANGE };

// A whole decimal number with an optional minus sign; RANGE when it does
// not fit a long (strtol's clamped value is never used).
Number parse_int(const std::string& s, long* out) {
    // The first character is tested by hand because strtol would also take leading white space and
    // a plus sign.
    if (s.empty() ||
        !(std::isdigit(static_cast<unsigned char>(s[0])) ||
          (s[0] == '-' && s.size() > 1 && std::isdigit(static_cast<unsigned char>(s[1])))))
        return Number::BAD;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // mistaken for a new one.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // Stray characters are looked for before overflow, so a huge number with a letter behind it is
    // BAD, not RANGE.
    if (*end != '\0') return Number::BAD;
    if (errno == ERANGE) return Number::RANGE;
    *out = v;
    return Number::OK;
}

// A number in lo..hi, reported as "WHAT: ..." when it is not one.
bool number_in(Source& src, const std::string& what, const std::string& text, long lo, long hi,
               long* out) {
    long v = 0;
    const Number n = parse_int(text, &v);
    if (n == Number::BAD) {
        error(src, what + " needs a number, not " + quoted(text));
        return false;
    }
    // RANGE is tested first: v is still 0 then, which could lie inside lo..hi. The caller's value
    // is written only on success.
    if (n == Number::RANGE || v < lo || v > hi) {
        error(src, what + " " + quoted(text) + " out of range (" + std::to_string(lo) + "-" +
                       std::to_string(hi) + ")");
        return false;
    }
    *out = v;
    return true;
}

// Waveforms by name or number 0..7.
bool parse_waveform(const std::string& s, uint8_t* out) {
    // Rows are in the order of the waveform numbers. A row with fewer than three names repeats one
    // to fill its place, so the loop below needs no null test.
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
    long v = 0;
    if (parse_int(s, &v) == Number::OK && v >= 0 && v <= 7) {
        *out = static_cast<uint8_t>(v);
        return true;
    }
    return false;
}

// A note name: letter A..G, optional # or b, octave 0..10 (A4 = 440 Hz,
// equal temperament, rounded to whole hertz).
bool note_frequency(const std::string& s, long* hz) {
    // Semitones above C, since octave numbers change at C: A is 9 and B is 11.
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
    // With no digits left, as in "A#", the rest is empty and parse_int refuses it.
    long octave = 0;
    if (parse_int(s.substr(i), &octave) != Number::OK || octave < 0 || octave > 10) return false;
    // A4 gives 12 * 5 + 9 = 69, the reference of the formula below. An accidental may cross the
    // octave: Cb4 is 60 - 1 = 59, the same as B3.
    const int midi = static_cast<int>(12 * (octave + 1)) + semi;
    *hz = std::lround(440.0 * std::pow(2.0, (midi - 69) / 12.0));
    return true;
}

bool header_byte(Source& src, const std::string& what, const std::string& text, long lo, long hi,
                 uint8_t* out) {
    long v = 0;
    if (!number_in(src, "header value " + what, text, lo, hi, &v)) return false;
    *out = static_cast<uint8_t>(v);
    return true;
}

// Records a channel already holds: its notes, the terminator and the tail
// (each part kept within MAX_RECORDS, so the sum cannot overflow).
long used_records(const Channel& c) { return static_cast<long>(c.notes.size()) + 1 + c.tail; }

// Whether `copies` more copies of `each` records still fit the u16 count;
// worked out by division, before anything is expanded.
bool has_room(const Channel& c, long each, long copies) {
    // Not negative, because notes and tail grow only after this test. A channel with no notes and
    // no tail has 65534 left, which takes 21844 copies of a 3-record group.
    const long room = MAX_RECORDS - used_records(c);
    // A group of 0 records, as from "tail 0", fits without a division by zero.
    return each == 0 || copies <= room / each;
}

void too_many(Source& src) {
    error(src, "too many records in channel " + std::to_string(src.current) + " (at most " +
                   std::to_string(MAX_RECORDS) + " with the terminator and the tail)");
}

// The casts lose nothing: note_token has already held hz to 0-65535 and duration to 1-255. A
// record that does not fit is reported and dropped.
void add_record(Source& src, long hz, long duration) {
    Channel& c = src.channels[src.current];
    if (!has_room(c, 1, 1)) {
        too_many(src);
        return;
    }
    c.notes.push_back({static_cast<uint16_t>(hz), static_cast<uint8_t>(duration)});
}

// One note token: PITCH[:DURATION], PITCH a note name, NNNhz or r / rest / -.
void note_token(Source& src, const std::string& tok) {
    std::string pitch = tok;
    // The channel's 'len' serves unless the token has its own duration; "A4:8" uses 8 for that
    // note alone and leaves 'len' as it was.
    long duration = src.default_length;
    const size_t colon = tok.find(':');
    if (colon != std::string::npos) {
        pitch = tok.substr(0, colon);
        if (!number_in(src, "duration in " + quoted(tok), tok.substr(colon + 1), 1, 255, &duration))
            return;
    } else if (duration == 0) {
        error(src, quoted(tok) + " has no duration and no 'len' is set");
        return;
    }
    long hz = 0;
    if (pitch == "r" || pitch == "rest" || pitch == "-") {
        hz = 0;
    } else if (pitch.size() > 2 && pitch.compare(pitch.size() - 2, 2, "hz") == 0) {
        if (!number_in(src, "frequency in " + quoted(tok), pitch.substr(0, pitch.size() - 2), 1,
                       65535, &hz))
            return;
    } else if (!note_frequency(pitch, &hz)) {
        error(src, "unknown note " + quoted(pitch));
        return;
    } else if (hz < 1 || hz > 65535) {
        error(src, "frequency of " + quoted(pitch) + " out of range (1-65535 Hz)");
        return;
    }
    add_record(src, hz, duration);
}

// channel K WAVEFORM [gain G] [pan P] [send S]
void channel_line(Source& src, const std::vector<std::string>& words) {
    if (!src.repeat_starts.empty()) error(src, "repeat not closed before 'channel'");
    // The saved starts are indexes into the previous channel's notes and mean nothing in the next
    // one.
    src.repeat_starts.clear();
    src.current = -1;  // notes after a bad channel line belong to no channel
    if (words.size() < 3) {
        error(src, "expected: channel NUMBER WAVEFORM [gain G] [pan P] [send S]");
        return;
    }
    long k = 0;
    if (!number_in(src, "header value channel", words[1], 0, CHANNELS - 1, &k)) return;
    Channel& c = src.channels[k];
    // A repeated number leaves current at -1, so the notes below the second line are refused
    // instead of being added to the first definition.
    if (c.declared) {
        error(src, "channel " + std::to_string(k) + " already defined");
        return;
    }
    // Set before the waveform and settings are read: if one of them is bad, the notes that follow
    // still have a channel and are checked without a further error for each.
    c.declared = true;
    src.current = static_cast<int>(k);
    src.default_length = 0;
    if (!parse_waveform(words[2], &c.waveform)) {
        error(src, "header value out of range: unknown waveform " + quoted(words[2]) +
                       " (0-7 or a name)");
        return;
    }
    // Settings come in pairs after the three fixed words. One given twice keeps its last value.
    for (size_t i = 3; i < words.size(); i += 2) {
        if (i + 1 >= words.size()) {
            error(src, quoted(words[i]) + " needs a value");
            return;
        }
        if (words[i] == "gain") {
            if (!header_byte(src, "gain", words[i + 1], 0, 100, &c.gain)) return;
        } else if (words[i] == "pan") {
            if (!header_byte(src, "pan", words[i + 1], 0, 100, &c.pan)) return;
        } else if (words[i] == "send") {
            if (!header_byte(src, "send", words[i + 1], 0, 100, &c.send)) return;
        } else {
            error(src, "unknown channel setting " + quoted(words[i]));
            return;
        }
    }
}

// ]xN or ]N closes the innermost repeat: its notes are played N times.
void repeat_close(Source& src, const std::string& tok) {
    const std::string n = tok.compare(0, 2, "]x") == 0 ? tok.substr(2) : tok.substr(1);
    long times = 0;
    // The count is read before the match is looked for, so a token wrong in both ways gets both
    // errors.
    const bool good = number_in(src, "repeat count in " + quoted(tok), n, 1, MAX_RECORDS, &times);
    if (src.repeat_starts.empty()) {
        error(src, quoted(tok) + " without a matching '['");
        return;
    }
    const size_t start = src.repeat_starts.back();
    // Popped even when the count is bad; otherwise the group would be reported again as not
    // closed.
    src.repeat_starts.pop_back();
    if (!good) return;
    Channel& c = src.channels[src.current];
    const long len = static_cast<long>(c.notes.size() - start);
    if (len == 0) {
        error(src, "empty repeat group " + quoted("[ " + tok));
        return;
    }
    // The group is already in the channel once, so only times - 1 copies need room. Testing before
    // the loop also bounds the work a large count can cause.
    if (!has_room(c, len, times - 1)) {
        too_many(src);
        return;
    }
    // "[ A4 B4 ]x3" has len 2 and appends two copies, 6 records in all. Notes are reached by index
    // because push_back may move the storage. An outer repeat's start stays valid, as copies are
    // only appended.
    for (long t = 1; t < times; ++t)
        for (long i = 0; i < len; ++i) c.notes.push_back(c.notes[start + static_cast<size_t>(i)]);
}

// The words of a line one at a time, without its comment: '#' or ';'
// starts a comment at the start of a line or after white space (so F#3 is
// a note). A line is never split into all its words at once: a long one
// costs no more than itself.
struct Words {
    const std::string& line;
    size_t at = 0;
    bool next(std::string* word) {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        if (at >= line.size() || line[at] == '#' || line[at] == ';') {
            // Moves to the end so that a later call also finds nothing and does not read into the
            // comment.
            at = line.size();
            return false;
        }
        const size_t start = at;
        while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        word->assign(line, start, at - start);
        return true;
    }
};

// Handles one word of a channel's stream. 'len' and 'tail' take their number from rest, which
// moves the caller's position past it; the number must therefore stand on the same line.
void stream_token(Source& src, const std::string& tok, Words* rest) {
    // Must come before the channel lookup below, which would index the array with -1.
    if (src.current < 0) {
        error(src, quoted(tok) + " before any 'channel' line");
        return;
    }
    Channel& c = src.channels[src.current];
    if (tok == "len" || tok == "tail") {
        std::string value;
        if (!rest->next(&value)) {
            error(src, quoted(tok) + " needs a number");
            return;
        }
        long v = 0;
        if (tok == "len") {
            if (number_in(src, "duration", value, 1, 255, &v))
                src.default_length = static_cast<int>(v);
        } else if (number_in(src, "tail", value, 0, MAX_RECORDS, &v)) {
            if (!has_room(c, v, 1)) {
                too_many(src);
                return;
            }
            // Several 'tail' words add up. The sum counts against the room at once, so it makes no
            // difference whether the notes come before or after.
            c.tail += v;
        }
    } else if (tok == "[") {
        if (src.repeat_starts.size() >= MAX_REPEAT_DEPTH) {
            error(src,
                  "repeats nested too deeply (at most " + std::to_string(MAX_REPEAT_DEPTH) + ")");
            return;
        }
        // Saves an index, not a copy: the notes of the group go straight into the channel and
        // repeat_close measures them from here.
        src.repeat_starts.push_back(c.notes.size());
    } else if (tok[0] == ']') {
        repeat_close(src, tok);
    } else {
        note_token(src, tok);
    }
}

// More words than a channel line could mean (channel K WAVEFORM and its
// settings, each once or again) are not kept.
constexpr size_t CHANNEL_WORDS = 64;

void parse_line(Source& src, const std::string& line) {
    // parse_int hands its text to strtol as a C string, which ends at a NUL, so the bytes behind
    // it would go unnoticed.
    if (line.find('\0') != std::string::npos) {
        error(src, "a NUL byte");
        return;
    }
    Words words{line};
    std::string first;
    if (!words.next(&first)) return;
    // These words count only at the start of a line; further along they are read as notes and
    // refused.
    if (first == "unit" || first == "channel") {
        std::vector<std::string> all{first};
        std::string word;
        while (all.size() <= CHANNEL_WORDS && words.next(&word)) all.push_back(word);
        // The loop takes one word beyond the limit, which is how an overlong line is told from a
        // full one.
        if (all.size() > CHANNEL_WORDS) {
            error(src, "more than " + std::to_string(CHANNEL_WORDS) + " words on a '" + first +
                           "' line");
            if (first == "channel") src.current = -1;
            return;
        }
        if (first == "channel") {
            channel_line(src, all);
            return;
        }
        if (all.size() != 2) {
            error(src, "expected: unit MILLISECONDS");
            return;
        }
        // A refused value leaves unit at -1, so a later correct line is not called a second one.
        if (src.unit >= 0) {
            error(src, "time unit given twice");
            return;
        }
        uint8_t v = 0;
        if (header_byte(src, "unit", all[1], 1, 255, &v)) src.unit = v;
        return;
    }
    std::string tok = first;
    // The first word was already taken above, hence the test at the end. A call may itself use up
    // the next word, as for "len 4".
    do stream_token(src, tok, &words);
    while (words.next(&tok));
}

// Low byte first: 300 is stored as 2C 01. The two bytes must already exist in out.
void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Writes the unit, four tables of 16 bytes (send, waveform, gain, pan) from offsets 1, 17, 33 and
// 49, then 16 counts of two bytes from 65, which end at 97. Channel 1's count is thus at 67. The
// caller must have made sure that a unit was given.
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
        put16(out, 65 + 2 * k, static_cast<uint32_t>(used_records(c)));
    }
    // Streams follow in channel order with no stored offsets: a reader finds one by adding up the
    // counts before it, so this order must match the count table. An undeclared channel has count
    // 0 and no terminator.
    for (int k = 0; k < CHANNELS; ++k) {
        const Channel& c = src.channels[k];
        if (!c.declared) continue;
        for (const Record& r : c.notes) {
            out.push_back(static_cast<uint8_t>(r.freq & 0xFF));
            out.push_back(static_cast<uint8_t>(r.freq >> 8));
            out.push_back(r.duration);
        }
        // The terminator and the tail are zero records alike; a tail of 2 gives 9 zero bytes. This
        // must agree with used_records, which made the count.
        out.insert(out.end(), 3 * static_cast<size_t>(1 + c.tail), 0);
    }
    return out;
}

}  // namespace

namespace {

// What is left once every line was read: a repeat left open, no unit, or
// the resource.
bool finish(Source& src, uint64_t before, std::vector<uint8_t>* out) {
    // The caller's error list may already hold errors from an earlier source, so only a change
    // from before counts as failure here.
    NotecErrors* errors = src.errors;
    if (!src.repeat_starts.empty()) error(src, "repeat not closed at end of file");
    if (src.unit < 0 && errors->count == before) {
        src.line = 1;
        error(src, "no 'unit' line (the time unit in milliseconds)");
    }
    if (errors->count != before) return false;
    *out = assemble(src);
    return true;
}

// Passes one line of the file to the parser. It returns true after a bad line as well; the errors
// wait in Source for finish.
bool file_line(const InputLine& line, void* context) {
    Source& src = *static_cast<Source*>(context);
    src.line = line.number;
    parse_line(src, line.text);
    return true;
}

}  // namespace

// Compiles text held in memory. On failure out is left as it was, and the errors are added to
// those the caller's list already holds.
bool notec_compile(const std::string& text, const std::string& name, std::vector<uint8_t>* out,
                   NotecErrors* errors) {
    Source src;
    src.name = name;
    src.errors = errors;
    const uint64_t before = errors->count;
    if (text.size() > NOTEC_MAX_SOURCE_BYTES) {
        error(src, "larger than " + std::to_string(NOTEC_MAX_SOURCE_BYTES >> 20) + " MiB");
        return false;
    }
    size_t at = 0;
    std::string line;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        ++src.line;
        line.assign(text, at, end - at);
        parse_line(src, line);
        // Steps over the newline. Text that ends in one gives no extra empty line: "unit 5\n" has
        // 7 bytes, and at becomes 7, which ends the loop.
        at = end + 1;
    }
    return finish(src, before, out);
}

bool notec_compile_file(const std::string& path, const std::string& name, std::vector<uint8_t>* out,
                        NotecErrors* errors, std::string* read_why) {
    Source src;
    src.name = name;
    src.errors = errors;
    const uint64_t before = errors->count;
    // A failed read returns before finish, so nothing is assembled from part of a source. finish
    // does not touch read_why, which lets the caller tell a bad source from an unreadable file.
    if (!input_lines(path.c_str(), NOTEC_MAX_SOURCE_BYTES, NOTEC_MAX_SOURCE_BYTES, file_line, &src,
                     read_why))
        return false;
    return finish(src, before, out);
}

// Accepts a resource only if its size matches its counts and each channel with records has a
// terminator. why is written only on failure.
bool note_resource_check(const uint8_t* data, size_t size, bool effect, std::string* why) {
    if (size < HEADER_BYTES) {
        *why = std::to_string(size) + " bytes, less than the " + std::to_string(HEADER_BYTES) +
               "-byte header";
        return false;
    }
    uint64_t records = 0;
    for (int k = 0; k < CHANNELS; ++k) records += data[65 + 2 * k] | (data[66 + 2 * k] << 8);
    // The exact match is what keeps the walk below inside data. With a single count of 4 the size
    // must be 97 + 12 = 109.
    if (size != HEADER_BYTES + 3 * records) {
        *why = std::to_string(size) + " bytes, but the counts make " +
               std::to_string(HEADER_BYTES + 3 * records);
        return false;
    }
    const uint8_t* stream = data + HEADER_BYTES;
    for (int k = 0; k < CHANNELS; ++k) {
        const unsigned count = data[65 + 2 * k] | (data[66 + 2 * k] << 8);
        if (effect && k == 0 && count == 0) {
            *why = "an effect whose channel 0 holds no records";
            return false;
        }
        bool ended = count == 0;
        // The third byte of a record is its duration, and the first 0 ends the search; tail
        // records behind it are not examined.
        for (unsigned r = 0; r < count && !ended; ++r) ended = stream[3 * r + 2] == 0;
        if (!ended) {
            *why = "channel " + std::to_string(k) + " has no terminator among its " +
                   std::to_string(count) + " records";
            return false;
        }
        // Moves on by the whole count, not to the terminator, because a tail may lie between it
        // and the next channel's stream.
        stream += 3 * static_cast<size_t>(count);
    }
    return true;
}
