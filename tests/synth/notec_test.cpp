// The note compiler: what the notation compiles to, and its errors.
#include <gtest/gtest.h>

#include <sys/stat.h>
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
    t.channel(2, 7, 100, 50, 0,
              {{220, 10},
               {659, 1},
               {659, 1},
               {220, 10},
               {659, 1},
               {659, 1},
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
    } cases[] = {{"A4", 440}, {"A0", 28},   {"C0", 16},   {"C8", 4186}, {"E6", 1319},
                 {"B5", 988}, {"Db4", 277}, {"C#4", 277}, {"Cb4", 247}, {"B#3", 262}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        const Result r =
            compile("pitch", std::string("unit 3\nchannel 0 sine\n") + c.note + ":1\n");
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
        {"too_many_notes", "unit 3\nchannel 0 sine\n[ C4:1 ]x65534\nC4:1\n", 4, "too many records"},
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
        // Numbers past a long, and counts whose product or sum would
        // overflow one: refused before anything is expanded.
        {"repeat_past_long", "unit 3\nchannel 0 sine\n[ A4:1 A4:1 ]x4611686018427387905\n", 3,
         "out of range"},
        {"tail_largest_long", "unit 3\nchannel 0 sine\nA4:1 tail 9223372036854775807\n", 3,
         "out of range"},
        {"duration_past_long", "unit 3\nchannel 0 sine\nC4:99999999999999999999\n", 3,
         "out of range"},
        {"unit_past_long", "unit 99999999999999999999\n", 1, "out of range"},
        {"repeat_product", "unit 3\nchannel 0 sine\n[ C4:1 C4:1 C4:1 ]x30000\n", 3,
         "too many records"},
        {"empty_repeat", "unit 3\nchannel 0 sine\nC4:1 [ ]x3\n", 3, "empty repeat"},
        {"empty_repeat_huge", "unit 3\nchannel 0 sine\n[ ]x9223372036854775807\n", 3,
         "out of range"},
        {"empty_nested_repeat", "unit 3\nchannel 0 sine\n[ [ ]x2 ]x2\n", 3, "empty repeat"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = compile(c.name, c.source);
        EXPECT_NE(r.status, 0);
        EXPECT_FALSE(r.wrote);
        const std::string where =
            temp_dir() + "/" + c.name + ".qnt:" + std::to_string(c.line) + ":";
        EXPECT_NE(r.err.find(where), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// A source of many bad tokens gets twenty messages and a count of the
// rest; raw bytes in it are shown escaped, never echoed.
TEST(Notec, MessagesAreCappedAndEscaped) {
    std::string source = "unit 3\nchannel 0 sine\n";
    for (int i = 0; i < 1000; ++i) source += "C4:1 \x01\xff\x1b[31m:1 H9:1\n";
    const Result r = compile("many_errors", source);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.wrote);
    const std::vector<std::string> lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), 21u) << r.err;
    for (size_t i = 0; i < 20; ++i) {
        for (unsigned char c : lines[i]) ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << lines[i];
        EXPECT_NE(lines[i].find("unknown note"), std::string::npos) << lines[i];
    }
    EXPECT_NE(lines[0].find("'\\x01\\xFF\\x1B[31m'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[20].find("1980 more errors"), std::string::npos) << lines[20];
}

struct Invocation {
    int status;
    std::string err;
};

Invocation notec(const std::string& args) {
    const std::string err = temp_dir() + "/notec.err";
    const int raw =
        std::system((std::string(NOTEC_PATH) + " " + args + " > /dev/null 2> " + err).c_str());
    std::ifstream e(err);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
            std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>())};
}

// A write that fails (a full disk, a folder in the way) exits nonzero with
// one line, and leaves whatever was at the path as it was.
TEST(Notec, FailedWritesReportAndKeepTheTarget) {
    const std::string dir = temp_dir();
    const std::string src = dir + "/small.qnt";
    std::ofstream(src) << "unit 30\nchannel 0 square\n800hz:1 1600hz:1\n";
    const std::string folder = dir + "/in_the_way";
    std::system(("mkdir -p " + folder).c_str());
    const std::string kept = dir + "/kept.bin";
    const std::string bad = dir + "/bad.qnt";
    std::ofstream(bad) << "unit 30\nchannel 0 square\nH4:1\n";
    const struct {
        const char* name;
        std::string args;
        const char* message;
    } cases[] = {
        {"full disk", src + " /dev/full", "cannot write /dev/full: No space left on device"},
        {"folder", src + " " + folder, "Is a directory"},
        {"no such folder", src + " " + dir + "/none/x.bin", "No such file or directory"},
        {"bad source over a file", bad + " " + kept, "unknown note"},
        {"source is a folder", folder + " " + kept, "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(kept) << "old";
        const Invocation r = notec(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        std::ifstream k(kept);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(k), std::istreambuf_iterator<char>()),
                  "old");
    }
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    struct stat fst;
    ASSERT_EQ(stat(folder.c_str(), &fst), 0);
    EXPECT_TRUE(S_ISDIR(fst.st_mode));
}

TEST(Notec, CommandLine) {
    const std::string dir = temp_dir();
    const std::string src = dir + "/cli.qnt";
    std::ofstream(src) << "unit 30\nchannel 0 square\n800hz:1\n";
    const Invocation help = notec("--help");
    EXPECT_EQ(help.status, 0);
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"", "no FILE given"},
        {"one", "expected a source and an output"},
        {"a b c", "unexpected argument c"},
        {"--check", "no FILE given"},
        {"--check --effect", "no FILE given"},
        {"--check --check x", "--check given twice"},
        {"--effect a b", "--effect goes with --check"},
        {"--frobnicate x", "unknown option --frobnicate"},
        {src + " " + src, "the output is the source"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Invocation r = notec(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("notec: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    }
    std::ifstream kept(src);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
              "unit 30\nchannel 0 square\n800hz:1\n");
}

// The build-time check of compiled note data: what the synthesizer relies
// on without looking.
TEST(Notec, CheckProvesResourcesWellFormed) {
    auto with = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    TrackBuilder effect(30);
    effect.channel(0, 0, 100, 50, 0, {{800, 1}, {1600, 1}});
    const std::vector<uint8_t> good = effect.bytes();  // 97 + 3 records
    TrackBuilder silent(40);                           // every count 0
    TrackBuilder tail(3);
    tail.channel(2, 7, 100, 50, 0, {{440, 1}});
    std::vector<uint8_t> tailed = tail.bytes();  // a zero record after the terminator
    tailed[65 + 4] = 3;
    tailed.insert(tailed.end(), 3, 0);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool as_effect;
        const char* problem;  // nullptr: well-formed
    } cases[] = {
        {"effect", good, true, nullptr},
        {"silent track", silent.bytes(), false, nullptr},
        {"tail after the terminator", tailed, false, nullptr},
        {"silent effect", silent.bytes(), true, "channel 0 holds no records"},
        {"empty file", {}, false, "less than the 97-byte header"},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 60), false, "header"},
        {"stream cut", std::vector<uint8_t>(good.begin(), good.end() - 1), false, "counts make"},
        {"count too small", with(good, 65, 2), false, "counts make"},
        {"no terminator", with(good, good.size() - 1, 5), false, "no terminator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp_dir() + "/check.bin";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<long>(c.bytes.size()));
        const Invocation r =
            notec(std::string("--check ") + (c.as_effect ? "--effect " : "") + path);
        if (!c.problem) {
            EXPECT_EQ(r.status, 0) << r.err;
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(path + ": "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
        }
    }
}

}  // namespace
