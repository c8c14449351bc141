// Runs as files and links: every kind of run comes back whole from both
// forms, the documented run fits a link of 1 KB, and every kind of bad
// input is refused in one line naming what is wrong.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/run/run.h"

namespace {

// Writes runs with run_to_link and run_to_text, reads them back with run_read and compares them
// with run_equal. Bad input is either a good link or file altered, or bytes built by packed and
// varint and made a link by link_of; these helpers spell out the link format themselves, so a
// change of format must be made here too. The last test feeds RunRecorder key states frame by
// frame. This fixed version goes into the runs and to run_read, so results do not hang on the
// build's game.
constexpr uint64_t VERSION = 0x0123456789abcdefull;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

GameRun scripted_run() {
    GameRun run;
    run.seed = 1;
    run.version = VERSION;
    run.end_frame = 5875;
    std::string error;
    EXPECT_TRUE(
        keys_parse(read_file(QUILLAR_SOURCE_DIR "/docs/quillar-run.keys"), &run.events, &error))
        << error;
    return run;
}

// The packed bytes of a link made by hand: deflated, base64url.
std::string link_of(const std::string& packed) {
    // compressBound gives the most room the result can need; compress2 then puts the real size in
    // size, and the string is cut to it.
    uLongf size = compressBound(static_cast<uLong>(packed.size()));
    std::string deflated(size, '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
              reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size()), 9);
    deflated.resize(size);
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out = "#run=";
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : deflated) {
        // Takes in 8 bits and gives out 6 at a time, highest first. 0x78 gives 011110, which is 30
        // or e, and leaves 00; with 0xDA next, 001101 is 13 or N. Bits already used shift out of
        // the top.
        acc = acc << 8 | c;
        bits += 8;
        while (bits >= 6) out.push_back(alphabet[(acc >> (bits -= 6)) & 63]);
    }
    // Two or four bits left over are filled up with zeros on the right, without = padding.
    if (bits) out.push_back(alphabet[(acc << (6 - bits)) & 63]);
    return out;
}

std::string varint(uint64_t v) {
    std::string out;
    // Seven bits a byte, lowest first, with 0x80 set while more follow: 128 becomes 80 01. The do
    // loop gives 0 its one byte.
    do {
        out.push_back(static_cast<char>((v & 0x7F) | (v >= 0x80 ? 0x80 : 0)));
        v >>= 7;
    } while (v);
    return out;
}

// Format 1, the version, seed, end, count, then the events as given.
std::string packed(uint64_t version, uint64_t seed, uint64_t end, uint64_t count,
                   const std::string& events) {
    std::string out(1, '\1');
    // Lowest byte first, so VERSION starts with 0xEF. The count is taken as given, not worked out
    // from events, so that a case can claim more than it holds.
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((version >> (8 * i)) & 0xFF));
    return out + varint(seed) + varint(end) + varint(count) + events;
}

TEST(RunCodec, EveryKindOfRunComesBackFromItsLinkAndItsFile) {
    GameRun focus;
    focus.seed = UINT64_MAX;
    focus.version = VERSION;
    focus.end_frame = RUN_MAX_FRAMES;
    // Several events share a frame, and in the last one key 255 comes before key 0: the given
    // order has to survive, not one sorted by key.
    focus.events = {{1, KeyEvent::FOCUS_LOST, 0},
                    {1, KeyEvent::KEY_DOWN, 0x25},
                    {1, KeyEvent::KEY_UP_EVENT, 0x25},
                    {2, KeyEvent::FOCUS_GAINED, 0},
                    {RUN_MAX_FRAMES, KeyEvent::KEY_DOWN, 255},
                    {RUN_MAX_FRAMES, KeyEvent::KEY_DOWN, 0}};
    GameRun empty;
    empty.seed = 0;
    empty.version = VERSION;
    empty.end_frame = 1;
    GameRun one_key = empty;
    one_key.seed = 42;
    one_key.end_frame = 600;
    one_key.events = {{300, KeyEvent::KEY_DOWN, 0x20}};
    const struct {
        const char* name;
        GameRun run;
    } cases[] = {{"empty", empty},
                 {"one key", one_key},
                 {"the scripted run", scripted_run()},
                 {"focus events, extremes", focus}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = run_to_link(c.run), text = run_to_text(c.run);
        // Taking off 5 characters removes #run=. In the last form the reader has to stop at the &
        // and ignore the newline.
        for (const std::string& form :
             {link, "https://example.org/quillar/" + link, link.substr(5), text,
              "https://example.org/#run=" + link.substr(5) + "&speed=2\n"}) {
            GameRun back;
            std::string error;
            ASSERT_TRUE(run_read(form, VERSION, &back, &error)) << error << "\n"
                                                                << form.substr(0, 200);
            EXPECT_TRUE(run_equal(back, c.run));
        }
        // A run file is a keys script giving the same events.
        std::vector<KeyEvent> events;
        std::string error;
        ASSERT_TRUE(keys_parse(text, &events, &error)) << error;
        // keys_parse gives events alone, so the seed, version and end are copied from the case.
        GameRun as_keys = c.run;
        as_keys.events = events;
        EXPECT_TRUE(run_equal(as_keys, c.run));
    }
}

TEST(RunCodec, TheScriptedRunOfSevenLevelsFitsALinkOfOneKilobyte) {
    // The size includes the five characters of #run=, which leaves 1,019 for the run itself.
    const std::string link = run_to_link(scripted_run());
    EXPECT_LE(link.size(), 1024u) << link;
}

TEST(RunCodec, BadLinksAndFilesAreRefusedInOneLine) {
    GameRun good = scripted_run();
    const std::string link = run_to_link(good);
    std::string flipped = link;
    // The new character is also in the alphabet, so the refusal has to come from the data and not
    // from the base64url check.
    flipped[link.size() / 2] = flipped[link.size() / 2] == 'A' ? 'B' : 'A';
    std::string header_flipped = link;
    // The data starts at index 5, so index 6 holds bits of its first two bytes, the zlib header.
    header_flipped[6] = header_flipped[6] == 'A' ? 'B' : 'A';
    GameRun other = good;
    other.version = VERSION ^ 1;
    GameRun late = good;
    late.end_frame = 100;  // events after it
    // At two events a tap, RUN_MAX_EVENTS / 2 + 1 taps pass the limit by one or two. The end lies
    // far out so that the count is refused and not a frame after the end.
    std::string many_lines = "# quillar-run 1 seed 1 version 0123456789abcdef end 5000000\n";
    for (uint32_t i = 1; i <= RUN_MAX_EVENTS / 2 + 1; ++i)
        many_lines += std::to_string(i) + " space tap\n";
    const std::string text = run_to_text(good);
    std::string out_of_order = text + "10 left down\n";
    // The key code sits above two low bits: 0x20 << 2 is 128, so the event is the bytes 05 80 01.
    const std::string one_event = varint(5) + varint((0x20 << 2) | 0);
    // The hand-packed cases are right but for one thing, so that the message can be tied to it. In
    // the event cut short, \x80 announces a further byte that does not come.
    const struct {
        const char* name;
        std::string input;
        const char* says;
    } cases[] = {
        {"nothing", "", "not a run"},
        {"plain text", "hello world", "not a run"},
        {"no run after #run=", "https://x/#run=", "holds no run"},
        {"not base64url", "#run=ab*cd", "not base64url"},
        {"cut short", link.substr(0, link.size() - 6), "cut short"},
        {"cut to one character", "#run=e", "not base64url"},
        {"bit flipped", flipped, "damaged"},
        {"its header flipped", header_flipped, "damaged"},
        {"another version (link)", run_to_link(other), "another version"},
        {"another version (file)", run_to_text(other), "another version"},
        {"events after the end (link)", run_to_link(late), "after its end"},
        {"events after the end (file)", run_to_text(late), "after its end"},
        {"frames out of order (file)", out_of_order, "out of order"},
        {"counts more events than it holds", link_of(packed(VERSION, 1, 600, 1000, one_event)),
         "holds fewer"},
        {"counts millions of events", link_of(packed(VERSION, 1, 600, 5000000, one_event)),
         "more than the"},
        {"holds too many events (file)", many_lines, "more than the"},
        {"end frame 0", link_of(packed(VERSION, 1, 0, 0, "")), "end frame 0"},
        {"end frame beyond a day", link_of(packed(VERSION, 1, RUN_MAX_FRAMES + 1, 0, "")),
         "end frame"},
        {"an event cut short", link_of(packed(VERSION, 1, 600, 2, one_event + varint(3) + "\x80")),
         "cut short"},
        {"bytes after the last event", link_of(packed(VERSION, 1, 600, 1, one_event + "x")),
         "after its last"},
        {"a key code past 255", link_of(packed(VERSION, 1, 600, 1, varint(5) + varint(256 << 2))),
         "no key"},
        {"an unknown format",
         link_of(std::string(1, '\7') + packed(VERSION, 1, 1, 0, "").substr(1)), "unknown format"},
        {"unpacks beyond any run", link_of(std::string(8u << 20, '\0')), "unpacks to more"},
        {"a file of another format", "# quillar-run 2 seed 1 version 0123456789abcdef end 5\n",
         "unknown format"},
        {"a file with a bad seed", "# quillar-run 1 seed -1 version 0123456789abcdef end 5\n",
         "bad seed"},
        {"a file with a bad line",
         "# quillar-run 1 seed 1 version 0123456789abcdef end 5\n2 jump\n", "run line 2"},
        {"a NUL byte",
         std::string("# quillar-run 1 seed 1 version 0123456789abcdef end 5\n2 space") + '\0' +
             " down\n",
         "NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run;
        std::string error;
        EXPECT_FALSE(run_read(c.input, VERSION, &run, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // The bound keeps a message from quoting a long input whole.
        EXPECT_LT(error.size(), 200u) << error;
    }
}

// The recorder keeps the changes of the game's keys and of the focus, in
// the frames they happen, and a run cut at a frame keeps what came by then.
TEST(RunCodec, TheRecorderKeepsTheChangesTheFramesSaw) {
    RunRecorder recorder;
    recorder.start(7, VERSION);
    bool keys[256] = {};
    const struct {
        uint32_t frame;
        int32_t key;  // -1: the focus
        bool down;
    } steps[] = {{3, 0x20, true}, {4, 0x41, true}, {5, 0x20, false}, {5, 0x25, true},
                 {8, -1, false},  {9, -1, true},   {9, 0x25, false}};
    size_t next = 0;
    // With no key down and the focus held, frames 1 and 2 bring no change and so no event.
    bool focus = true;
    for (uint32_t frame = 1; frame <= 10; ++frame) {
        while (next < std::size(steps) && steps[next].frame == frame) {
            if (steps[next].key < 0)
                focus = steps[next].down;
            else
                keys[steps[next].key] = steps[next].down;
            ++next;
        }
        // Called once a frame with the whole state after all its steps, so the release of 0x20 and
        // the press of 0x25 in frame 5 arrive together.
        recorder.frame(frame, keys, focus);
    }
    const GameRun run = recorder.until(6);
    EXPECT_EQ(run.seed, 7u);
    EXPECT_EQ(run.end_frame, 6u);
    // 0x41, pressed in frame 4, is missing because it is not one of the game's keys.
    EXPECT_EQ(run_keys_script(run.events), "3 space down\n5 space up\n5 left down\n");
    // Cutting at 6 did not drop the later events: until can be asked again for a later frame.
    // Within frame 9 the focus comes before the key.
    EXPECT_EQ(run_keys_script(recorder.until(10).events),
              "3 space down\n5 space up\n5 left down\n8 focus lost\n9 focus gained\n9 left up\n");
}

}  // namespace
