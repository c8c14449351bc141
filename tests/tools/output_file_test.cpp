// Output files of the tools: every kind of target, every way writing can
// fail, and the PNG and WAV writers on top.
#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "tools/io/media_out.h"
#include "tools/io/output_file.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
    fs::path dir;
    explicit Scratch(const char* name)
        : dir(fs::path(testing::TempDir()) /
              ("quillar-output-" + std::string(name) + "-" + std::to_string(getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    // Names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes text to target through an OutputFile; the error when it failed.
std::string write_through(const std::string& target, const std::string& text, bool* ok) {
    OutputFile out;
    std::string error;
    *ok = output_open(&out, target, &error) && output_write(&out, text.data(), text.size()) &&
          output_commit(&out, &error);
    if (!*ok && error.empty()) error = output_error(out);
    if (!*ok) output_discard(&out);
    return error;
}

TEST(OutputFile, EveryKindOfTarget) {
    const Scratch s("kinds");
    std::ofstream(s.dir / "old.txt") << "old contents";
    fs::permissions(s.dir / "old.txt",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_directory(s.dir / "folder");
    std::ofstream(s.dir / "linked.txt") << "before";
    fs::create_symlink(s.dir / "linked.txt", s.dir / "link");
    struct Case {
        const char* name;
        std::string target;
        bool ok;
        const char* reason;  // part of the error when it fails
    } cases[] = {
        {"new file", (s.dir / "new.txt").string(), true, ""},
        {"existing file replaced", (s.dir / "old.txt").string(), true, ""},
        {"symbolic link followed", (s.dir / "link").string(), true, ""},
        {"folder refused", (s.dir / "folder").string(), false, "Is a directory"},
        {"missing folder", (s.dir / "none" / "x.txt").string(), false, "No such file"},
        {"character device written in place", "/dev/null", true, ""},
        {"full device", "/dev/full", false, "No space left on device"},
        {"no name", "", false, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        const std::string error = write_through(c.target, "new contents", &ok);
        EXPECT_EQ(ok, c.ok) << error;
        if (!c.ok) {
            EXPECT_EQ(error.rfind("cannot write " + c.target + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
    EXPECT_EQ(read_text(s.dir / "new.txt"), "new contents");
    EXPECT_EQ(read_text(s.dir / "old.txt"), "new contents");
    EXPECT_EQ(fs::status(s.dir / "old.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(fs::is_symlink(s.dir / "link"));
    EXPECT_EQ(read_text(s.dir / "linked.txt"), "new contents");
    EXPECT_TRUE(fs::is_directory(s.dir / "folder"));
    EXPECT_TRUE(fs::exists("/dev/full"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    // Nothing else was left beside the targets.
    EXPECT_EQ(s.names(),
              (std::vector<std::string>{"folder", "link", "linked.txt", "new.txt", "old.txt"}));
}

// Links, loops and the run's own files: the writer follows a link to what
// it names (making a file not made yet), never replaces the link itself,
// and refuses what it must not write, leaving everything as it was.
TEST(OutputFile, HostileTargets) {
    const Scratch s("hostile");
    fs::create_directory(s.dir / "real");
    std::ofstream(s.dir / "keys.txt") << "10 space tap";
    const struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links;  // link, what it names
        const char* target;
        bool ok;
        const char* reason;   // part of the error when it fails
        const char* written;  // the file that holds the bytes when it works
    } cases[] = {
        {"a link to a file not made yet",
         {{"new.wav", "real/track.wav"}},
         "new.wav",
         true,
         "",
         "real/track.wav"},
        {"an absolute link to a file not made yet",
         {{"abs.wav", "@real/abs.wav"}},
         "abs.wav",
         true,
         "",
         "real/abs.wav"},
        {"a chain of links",
         {{"one", "two"}, {"two", "real/chain.wav"}},
         "one",
         true,
         "",
         "real/chain.wav"},
        {"a link through a link's folder",
         {{"dir", "real"}, {"real/rel", "rel.wav"}},
         "dir/rel",
         true,
         "",
         "real/rel.wav"},
        {"a link into a missing folder",
         {{"lost.wav", "nowhere/track.wav"}},
         "lost.wav",
         false,
         "No such file or directory (the link leads to ",
         nullptr},
        {"a loop of links", {{"a", "b"}, {"b", "a"}}, "a", false, "Too many levels", nullptr},
        {"a link onto a protected file",
         {{"onto-keys.png", "keys.txt"}},
         "onto-keys.png",
         false,
         "it is the run's keys file",
         nullptr},
        {"the protected file itself", {}, "keys.txt", false, "it is the run's keys file", nullptr},
        {"the protected file by another path",
         {},
         "real/../keys.txt",
         false,
         "it is the run's keys file",
         nullptr},
    };
    output_protect((s.dir / "keys.txt").string(), "it is the run's keys file");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [link, to] : c.links) {
            const fs::path named = to[0] == '@' ? s.dir / (to + 1) : fs::path(to);
            fs::create_symlink(named, s.dir / link);
        }
        bool ok = false;
        const std::string error = write_through((s.dir / c.target).string(), "bytes", &ok);
        EXPECT_EQ(ok, c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
        if (c.written) {
            EXPECT_EQ(read_text(s.dir / c.written), "bytes");
        }
        // Every link is still a link; the keys are untouched.
        for (const auto& [link, to] : c.links) EXPECT_TRUE(fs::is_symlink(s.dir / link)) << link;
        EXPECT_EQ(read_text(s.dir / "keys.txt"), "10 space tap");
    }
    // No temporary file was left anywhere.
    for (const auto& e : fs::recursive_directory_iterator(s.dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// A run ended by SIGKILL mid-write leaves its temporary file: the next
// write of the same target removes it, when the run that made it is gone,
// and keeps it while that run goes on (a second writer) or when it is
// another target's.
TEST(OutputFile, StaleTemporaryFilesOfDeadRunsAreRemoved) {
    const Scratch s("stale");
    // A process id no system hands out (past the kernel's largest).
    const std::string dead = "99999999";
    const std::string alive = std::to_string(getppid());
    const struct {
        const char* name;
        std::string file;
        bool kept;
    } cases[] = {
        {"a dead run's, of the target", ".out.wav.tmp-" + dead + "-a1b2c3", false},
        {"a running process's, of the target", ".out.wav.tmp-" + alive + "-a1b2c3", true},
        {"a dead run's, of another target", ".other.wav.tmp-" + dead + "-a1b2c3", true},
        {"a name of another form", ".out.wav.tmp-a1b2c3", true},
        {"a name with more after it", ".out.wav.tmp-" + dead + "-a1b2c3x", true},
    };
    for (const auto& c : cases) std::ofstream(s.dir / c.file) << "left over";
    bool ok = false;
    const std::string error = write_through((s.dir / "out.wav").string(), "new", &ok);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(read_text(s.dir / "out.wav"), "new");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(s.dir / c.file), c.kept);
    }
}

// Files after the first in one folder (a shot a frame) are made without
// resolving the folder again: each is still checked as the first was.
TEST(OutputFile, LaterFilesInOneFolderAreCheckedAsTheFirst) {
    const Scratch s("later");
    const Scratch other("later-other");
    const std::string dead = "99999999";
    std::ofstream(s.dir / (".second.txt.tmp-" + dead + "-a1b2c3")) << "left over";
    std::ofstream(other.dir / "elsewhere.txt") << "before";
    fs::create_symlink(other.dir / "elsewhere.txt", s.dir / "link");
    fs::create_symlink(other.dir / "missing" / "x.txt", s.dir / "dangling");
    fs::create_directory(s.dir / "sub");
    output_protect((s.dir / "sound.wav").string(), "it is the run's sound");
    bool ok = false;
    ASSERT_EQ(write_through((s.dir / "first.txt").string(), "first", &ok), "");
    ASSERT_TRUE(ok);
    const struct {
        const char* name;
        std::string target;
        const char* reason;  // empty when it is written
    } cases[] = {
        {"a new name, a dead run's temporary file of it removed", (s.dir / "second.txt").string(),
         ""},
        {"a protected name not made yet", (s.dir / "sound.wav").string(), "the run's sound"},
        {"a link, followed", (s.dir / "link").string(), ""},
        {"a link into a missing folder", (s.dir / "dangling").string(), "the link leads to"},
        {"a folder", (s.dir / "sub").string(), "Is a directory"},
        {"the folder by another path", (s.dir / "sub" / ".." / "third.txt").string(), ""},
        {"a folder that is not there", (s.dir / "none" / "x.txt").string(), "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = write_through(c.target, "later", &ok);
        EXPECT_EQ(ok, *c.reason == 0) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_EQ(read_text(s.dir / "second.txt"), "later");
    EXPECT_EQ(read_text(other.dir / "elsewhere.txt"), "later");
    EXPECT_TRUE(fs::is_symlink(s.dir / "link"));
    EXPECT_EQ(read_text(s.dir / "third.txt"), "later");
    EXPECT_EQ(s.names(), (std::vector<std::string>{"dangling", "first.txt", "link", "second.txt",
                                                   "sub", "third.txt"}));
}

// An exception on the way out of a tool (an exhausted allocation) leaves no
// temporary file: the outputs under way remove theirs as they are dropped.
TEST(OutputFile, AnExceptionLeavesNoTemporaryFile) {
    const Scratch s("unwind");
    std::ofstream(s.dir / "old.wav") << "old";
    for (const char* kind : {"file", "wav"}) {
        SCOPED_TRACE(kind);
        try {
            std::string error;
            if (std::string(kind) == "file") {
                OutputFile out;
                ASSERT_TRUE(output_open(&out, (s.dir / "new.txt").string(), &error)) << error;
                ASSERT_TRUE(output_write(&out, "half", 4));
                EXPECT_EQ(s.names().size(), 2u);  // old.wav and the temporary file
                throw std::bad_alloc();
            }
            WavOut wav;
            ASSERT_TRUE(wav_open(&wav, (s.dir / "old.wav").string(), 192000, 16384, &error))
                << error;
            const std::vector<int16_t> block(2 * 16384, 7);
            ASSERT_TRUE(wav_append(&wav, block.data(), 16384));
            EXPECT_EQ(s.names().size(), 2u);
            throw std::bad_alloc();
        } catch (const std::bad_alloc&) {
        }
        EXPECT_EQ(s.names(), std::vector<std::string>{"old.wav"});
        EXPECT_EQ(read_text(s.dir / "old.wav"), "old");
    }
}

// Names of every length the file system takes: the temporary name beside
// the target is shortened to fit, and the file keeps its whole name.
TEST(OutputFile, NamesUpToTheLimit) {
    const Scratch s("long");
    for (size_t length : {1u, 200u, 243u, 244u, 250u, 254u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        bool ok = false;
        const std::string error = write_through((s.dir / name).string(), "long", &ok);
        EXPECT_TRUE(ok) << error;
        EXPECT_EQ(read_text(s.dir / name), "long");
        EXPECT_EQ(s.names(), std::vector<std::string>{name});
        fs::remove(s.dir / name);
    }
    bool ok = true;
    const std::string error = write_through((s.dir / std::string(256, 'n')).string(), "x", &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("File name too long"), std::string::npos) << error;
    EXPECT_TRUE(s.names().empty());
}

// A name goes into a message escaped and cut, never raw.
TEST(OutputFile, NamesInMessagesAreEscaped) {
    const Scratch s("escaped");
    const struct {
        const char* name;
        std::string target;
        std::string shown;
    } cases[] = {
        {"a newline", (s.dir / "none" / "a\nb").string(), (s.dir / "none").string() + "/a\\x0Ab"},
        {"an escape sequence", (s.dir / "none" / "\x1b[2J").string(),
         (s.dir / "none").string() + "/\\x1B[2J"},
        {"a backslash", (s.dir / "none" / "a\\b").string(), (s.dir / "none").string() + "/a\\x5Cb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = true;
        const std::string error = write_through(c.target, "x", &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.rfind("cannot write " + c.shown + ": No such file", 0), 0u) << error;
    }
    bool ok = true;
    const std::string error =
        write_through((s.dir / "none" / std::string(2000, 'x')).string(), "x", &ok);
    EXPECT_FALSE(ok);
    EXPECT_LT(error.size(), 700u) << error;
    EXPECT_NE(error.find("more bytes)"), std::string::npos) << error;
}

// Whether an output would take the place of an input.
TEST(OutputFile, OutputsThatNameAnInput) {
    const Scratch s("inputs");
    std::ofstream(s.dir / "in.txt") << "input";
    fs::create_symlink(s.dir / "in.txt", s.dir / "link");
    fs::create_directory(s.dir / "sub");
    const std::string in = (s.dir / "in.txt").string();
    const struct {
        const char* name;
        std::string target;
        bool same;
    } cases[] = {
        {"the same path", in, true},
        {"through a folder and back", (s.dir / "sub" / ".." / "in.txt").string(), true},
        {"through a link", (s.dir / "link").string(), true},
        {"another file", (s.dir / "out.txt").string(), false},
        {"a device", "/dev/null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(output_names_input(c.target, in), c.same);
    }
}

TEST(OutputFile, ReadOnlyFileIsRefusedAndKept) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const Scratch s("readonly");
    const fs::path target = s.dir / "locked.txt";
    std::ofstream(target) << "keep me";
    fs::permissions(target, fs::perms::owner_read);
    bool ok = true;
    const std::string error = write_through(target.string(), "lost", &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    EXPECT_EQ(read_text(target), "keep me");
    EXPECT_EQ(s.names(), std::vector<std::string>{"locked.txt"});
}

// A failure at any step leaves the target as it was and no temporary file.
TEST(OutputFile, FailedWriteKeepsTheOldFile) {
    const Scratch s("failed");
    const fs::path target = s.dir / "kept.txt";
    std::ofstream(target) << "the old file";
    OutputFile out;
    std::string error;
    ASSERT_TRUE(output_open(&out, target.string(), &error)) << error;
    EXPECT_TRUE(output_write(&out, "half", 4));
    output_fail(&out, "the encoder gave up");
    EXPECT_FALSE(output_write(&out, "more", 4));
    EXPECT_FALSE(output_commit(&out, &error));
    EXPECT_EQ(error, "cannot write " + target.string() + ": the encoder gave up");
    EXPECT_EQ(read_text(target), "the old file");
    EXPECT_EQ(s.names(), std::vector<std::string>{"kept.txt"});

    ASSERT_TRUE(output_open(&out, target.string(), &error)) << error;
    output_write(&out, "abandoned", 9);
    output_discard(&out);
    EXPECT_EQ(read_text(target), "the old file");
    EXPECT_EQ(s.names(), std::vector<std::string>{"kept.txt"});
}

// A file size limit stands in for a full disk: writes past it fail
// (SIGXFSZ ignored, as a shell's `ulimit -f` with the signal trapped).
TEST(OutputFile, FileSizeLimitFailsTheWrite) {
    // The first file of a folder goes through a named temporary file, a
    // later one through a file with no name until it is whole.
    const struct {
        const char* name;
        bool later;
    } cases[] = {{"the first file of its folder", false}, {"a later file of its folder", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Scratch s(c.later ? "limit-later" : "limit");
        bool ok = false;
        if (c.later) {
            ASSERT_EQ(write_through((s.dir / "first.bin").string(), "small", &ok), "");
        }
        const fs::path target = s.dir / "big.bin";
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        ok = true;
        const std::string error = write_through(target.string(), std::string(200 * 1024, 'x'), &ok);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find("File too large"), std::string::npos) << error;
        EXPECT_EQ(s.names(),
                  c.later ? std::vector<std::string>{"first.bin"} : std::vector<std::string>{});
    }
}

TEST(OutputFile, MakeDirCreatesParentsAndRefusesFiles) {
    const Scratch s("dirs");
    std::string error;
    EXPECT_TRUE(output_make_dir((s.dir / "a" / "b" / "c").string(), &error)) << error;
    EXPECT_TRUE(fs::is_directory(s.dir / "a" / "b" / "c"));
    EXPECT_TRUE(output_make_dir((s.dir / "a").string(), &error)) << error;
    std::ofstream(s.dir / "file") << "x";
    EXPECT_FALSE(output_make_dir((s.dir / "file").string(), &error));
    EXPECT_EQ(error.rfind("cannot create " + (s.dir / "file").string() + ": ", 0), 0u) << error;
    EXPECT_FALSE(output_make_dir((s.dir / "file" / "sub").string(), &error));
}

// Reads a sound file back with libsndfile: frames, channels, rate, samples.
struct Sound {
    bool ok = false;
    int format = 0;
    SF_INFO info{};
    std::vector<int16_t> samples;
};

Sound read_sound(const fs::path& path) {
    Sound s;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &s.info);
    if (!f) return s;
    s.samples.resize(static_cast<size_t>(s.info.frames) * s.info.channels);
    s.ok = sf_readf_short(f, s.samples.data(), s.info.frames) == s.info.frames;
    s.format = s.info.format;
    sf_close(f);
    return s;
}

TEST(WavOut, PlainWavAndRf64WhenTheRunCouldPassFourGiB) {
    const Scratch s("wav");
    std::vector<int16_t> block(2 * 1000);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(i * 37 - 20000);
    struct Case {
        const char* name;
        uint64_t max_frames;
    } cases[] = {
        {"small", 3000},
        {"the most a plain WAV holds", WAV_MAX_DATA_BYTES / 4},
        // 1 000 000 frames of the recorder: 12.8 GB of sound at most; the
        // file begins as RF64 and, having stayed small, ends as a WAV.
        {"past 4 GiB", 1000000ull * 3200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = s.dir / "out.wav";
        WavOut wav;
        std::string error;
        ASSERT_TRUE(wav_open(&wav, path.string(), 192000, c.max_frames, &error)) << error;
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(wav_append(&wav, block.data(), 1000));
        ASSERT_TRUE(wav_close(&wav, &error)) << error;
        const Sound sound = read_sound(path);
        ASSERT_TRUE(sound.ok);
        EXPECT_EQ(sound.info.frames, 3000);
        EXPECT_EQ(sound.info.channels, 2);
        EXPECT_EQ(sound.info.samplerate, 192000);
        EXPECT_EQ(sound.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
        EXPECT_EQ(std::vector<int16_t>(sound.samples.begin(), sound.samples.begin() + 2000), block);
        if (c.max_frames <= WAV_MAX_DATA_BYTES / 4) {
            EXPECT_EQ(fs::file_size(path), WAV_HEADER_BYTES + 3000u * 4);
        }
        EXPECT_EQ(s.names(), std::vector<std::string>{"out.wav"});
    }
}

TEST(WavOut, FailedWriteLeavesNoFile) {
    const Scratch s("wavfail");
    std::vector<int16_t> block(2 * 16384, 1000);
    WavOut wav;
    std::string error;
    ASSERT_TRUE(wav_open(&wav, "/dev/full", 192000, 16384 * 8, &error)) << error;
    // Buffered writes may seem to succeed; the failure shows by the close.
    for (int i = 0; i < 8; ++i) wav_append(&wav, block.data(), 16384);
    EXPECT_FALSE(wav_close(&wav, &error));
    EXPECT_NE(error.find("cannot write /dev/full: "), std::string::npos) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    // Into a folder that is not there: refused at open, nothing made.
    EXPECT_FALSE(wav_open(&wav, (s.dir / "none" / "a.wav").string(), 192000, 10, &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_TRUE(s.names().empty());
}

// What a reader gets back from a written picture: every pixel as it was
// (the top byte, which pictures do not hold, left out), for pictures of
// the kinds the tools write: flat areas, repeated rows and busy ones; with
// 2, 4 and 16 colours (palettes of 1, 2 and 4 bits a pixel) and one colour
// more than each, rows that end inside a byte, colours that differ only in
// the top byte; written top row first and from bottom-up memory.
TEST(PngWrite, ReadsBackPixelForPixel) {
    const Scratch s("png-read");
    struct Picture {
        const char* name;
        int32_t width, height;
        uint32_t (*pixel)(int32_t x, int32_t y);
    };
    const Picture pictures[] = {
        {"flat", 9, 7, [](int32_t, int32_t) { return 0xFF102030u; }},
        {"rows repeated in threes, darker first rows", 48, 30,
         [](int32_t x, int32_t y) {
             const uint32_t c = static_cast<uint32_t>((x / 3) * 37 + (y / 3) * 11) & 0xFF;
             return y % 3 == 0 ? c / 2 << 8 : c << 16 | c << 8 | (255 - c);
         }},
        {"busy", 31, 17,
         [](int32_t x, int32_t y) {
             return (static_cast<uint32_t>(x * 2654435761u) ^ static_cast<uint32_t>(y * 40503u)) |
                    0xAB000000u;
         }},
        {"2 colours, runs and single pixels", 75, 9,
         [](int32_t x, int32_t y) {
             return ((x / 25 + y) % 2 != 0) != (x == 3 * y) ? 0x00FFFFFFu : 0x00000010u;
         }},
        {"3 colours", 13, 5,
         [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + y) % 3) * 0x404040u; }},
        {"4 colours, the top byte differing", 37, 6,
         [](int32_t x, int32_t y) {
             return static_cast<uint32_t>((x * y) % 4) * 0x102030u | static_cast<uint32_t>(x) << 24;
         }},
        {"5 colours", 21, 4, [](int32_t x, int32_t) { return static_cast<uint32_t>(x % 5) << 16; }},
        {"16 colours", 67, 3,
         [](int32_t x, int32_t y) { return static_cast<uint32_t>((x / 2 + y) % 16) * 0x0F0F0Fu; }},
        {"17 colours", 40, 3,
         [](int32_t x, int32_t) { return static_cast<uint32_t>(x % 17) * 0x010203u; }},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) pixels.push_back(p.pixel(x, y));
        for (bool bottom_up : {false, true}) {
            SCOPED_TRACE(bottom_up ? "bottom up" : "top down");
            const std::string path = (s.dir / "p.png").string();
            std::string error;
            if (bottom_up) {
                std::vector<uint32_t> flipped;
                for (int32_t y = p.height - 1; y >= 0; --y)
                    for (int32_t x = 0; x < p.width; ++x) flipped.push_back(p.pixel(x, y));
                const uint32_t* top = flipped.data() + static_cast<size_t>(p.height - 1) * p.width;
                ASSERT_TRUE(png_write_rows(path, top, -p.width, p.width, p.height, &error))
                    << error;
            } else {
                ASSERT_TRUE(png_write(path, pixels.data(), p.width, p.height, &error)) << error;
            }
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
            image.format = PNG_FORMAT_RGB;
            std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
            ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
            ASSERT_EQ(image.width, static_cast<uint32_t>(p.width));
            ASSERT_EQ(image.height, static_cast<uint32_t>(p.height));
            for (size_t i = 0; i < pixels.size(); ++i) {
                const uint32_t got =
                    static_cast<uint32_t>(rgb[3 * i]) << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
                ASSERT_EQ(got, pixels[i] & 0xFFFFFF) << "pixel " << i;
            }
        }
    }
}

TEST(PngWrite, WritesWholePicturesAndReportsFailures) {
    const Scratch s("png");
    const std::vector<uint32_t> pixels(6 * 4, 0x123456);
    std::string error;
    EXPECT_TRUE(png_write((s.dir / "a.png").string(), pixels.data(), 6, 4, &error)) << error;
    const std::string bytes = read_text(s.dir / "a.png");
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_FALSE(png_write("/dev/full", pixels.data(), 6, 4, &error));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
    fs::create_directory(s.dir / "b.png");
    EXPECT_FALSE(png_write((s.dir / "b.png").string(), pixels.data(), 6, 4, &error));
    EXPECT_NE(error.find("Is a directory"), std::string::npos);
    EXPECT_EQ(s.names(), (std::vector<std::string>{"a.png", "b.png"}));
}

}  // namespace
