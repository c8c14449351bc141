// The note compiler: what the notation compiles to, and its errors.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/synth/synth_fixture.h"

namespace {

struct Result {
    int status;  // exit status
    std::string err;
    bool wrote;
    std::vector<uint8_t> out;
};

std::string temp_dir() {
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/notec_test_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    return dir;
}

Result compile(const std::string& name, const std::string& source) {
    const std::string dir = temp_dir();
    const std::string in = dir + "/" + name + ".qnt", out = dir + "/" + name + ".bin",
                      err = dir + "/" + name + ".err";
    std::remove(out.c_str());
    std::ofstream(in) << source;
    const std::string cmd = std::string(NOTEC_PATH) + " " + in + " " + out + " 2> " + err;
    const int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream e(err);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    std::ifstream o(out, std::ios::binary);
    r.wrote = static_cast<bool>(o);
    if (o) r.out.assign(std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>());
    return r;
}

TEST(Notec, CompilesTheNotation) {
    const Result r = compile("ok",
                             "; a comment line\n"
                             "unit 25   # ms\n"
                             "channel 0 saw gain 60 pan 30 send 20\n"
                             "  A4:4 C4:4 F#3:2 Bb5:1 # sharps and flats\n"
                             "  800hz:3 r:5 rest:6 -:7\n"
                             "channel 2 7\n"
                             "  len 10\n"
                             "  [ A3 [ E5:1 ]x2 ]x2 tail 1\n"
                             "channel 3 stepped gain 4 send 20\n");
    ASSERT_EQ(r.status, 0) << r.err;
    TrackBuilder t(25);
    t.channel(0, 4, 60, 30, 20,
              {{440, 4}, {262, 4}, {185, 2}, {932, 1}, {800, 3}, {0, 5}, {0, 6}, {0, 7}});
    t.channel(2, 7, 100, 50, 0, {{220, 10}, {659, 1}, {659, 1}, {220, 10}, {659, 1}, {659, 1},
                                 {0, 0}});  // the tail record, then the terminator
    t.channel(3, 6, 4, 50, 20, {});
    EXPECT_EQ(r.out, t.bytes());
}

TEST(Notec, FullChannelHoldsTheLargestCount) {
    const struct {
        const char* name;
        const char* stream;
        long tail;
    } cases[] = {
        {"full_notes", "[ A4:1 ]x65534", 0},
        {"full_with_tail", "[ A4:1 ]x65524 tail 10", 10},
        {"tail_then_note", "A4:1 tail 65532 A4:1", 65532},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = compile(c.name, std::string("unit 3\nchannel 0 sine\n") + c.stream + "\n");
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.out.size(), 97u + 3 * 65535);
        EXPECT_EQ(r.out[65] | (r.out[66] << 8), 65535);
        const size_t terminator = 97 + 3 * (65534 - c.tail);
        EXPECT_EQ(r.out[terminator - 1], 1);  // the last note's duration
        for (size_t i = terminator; i < r.out.size(); ++i) ASSERT_EQ(r.out[i], 0) << i;
    }
}

TEST(Notec, NoteNamesFollowEqualTemperament) {
    const struct {
        const char* note;
        uint16_t hz;
    } cases[] = {{"A4", 440}, {"A0", 28},  {"C0", 16},  {"C8", 4186}, {"E6", 1319},
                 {"B5", 988}, {"Db4", 277}, {"C#4", 277}, {"Cb4", 247}, {"B#3", 262}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        const Result r = compile("pitch", std::string("unit 3\nchannel 0 sine\n") + c.note + ":1\n");
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.out.size(), 97u + 6);
        EXPECT_EQ(r.out[97] | (r.out[98] << 8), c.hz);
    }
}

struct ErrorCase {
    const char* name;
    const char* source;
    int line;
    const char* message;  // part of the message
};

TEST(Notec, ErrorsNameFileAndLine) {
    const ErrorCase cases[] = {
        {"unknown_note", "unit 3\nchannel 0 sine\nC4:1\nH4:2\n", 4, "unknown note"},
        {"lowercase_note", "unit 3\nchannel 0 sine\nc4:1\n", 3, "unknown note"},
        {"duration_zero", "unit 3\nchannel 0 sine\nC4:0\n", 3, "duration"},
        {"duration_big", "unit 3\nchannel 0 sine\n\nC4:256\n", 4, "duration"},
        {"len_zero", "unit 3\nchannel 0 sine\nlen 0\n", 3, "duration"},
        {"no_duration", "unit 3\nchannel 0 sine\nC4\n", 3, "no duration"},
        {"freq_zero", "unit 3\nchannel 0 sine\n0hz:1\n", 3, "frequency"},
        {"freq_big", "unit 3\nchannel 0 sine\n65536hz:1\n", 3, "frequency"},
        {"too_many", "unit 3\nchannel 0 sine\n[ [ [ C4:1 ]x100 ]x100 ]x7\n", 3, "too many records"},
        {"too_many_tail", "unit 3\nchannel 0 sine\nC4:1 tail 65534\n", 3, "too many records"},
        // The count holds the notes, the terminator and the tail: 65535 at most.
        {"too_many_repeated", "unit 3\nchannel 0 sine\n[ C4:1 ]x65535\n", 3, "too many records"},
        {"too_many_notes", "unit 3\nchannel 0 sine\n[ C4:1 ]x65534\nC4:1\n", 4,
         "too many records"},
        {"too_many_after_tail", "unit 3\nchannel 0 sine\nC4:1 tail 65533\nC4:1\n", 4,
         "too many records"},
        {"too_many_tails", "unit 3\nchannel 0 sine\nC4:1 tail 60000\ntail 5534\n", 4,
         "too many records"},
        {"unit_zero", "unit 0\n", 1, "out of range"},
        {"unit_big", "# x\nunit 256\n", 2, "out of range"},
        {"gain_big", "unit 3\nchannel 0 sine gain 101\n", 2, "out of range"},
        {"pan_big", "unit 3\nchannel 0 sine pan 101\n", 2, "out of range"},
        {"send_big", "unit 3\nchannel 0 sine send 200\n", 2, "out of range"},
        {"channel_16", "unit 3\nchannel 16 sine\n", 2, "out of range"},
        {"waveform_8", "unit 3\nchannel 0 8\n", 2, "waveform"},
        {"waveform_name", "unit 3\nchannel 0 organ\n", 2, "waveform"},
        {"no_unit", "channel 0 sine\nC4:1\n", 1, "unit"},
        {"note_first", "unit 3\nC4:1\n", 2, "before any 'channel'"},
        {"unclosed", "unit 3\nchannel 0 sine\n[ C4:1\n", 3, "repeat"},
        {"stray_close", "unit 3\nchannel 0 sine\nC4:1 ]x2\n", 3, "without a matching"},
        {"twice", "unit 3\nchannel 1 sine\nC4:1\nchannel 1 saw\n", 4, "already defined"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = compile(c.name, c.source);
        EXPECT_NE(r.status, 0);
        EXPECT_FALSE(r.wrote);
        const std::string where = temp_dir() + "/" + c.name + ".qnt:" + std::to_string(c.line) + ":";
        EXPECT_NE(r.err.find(where), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
