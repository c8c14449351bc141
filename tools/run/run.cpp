/*
 * Carries a game run (seed, version, end frame and key and focus events) between three forms: a
 * text file, a packed byte string and a link. RunRecorder builds the events from frame-by-frame
 * key states; run_pack and run_to_link encode them, and run_to_text puts a header and that link
 * above a keys script. run_read goes the other way, choosing between read_text and read_link, and
 * the latter passes its inflated bytes to run_unpack. Both readers end in check_run and assign the
 * caller's run only after it passes. A version of 0 turns the version check off.
 */
#include "tools/run/run.h"

#if QUILLAR_RUN_DEFLATE
#include <zlib.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/api.h"

// The order here is the order in which RunRecorder::frame records changes within one frame, and
// keys[i] there holds the state of RUN_KEYS[i]. Scripts and links may name other key codes, up to
// 0xFF.
const int32_t RUN_KEYS[5] = {VK_SPACE, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};

namespace {

// ---- The keys script ---------------------------------------------------------

bool parse_frame(const std::string& text, uint32_t* value) {
    // Ten digits reach at most 9999999999, so the 64-bit sum below cannot overflow before the
    // range check. Zero gets through: callers that need a frame from 1 on test for it themselves.
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFu) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

const struct {
    const char* name;
    int32_t code;
} NAMED_KEYS[] = {
    {"space", VK_SPACE}, {"left", VK_LEFT}, {"up", VK_UP}, {"right", VK_RIGHT}, {"down", VK_DOWN}};

// Returns the code for a name or a 0x form, or -1. "0x1B" gives 1 * 16 + 11 = 27, while "0x100"
// reaches 256 at its last digit and is refused. Names match in lower case only, hexadecimal digits
// in either case.
int32_t key_code(const std::string& name) {
    for (const auto& k : NAMED_KEYS)
        if (name == k.name) return k.code;
    // A code: 0x and hexadecimal digits, at most 0xFF.
    if (name.size() > 2 && name.size() <= 10 && name[0] == '0' &&
        (name[1] == 'x' || name[1] == 'X')) {
        // Past 0xFF the value is refused as soon as it gets there, so eight
        // digits can never overflow.
        int32_t v = 0;
        for (size_t i = 2; i < name.size(); ++i) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
            const char* digit = std::strchr("0123456789abcdef", c);
            if (!digit || c == 0) return -1;
            v = v * 16 + static_cast<int32_t>(digit - "0123456789abcdef");
            if (v > 255) return -1;
        }
        return v;
    }
    return -1;
}

std::string key_name(int32_t code) {
    for (const auto& k : NAMED_KEYS)
        if (code == k.code) return k.name;
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(code & 0xFF));
    return text;
}

// A frame written with digits only that is no frame, said as such.
std::string frame_out_of_range(const std::string& word) {
    const bool zero = word.find_first_not_of('0') == std::string::npos;
    const std::string shown =
        word.size() <= 32
            ? word
            : word.substr(0, 32) + "... (" + std::to_string(word.size() - 32) + " more bytes)";
    return "frame " + shown +
           (zero ? " (frames count from 1)" : " is past the last frame a run has (4294967295)");
}

// One line of a keys script (comment already cut): appends its events.
// Returns 0 for a blank line, 1 for an event, -1 for a bad line (*why then
// says what is wrong, or is left empty for the usual form's message).
int parse_key_line(const std::string& line, std::vector<KeyEvent>* out, std::string* why) {
    std::stringstream words(line);
    std::string frame_word, what, action, extra;
    if (!(words >> frame_word)) return 0;
    if (frame_word.find_first_not_of("0123456789") == std::string::npos) {
        uint32_t in_range = 0;
        if (!parse_frame(frame_word, &in_range) || in_range < 1) {
            *why = frame_out_of_range(frame_word);
            return -1;
        }
    }
    uint32_t frame = 0;
    if (!(words >> what) || !(words >> action) || (words >> extra) ||
        !parse_frame(frame_word, &frame) || frame < 1)
        return -1;
    if (what == "focus") {
        if (action != "lost" && action != "gained") return -1;
        out->push_back(
            {frame, action == "lost" ? KeyEvent::FOCUS_LOST : KeyEvent::FOCUS_GAINED, 0});
        return 1;
    }
    const int32_t code = key_code(what);
    if (code < 0 || (action != "down" && action != "up" && action != "tap")) return -1;
    if (action == "up") {
        out->push_back({frame, KeyEvent::KEY_UP_EVENT, code});
    } else {
        out->push_back({frame, KeyEvent::KEY_DOWN, code});
        // A tap is two events: "12 space tap" gives a press in frame 12 and a release in frame 13.
        // After frame 4294967295 there is no next frame, so the release is left out rather than
        // wrapping to 0.
        if (action == "tap" && frame < 0xFFFFFFFFu)
            out->push_back({frame + 1, KeyEvent::KEY_UP_EVENT, code});
    }
    return 1;
}

const char* const BAD_KEY_LINE = ": expected 'FRAME KEY down|up|tap' or 'FRAME focus lost|gained'";

// ---- The packed form --------------------------------------------------------------

constexpr uint8_t LINK_FORMAT = 1;
// The packed run before deflating: a format byte, the version (8 bytes,
// little-endian), then varints: seed, end frame, event count, and per event
// the frames since the one before and (key << 2 | kind).
constexpr uint64_t MOST_PACKED_BYTES = 1 + 8 + 10 + 5 + 5 + uint64_t{RUN_MAX_EVENTS} * (5 + 2);

// Writes seven bits a byte, lowest first, with the top bit set on all but the last: 300 gives 0xAC
// 0x02, and 0 gives a single zero byte.
void put_varint(std::string* out, uint64_t v) {
    while (v >= 0x80) {
        out->push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out->push_back(static_cast<char>(v));
}

struct Reader {
    const unsigned char* at;
    const unsigned char* end;
    bool varint(uint64_t* v, int most_bytes) {
        *v = 0;
        // The limit bounds the length, not the value: two bytes carry 14 bits and five carry 35,
        // so callers still check the range of what comes back.
        for (int i = 0; i < most_bytes; ++i) {
            if (at == end) return false;
            const unsigned char b = *at++;
            *v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
            // 0x00 alone is zero and accepted; 0x80 0x00 is zero with a padding byte and refused.
            if (!(b & 0x80)) return i + 1 == 1 || b != 0;  // no padded encodings
        }
        return false;
    }
};

const char BASE64URL[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Three bytes become four characters; a rest of one byte becomes two and a rest of two bytes
// three, with no '=' added. The reserve rounds up to match: 4 bytes give (16 + 2) / 3 = 6
// characters.
[[maybe_unused]] std::string base64url(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 |
                           static_cast<uint8_t>(bytes[i + 1]) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out.push_back(BASE64URL[(v >> s) & 63]);
    }
    const size_t rest = bytes.size() - i;
    if (rest) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        out.push_back(BASE64URL[(v >> 18) & 63]);
        out.push_back(BASE64URL[(v >> 12) & 63]);
        if (rest == 2) out.push_back(BASE64URL[(v >> 6) & 63]);
    }
    return out;
}

// Decodes unpadded base64url (padding '=' at the end is also taken);
// false on any other character or a length no encoding has.
bool from_base64url(const std::string& text, std::string* bytes) {
    size_t n = text.size();
    while (n > 0 && text[n - 1] == '=') --n;
    if (n % 4 == 1) return false;
    bytes->clear();
    bytes->reserve(n * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        const char* p = c ? std::strchr(BASE64URL, c) : nullptr;
        if (!p) return false;
        // Bits already output stay in acc and fall off its top in time; bits counts only those
        // still to come out. "QQ" (16, 16) gives (1040 >> 4) & 0xFF = 0x41 and leaves four zero
        // bits. "QR" would leave a 1 there and is refused at the end.
        acc = (acc << 6) | static_cast<uint32_t>(p - BASE64URL);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes->push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // The unused low bits of the last character are zero in an encoding.
    return (acc & ((1u << bits) - 1)) == 0;
}

#if QUILLAR_RUN_DEFLATE
// Inflates a zlib stream (its Adler-32 checked) of at most `most` bytes
// out; false with a reason otherwise.
bool inflate_bounded(const std::string& in, uint64_t most, std::string* out, std::string* why) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        *why = "the link cannot be unpacked here (no memory)";
        return false;
    }
    out->clear();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        const size_t got = sizeof buffer - z.avail_out;
        // Checked before the append, so out stays within most, and a small input that inflates
        // enormously is stopped within one buffer of the limit. inflateEnd has to run on this path
        // too, to free the stream's memory.
        if (out->size() + got > most) {
            inflateEnd(&z);
            *why = "the link unpacks to more than a run can hold";
            return false;
        }
        out->append(buffer, got);
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // input ran out
    }
    // Z_STREAM_END also means that the Adler-32 matched. Bytes left after it are refused too, so
    // text added to a link is not silently ignored.
    const bool whole = status == Z_STREAM_END && z.avail_in == 0;
    const bool trailing = status == Z_STREAM_END && z.avail_in != 0;
    inflateEnd(&z);
    if (!whole) {
        *why = trailing                 ? "the link has bytes after its end"
               : status == Z_DATA_ERROR ? "the link is damaged (its checksum or packing is wrong)"
                                        : "the link is cut short";
        return false;
    }
    return true;
}

#else
// Without zlib (the page's module, whose page inflates its links itself).
bool inflate_bounded(const std::string&, uint64_t, std::string*, std::string* why) {
    *why = "links are unpacked by the page in this build";
    return false;
}
#endif

// Sixteen lower-case digits with leading zeros, the exact width and alphabet read_text demands of
// a version.
std::string hex64(uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

std::string other_version(uint64_t theirs, uint64_t ours) {
    return "the run was made by another version of the game (" + hex64(theirs) + ", this one is " +
           hex64(ours) + "), whose frames would differ";
}

// What every run must hold, whichever form it came in.
bool check_run(const GameRun& run, uint64_t version, std::string* error) {
    if (version != 0 && run.version != version) {
        *error = other_version(run.version, version);
        return false;
    }
    if (run.end_frame < 1 || run.end_frame > RUN_MAX_FRAMES) {
        *error = "the run's end frame " + std::to_string(run.end_frame) + " is not from 1 to " +
                 std::to_string(RUN_MAX_FRAMES);
        return false;
    }
    // Starting from 1 refuses an event in frame 0 as out of order; events sharing a frame pass,
    // since only a lower frame is refused.
    uint32_t last = 1;
    for (const KeyEvent& e : run.events) {
        if (e.frame < last) {
            *error = "the run's events are out of order (frame " + std::to_string(e.frame) +
                     " after " + std::to_string(last) + ")";
            return false;
        }
        if (e.frame > run.end_frame) {
            *error = "the run has an event in frame " + std::to_string(e.frame) +
                     ", after its end in frame " + std::to_string(run.end_frame);
            return false;
        }
        last = e.frame;
    }
    return true;
}

// Works from the outside in: length limit, base64url, inflate, then run_unpack. The length is
// tested first so that an overlong link costs no decoding, and each step stops with its own
// message.
bool read_link(const std::string& packed_text, uint64_t version, GameRun* run, std::string* error) {
    std::string deflated, packed, why;
    if (packed_text.empty()) {
        *error = "the link holds no run after #run=";
        return false;
    }
    if (packed_text.size() > RUN_MAX_LINK_CHARS) {
        *error = "the link is longer than " + std::to_string(RUN_MAX_LINK_CHARS) + " characters";
        return false;
    }
    if (!from_base64url(packed_text, &deflated)) {
        *error =
            "the link is not base64url text (a character outside A-Z a-z 0-9 - _, or cut short)";
        return false;
    }
    if (!inflate_bounded(deflated, MOST_PACKED_BYTES, &packed, &why)) {
        *error = why;
        return false;
    }
    return run_unpack(packed, version, run, error);
}

}  // namespace

// Reads what run_pack writes: byte 0 the format, bytes 1 to 8 the version, then varints. The size
// is tested again here, as a caller need not have come through inflate_bounded.
bool run_unpack(const std::string& packed, uint64_t version, GameRun* run, std::string* error) {
    if (packed.size() > MOST_PACKED_BYTES) {
        *error = "the link unpacks to more than a run can hold";
        return false;
    }
    Reader r{reinterpret_cast<const unsigned char*>(packed.data()),
             reinterpret_cast<const unsigned char*>(packed.data()) + packed.size()};
    if (packed.size() < 9 || static_cast<uint8_t>(packed[0]) != LINK_FORMAT) {
        *error = packed.empty() ? "the link is cut short"
                                : "the link is of an unknown format " +
                                      std::to_string(static_cast<uint8_t>(packed[0]));
        return false;
    }
    GameRun got;
    for (int i = 0; i < 8; ++i)
        got.version |= static_cast<uint64_t>(static_cast<uint8_t>(packed[1 + i])) << (8 * i);
    r.at += 9;
    if (version != 0 && got.version != version) {
        *error = other_version(got.version, version);
        return false;
    }
    uint64_t seed = 0, end = 0, count = 0;
    if (!r.varint(&seed, 10) || !r.varint(&end, 5) || !r.varint(&count, 5)) {
        *error = "the link's run is cut short in its header";
        return false;
    }
    if (end < 1 || end > RUN_MAX_FRAMES) {
        *error = "the run's end frame " + std::to_string(end) + " is not from 1 to " +
                 std::to_string(RUN_MAX_FRAMES);
        return false;
    }
    if (count > RUN_MAX_EVENTS) {
        *error = "the run counts " + std::to_string(count) + " events, more than the " +
                 std::to_string(RUN_MAX_EVENTS) + " a run holds";
        return false;
    }
    // Every event takes two bytes at least: a count the rest cannot hold is
    // refused before anything is reserved for it.
    if (count * 2 > static_cast<uint64_t>(r.end - r.at)) {
        *error = "the run counts " + std::to_string(count) + " events and holds fewer";
        return false;
    }
    got.seed = seed;
    got.end_frame = static_cast<uint32_t>(end);
    got.events.reserve(count);
    uint64_t frame = 1;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t delta = 0, symbol = 0;
        if (!r.varint(&delta, 5) || !r.varint(&symbol, 2)) {
            *error = "the link's run is cut short at event " + std::to_string(i + 1);
            return false;
        }
        // Deltas count from frame 1, so deltas 0, 9, 0 mean frames 1, 10, 10. Each delta is below
        // 2^35 and frame is tested against end at every event, so the 64-bit sum cannot wrap.
        frame += delta;
        const uint64_t kind = symbol & 3, key = symbol >> 2;
        if (frame > end) {
            *error = "the run has an event in frame " + std::to_string(frame) +
                     ", after its end in frame " + std::to_string(end);
            return false;
        }
        // Two varint bytes can carry a key up to 4095, hence the test against 255. Focus events
        // must have key 0, as in the events parse_key_line makes.
        if (key > 255 || (kind >= KeyEvent::FOCUS_LOST && key != 0)) {
            *error = "the run's event " + std::to_string(i + 1) + " is no key or focus change";
            return false;
        }
        got.events.push_back({static_cast<uint32_t>(frame), static_cast<KeyEvent::Kind>(kind),
                              static_cast<int32_t>(key)});
    }
    if (r.at != r.end) {
        *error = "the link's run has bytes after its last event";
        return false;
    }
    if (!check_run(got, version, error)) return false;
    *run = std::move(got);
    return true;
}

namespace {

constexpr const char* HEADER = "# quillar-run ";

bool read_text(const std::string& text, uint64_t version, GameRun* run, std::string* error) {
    const size_t eol = text.find('\n');
    const std::string first = text.substr(0, std::min(eol, size_t{200}));
    std::stringstream words(first);
    std::string hash, magic, format, seed_word, seed, version_word, ver, end_word, end, extra;
    words >> hash >> magic >> format >> seed_word >> seed >> version_word >> ver >> end_word >> end;
    GameRun got;
    uint32_t end_frame = 0;
    char* stop = nullptr;
    // The label words must stand in their places and nothing may follow the end frame. A carriage
    // return at the line's end counts as white space, so files with CRLF line ends read too.
    const bool header = hash == "#" && magic == "quillar-run" && seed_word == "seed" &&
                        version_word == "version" && end_word == "end" && !(words >> extra);
    if (!header) {
        *error = "not a run: the first line is not '# quillar-run 1 seed N version HEX end FRAME'";
        return false;
    }
    if (format != "1") {
        *error = "the run file is of an unknown format " + format.substr(0, 16);
        return false;
    }
    const bool numbers = !seed.empty() && seed.size() <= 20 &&
                         seed.find_first_not_of("0123456789") == std::string::npos &&
                         ver.size() == 16 &&
                         ver.find_first_not_of("0123456789abcdef") == std::string::npos &&
                         parse_frame(end, &end_frame);
    // On overflow strtoull returns the largest value, which is also a valid seed, so errno has to
    // tell the two apart; the library never clears it, hence the reset. Sixteen hexadecimal digits
    // fit 64 bits exactly, so the version needs no such test.
    errno = 0;
    got.seed = numbers ? std::strtoull(seed.c_str(), &stop, 10) : 0;
    if (!numbers || errno == ERANGE) {
        *error = "the run file's first line has a bad seed, version or end frame";
        return false;
    }
    got.version = std::strtoull(ver.c_str(), &stop, 16);
    got.end_frame = end_frame;
    if (version != 0 && got.version != version) {
        *error = other_version(got.version, version);
        return false;
    }
    if (end_frame < 1 || end_frame > RUN_MAX_FRAMES) {
        *error =
            "the run's end frame " + end + " is not from 1 to " + std::to_string(RUN_MAX_FRAMES);
        return false;
    }
    // The events, in file order: a run file lists them as they were applied.
    std::stringstream lines(eol == std::string::npos ? std::string() : text.substr(eol + 1));
    std::string line;
    uint64_t number = 1;
    uint32_t line_frame = 1;  // the frame of the line before
    while (std::getline(lines, line)) {
        ++number;
        if (line.find('\0') != std::string::npos) {
            *error = "run line " + std::to_string(number) + ": a NUL byte";
            return false;
        }
        const size_t comment = line.find('#');
        // Cutting from '#' also empties the "# share:" line that run_to_text writes, so the link
        // inside it is not read or compared with the events.
        if (comment != std::string::npos) line.erase(comment);
        const size_t before = got.events.size();
        std::string why;
        if (parse_key_line(line, &got.events, &why) < 0) {
            *error =
                "run line " + std::to_string(number) + (why.empty() ? BAD_KEY_LINE : ": " + why);
            return false;
        }
        if (got.events.size() > RUN_MAX_EVENTS) {
            *error = "the run holds more than the " + std::to_string(RUN_MAX_EVENTS) +
                     " events a run holds";
            return false;
        }
        if (got.events.size() == before) continue;
        // Only the line's own frame is compared, not a tap's release: after "12 space tap", a line
        // for frame 12 is still in order although the release lies in frame 13.
        if (got.events[before].frame < line_frame) {
            *error = "run line " + std::to_string(number) + ": frame " +
                     std::to_string(got.events[before].frame) + " comes after frame " +
                     std::to_string(line_frame) + " (the events are out of order)";
            return false;
        }
        line_frame = got.events[before].frame;
        // A tap in the last frame lets go after the run: nothing to replay.
        if (got.events.size() == before + 2 && got.events.back().frame > got.end_frame)
            got.events.pop_back();
    }
    // A tap's up, a frame later, goes before the next frame's later lines,
    // as the keys script orders it.
    std::stable_sort(got.events.begin(), got.events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    // Catches what the loop let through, such as a press after the end frame.
    if (!check_run(got, version, error)) return false;
    *run = std::move(got);
    return true;
}

}  // namespace

bool run_base64url_decode(const std::string& text, std::string* bytes) {
    return from_base64url(text, bytes);
}

// Reads a whole script into parsed and replaces *events only when every line was good. Lines need
// not be in frame order, unlike a run file's, because they are sorted afterwards.
bool keys_parse(const std::string& text, std::vector<KeyEvent>* events, std::string* error) {
    // Encodings a text editor may have saved the script in, said as such
    // rather than as a line that does not read.
    const bool every_other_nul =
        text.size() >= 4 && ((text[0] != '\0' && text[1] == '\0' && text[3] == '\0') ||
                             (text[0] == '\0' && text[1] != '\0' && text[2] == '\0'));
    // UTF-16 is known by its byte-order mark or, without one, by where zeros fall in the first
    // four bytes: "1 " begins 0x31 0x00 0x20 0x00. This has to come before the line loop, whose
    // NUL test would otherwise answer first.
    if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0 ||
        every_other_nul) {
        *error = "keys line 1: the script is UTF-16; save it as UTF-8 or ASCII";
        return false;
    }
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        *error =
            "keys line 1: a byte-order mark before the first event; save the script without one";
        return false;
    }
    std::stringstream lines(text);
    std::string line;
    uint64_t number = 0;
    std::vector<KeyEvent> parsed;
    while (std::getline(lines, line)) {
        ++number;
        if (line.find('\0') != std::string::npos) {
            *error = "keys line " + std::to_string(number) + ": a NUL byte";
            return false;
        }
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::string why;
        if (parse_key_line(line, &parsed, &why) < 0) {
            *error =
                "keys line " + std::to_string(number) + (why.empty() ? BAD_KEY_LINE : ": " + why);
            return false;
        }
    }
    // The sort must be stable, so that events of one frame keep the order of their lines: "5 space
    // tap" then "6 left down" gives space up before left down in frame 6.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    *events = std::move(parsed);
    return true;
}

namespace {

// One event a line; with taps, a press let go in the next frame is one
// "tap" line.
std::string script_lines(const std::vector<KeyEvent>& events, bool taps) {
    std::string out;
    std::vector<char> done(events.size(), 0);
    for (size_t i = 0; i < events.size(); ++i) {
        if (done[i]) continue;
        const KeyEvent& e = events[i];
        out += std::to_string(e.frame);
        switch (e.kind) {
            case KeyEvent::KEY_DOWN: {
                size_t up = i + 1;
                // Finds the next press or release of the same key no later than the following
                // frame. Other keys and focus changes in between are stepped over; focus events
                // carry key 0, so the kind is tested too, or they would match key code 0.
                while (taps && up < events.size() && events[up].frame <= e.frame + 1 &&
                       !(events[up].key == e.key && events[up].kind <= KeyEvent::KEY_UP_EVENT))
                    ++up;
                // A release in the same frame, or a second press first, makes no tap: a press and
                // release both in frame 10 stay "down" and "up" lines.
                if (taps && up < events.size() && events[up].frame == e.frame + 1 &&
                    events[up].kind == KeyEvent::KEY_UP_EVENT && events[up].key == e.key) {
                    done[up] = 1;
                    out += " " + key_name(e.key) + " tap\n";
                } else {
                    out += " " + key_name(e.key) + " down\n";
                }
                break;
            }
            case KeyEvent::KEY_UP_EVENT:
                out += " " + key_name(e.key) + " up\n";
                break;
            case KeyEvent::FOCUS_LOST:
                out += " focus lost\n";
                break;
            case KeyEvent::FOCUS_GAINED:
                out += " focus gained\n";
                break;
        }
    }
    return out;
}

bool same_events(const std::vector<KeyEvent>& a, const std::vector<KeyEvent>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].frame != b[i].frame || a[i].kind != b[i].kind || a[i].key != b[i].key)
            return false;
    return true;
}

}  // namespace

bool run_equal(const GameRun& a, const GameRun& b) {
    return a.seed == b.seed && a.version == b.version && a.end_frame == b.end_frame &&
           same_events(a.events, b.events);
}

std::string run_keys_script(const std::vector<KeyEvent>& events) {
    // Taps where reading them back gives the events in the same order
    // (a tap's up goes first in its frame); one line an event otherwise.
    const std::string with_taps = script_lines(events, true);
    // Take space down in frame 10, then left down and space up in 11. Written as "10 space tap"
    // and "11 left down", it reads back with space up before left down, so the plain lines are
    // used. The same fallback serves when the tap form does not parse.
    std::vector<KeyEvent> back;
    std::string error;
    if (keys_parse(with_taps, &back, &error) && same_events(back, events)) return with_taps;
    return script_lines(events, false);
}

// The second line holds the run's link as a comment, which read_text skips. Since run_to_link
// gives an empty string without zlib, that line then ends after "share: ".
std::string run_to_text(const GameRun& run) {
    return std::string(HEADER) + "1 seed " + std::to_string(run.seed) + " version " +
           hex64(run.version) + " end " + std::to_string(run.end_frame) +
           "\n# share: " + run_to_link(run) + "\n" + run_keys_script(run.events);
}

// Expects events in frame order from frame 1 on: each frame is stored as the difference from the
// one before, and an earlier frame would wrap the unsigned subtraction to a huge delta. Keys keep
// only their low eight bits.
std::string run_pack(const GameRun& run) {
    std::string packed;
    packed.push_back(static_cast<char>(LINK_FORMAT));
    for (int i = 0; i < 8; ++i)
        packed.push_back(static_cast<char>((run.version >> (8 * i)) & 0xFF));
    put_varint(&packed, run.seed);
    put_varint(&packed, run.end_frame);
    put_varint(&packed, run.events.size());
    uint32_t frame = 1;
    for (const KeyEvent& e : run.events) {
        put_varint(&packed, e.frame - frame);
        frame = e.frame;
        put_varint(&packed,
                   (static_cast<uint64_t>(e.key & 0xFF) << 2) | static_cast<uint64_t>(e.kind));
    }
    return packed;
}

std::string run_to_link(const GameRun& run) {
    const std::string packed = run_pack(run);
#if QUILLAR_RUN_DEFLATE
    // compressBound gives the largest size the packed bytes can take, so compress2 has room; it
    // then sets size to the bytes used, and the resize cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(packed.size()));
    std::string deflated(size, '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
              reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size()),
              Z_BEST_COMPRESSION);
    deflated.resize(size);
    return "#run=" + base64url(deflated);
#else
    return "";  // the page deflates run_pack's bytes itself
#endif
}

// The header at the very start means a run file; otherwise "#run=" anywhere means a link, whatever
// stands before it; failing both, the text must be bare base64url.
bool run_read(const std::string& text, uint64_t version, GameRun* run, std::string* error) {
    if (text.compare(0, std::strlen(HEADER), HEADER) == 0)
        return read_text(text, version, run, error);
    std::string packed = text;
    const size_t at = text.find("#run=");
    if (at != std::string::npos) packed = text.substr(at + 5);
    // A link may come with the end of its line, or with more of the page's
    // fragment after '&'.
    const size_t stop = packed.find_first_of("&\r\n \t");
    if (stop != std::string::npos) {
        // After white space only more white space may follow; after '&' anything may, so
        // "#run=AbC&x=1" gives "AbC".
        if (packed.find_first_not_of(" \t\r\n", stop) != std::string::npos && packed[stop] != '&') {
            *error = at == std::string::npos ? "not a run: neither a run file ('# quillar-run ...' "
                                               "first line) nor a link (#run=...)"
                                             : "the link has more after its run";
            return false;
        }
        packed.resize(stop);
    }
    // Without "#run=" the alphabet is tested here, so ordinary text is answered as no run at all
    // rather than as a damaged link. Padding with '=' is refused in this form, though
    // from_base64url takes it after "#run=".
    if (at == std::string::npos &&
        (packed.empty() || packed.find_first_not_of(BASE64URL) != std::string::npos)) {
        *error =
            "not a run: neither a run file ('# quillar-run ...' first line) nor a link (#run=...)";
        return false;
    }
    return read_link(packed, version, run, error);
}

// ---- Recording ----------------------------------------------------------------

void RunRecorder::start(uint64_t seed, uint64_t version) {
    run = GameRun{};
    run.seed = seed;
    run.version = version;
    for (bool& k : keys) k = false;
    // Recording starts from all keys up and the window in front; the first frame logs only what
    // differs, so a key held in frame 1 gives a press there.
    focus = true;
    frames = 0;
}

// Turns states into events by comparing them with those of the last call. Frame numbers must not
// go back between calls, because run_pack and until rely on the order of events. Focus goes before
// keys within a frame.
void RunRecorder::frame(uint32_t number, const bool key_down[256], bool in_front) {
    frames = number;
    if (in_front != focus) {
        focus = in_front;
        if (run.events.size() < RUN_MAX_EVENTS)
            run.events.push_back(
                {number, in_front ? KeyEvent::FOCUS_GAINED : KeyEvent::FOCUS_LOST, 0});
    }
    for (int i = 0; i < 5; ++i) {
        const bool down = key_down[RUN_KEYS[i]];
        if (down == keys[i]) continue;
        // The state is updated even when the list is full; from RUN_MAX_EVENTS on, changes are not
        // added, as the readers refuse longer runs.
        keys[i] = down;
        if (run.events.size() < RUN_MAX_EVENTS)
            run.events.push_back(
                {number, down ? KeyEvent::KEY_DOWN : KeyEvent::KEY_UP_EVENT, RUN_KEYS[i]});
    }
}

// Returns a copy cut at end, so recording can go on. The copy gets the end frame, which start and
// frame do not set. Events lie in frame order, so trimming from the back until one is not past end
// removes all the later ones.
GameRun RunRecorder::until(uint32_t end) const {
    GameRun out = run;
    out.end_frame = end;
    while (!out.events.empty() && out.events.back().frame > end) out.events.pop_back();
    return out;
}
