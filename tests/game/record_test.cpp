// quillar-record: its command line (as a program), and the stability of its
// output for the documented scripted run (in-process, against a checked-in
// table of frame hashes at the scene boundaries).
//
// To regenerate on purpose (after a deliberate change to what the game
// draws or to its random field), run this test program with
// QUILLAR_REGENERATE=1: it rewrites docs/quillar-run.keys, the table
// tests/game/frame_hashes.txt and the scene pictures in docs/.
#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "game/scenes.h"
#include "platform/headless/headless.h"
#include "synth/synth_test.h"
#include "tests/game/game_harness.h"
#include "tools/record/recorder.h"
#include "tools/record/shot_queue.h"

namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

bool read_png(const std::string& path, Picture* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    const bool ok = png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr) != 0;
    for (uint32_t& p : out->pixels) p &= 0xFFFFFF;
    return ok;
}

uint64_t picture_hash(const Picture& p) {
    harness::Screen s{p.pixels};
    return s.hash();
}

// A fresh folder for one test's files, removed again at its end. Per
// process, so that parallel runs from several build folders do not meet.
struct Scratch {
    fs::path dir;
    explicit Scratch(const char* name)
        : dir(fs::path(testing::TempDir()) /
              ("quillar-record-" + std::string(name) + "-" + std::to_string(getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    operator const fs::path&() const { return dir; }
};

struct Outcome {
    int status;
    std::string err;
};

std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the recorder in dir (so relative paths land there), after `prefix`.
Outcome run_tool(const std::string& args, const fs::path& dir, const std::string& prefix = "") {
    const fs::path err = dir / "stderr.txt";
    // The folder holds for every command of the line, a prefix that puts
    // one in the background too.
    const std::string command = "cd " + dir.string() + " || exit 1; " + prefix +
                                std::string(QUILLAR_RECORD_BIN) + " " + args + " 2>" +
                                err.string() + " >/dev/null";
    // bash, for $'...' arguments holding raw bytes.
    const int raw = std::system(("bash -c " + shell_quoted(command)).c_str());
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

TEST(RecordCli, BadCommandLinesAreUsageErrors) {
    const Scratch scratch_dir("cli");
    const fs::path& dir = scratch_dir;
    std::ofstream(dir / "bad.keys") << "# a comment\n\n40 space tap\n41 space sideways\n";
    std::ofstream(dir / "short.keys") << "12 left\n";
    std::ofstream(dir / "good.keys") << "3 space tap\n";
    struct Case {
        const char* name;
        std::string args;
        const char* message;
    } cases[] = {
        {"no frames", "", "--frames is required"},
        {"unknown option", "--frames 5 --colour red", "unknown option --colour"},
        {"missing value", "--frames", "--frames needs a value"},
        {"bad number", "--frames 12x",
         "--frames takes a whole number from 1 to 4294967295, not '12x'"},
        {"zero frames", "--frames 0", "not '0'"},
        {"past 32 bits", "--frames 4294967296", "not '4294967296'"},
        {"hexadecimal", "--frames 0x28", "not '0x28'"},
        {"a plus sign", "--frames +5", "not '+5'"},
        {"negative seed", "--frames 5 --seed -3",
         "--seed takes a whole number from 0 to 18446744073709551615, not '-3'"},
        {"seed past 64 bits", "--frames 5 --seed 18446744073709551616",
         "--seed takes a whole number"},
        {"refresh past 1000", "--frames 5 --refresh 1001", "from 0 to 1000, not '1001'"},
        {"bad desktop", "--frames 5 --desktop 1920by1080", "--desktop takes WIDTHxHEIGHT"},
        {"bad shots", "--frames 5 --shots 3,,4", "--shots takes frame numbers from 1 to 5"},
        {"missing keys file", "--frames 5 --keys " + (dir / "none.keys").string(), "cannot read"},
        {"bad keys line", "--frames 5 --keys " + (dir / "bad.keys").string(), "line 4"},
        {"short keys line", "--frames 5 --keys " + (dir / "short.keys").string(), "line 1"},
        {"option twice", "--frames 5 --frames 6", "--frames given twice"},
        {"keys twice", "--frames 5 --keys " + (dir / "good.keys").string() + " --keys x",
         "--keys given twice"},
        {"flag twice", "--frames 5 --window --window", "--window given twice"},
        {"a flag with a value", "--frames 5 --window=yes", "--window takes no value"},
        {"shot after the last frame", "--frames 3 --shots 1,5000", "frame 5000 is after the last"},
        {"endless keys file", "--frames 5 --keys /dev/zero", "larger than 16 MiB"},
        {"keys file is a folder", "--frames 5 --keys " + dir.string(), "Is a directory"},
        {"raw bytes shown escaped", "--frames $'1\\n2'", "not '1\\x0A2'"},
        {"a stray argument", "--frames 5 extra", "unexpected argument extra"},
        // No output takes the place of an input or of another output.
        {"sound over the keys",
         "--frames 5 --keys " + (dir / "good.keys").string() + " --wav " +
             (dir / "good.keys").string(),
         "is the keys file"},
        {"sound over a shot",
         "--frames 5 --shots 2 --out " + dir.string() + " --wav " +
             (dir / "frame-000002.png").string(),
         "is one of the shots"},
        {"sound over every shot",
         "--frames 5 --shots all --out " + dir.string() + " --wav " +
             (dir / "x" / ".." / "frame-000005.png").string(),
         "is one of the shots"},
        {"a shot over the keys",
         "--frames 5 --shots 1 --out " + dir.string() + " --keys " +
             (dir / "frame-000001.png").string(),
         "is one of the shots"},
    };
    std::ofstream(dir / "frame-000001.png") << "3 space tap\n";
    fs::create_directories(dir / "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run_tool(c.args, dir);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err.rfind("quillar-record: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("(see quillar-record --help)"), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << "one line";
    }
    // What differs from a shot is no shot: a frame that gets none, another name.
    for (const std::string& wav :
         {std::string("frame-000003.png"), std::string("frame-000002.wav")}) {
        const char* argv[] = {"quillar-record", "--frames",  "5",     "--shots", "2",
                              "--out",          dir.c_str(), "--wav", nullptr};
        const std::string path = (dir / wav).string();
        argv[8] = path.c_str();
        RecordOptions o;
        std::string error;
        EXPECT_TRUE(record_parse(9, argv, &o, &error)) << wav << ": " << error;
    }
}

TEST(RecordCli, KeysScriptParsing) {
    std::vector<KeyEvent> events;
    std::string error;
    ASSERT_TRUE(record_parse_keys(
        "5 up down\n# x\n3 0x41 tap\n\n7 focus lost  # why\n8 focus gained\n5 up up\n", &events,
        &error))
        << error;
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].frame, 3u);  // sorted by frame, file order within one
    EXPECT_EQ(events[0].key, 0x41);
    EXPECT_EQ(events[0].kind, KeyEvent::KEY_DOWN);
    EXPECT_EQ(events[1].frame, 4u);
    EXPECT_EQ(events[1].kind, KeyEvent::KEY_UP_EVENT);
    EXPECT_EQ(events[2].kind, KeyEvent::KEY_DOWN);
    EXPECT_EQ(events[2].key, 0x26);
    EXPECT_EQ(events[3].kind, KeyEvent::KEY_UP_EVENT);
    EXPECT_EQ(events[4].kind, KeyEvent::FOCUS_LOST);
    EXPECT_EQ(events[5].kind, KeyEvent::FOCUS_GAINED);
    for (const char* bad :
         {"0 space tap", "5 space", "5 enter tap", "5 space tap now", "x space tap", "5 focus away",
          "5 0x100 tap", "5 0xffffff41 tap", "5 0x00000041x tap"}) {
        EXPECT_FALSE(record_parse_keys(std::string("1 up tap\n") + bad + "\n", &events, &error))
            << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

// A script that does not read says why: the encoding it was saved in, a
// frame out of range, rather than the form of a line.
TEST(RecordCli, KeysScriptMessagesNameTheCause) {
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "1 space tap\n",
         "keys line 1: a byte-order mark"},
        {"UTF-16 with its mark",
         std::string("\xFF\xFE"
                     "1\0 \0",
                     6),
         "is UTF-16"},
        {"UTF-16 big-endian with its mark",
         std::string("\xFE\xFF\0"
                     "1\0 ",
                     6),
         "is UTF-16"},
        {"UTF-16 without a mark", std::string("1\0 \0s\0", 6), "is UTF-16"},
        {"frame 0", "1 up tap\n0 space tap\n", "keys line 2: frame 0 (frames count from 1)"},
        {"frame 000", "000 space tap\n", "keys line 1: frame 000 (frames count from 1)"},
        {"frame 2^32", "4294967296 space tap\n",
         "keys line 1: frame 4294967296 is past the last frame a run has (4294967295)"},
        {"a frame of 30 digits", std::string(30, '9') + " space tap\n", "is past the last frame"},
        {"a word for a frame", "soon space tap\n", "keys line 1: expected 'FRAME KEY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KeyEvent> events;
        std::string error;
        EXPECT_FALSE(record_parse_keys(c.text, &events, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::vector<KeyEvent> events;
    std::string error;
    EXPECT_TRUE(record_parse_keys("4294967295 space down\n", &events, &error)) << error;
}

// Frame numbers are decimal even with leading zeros (as in the shot file
// names); on the command line numbers are decimal only, in the keys script a
// key code may be written 0x41.
TEST(RecordCli, NumbersAreDecimal) {
    struct Case {
        std::vector<const char*> args;
        uint32_t frames;
        std::vector<uint32_t> shots;
        uint64_t seed;
    } cases[] = {
        {{"--frames", "040", "--shots", "000031,010,08"}, 40, {31, 10, 8}, 1},
        {{"--frames", "40", "--seed", "010"}, 40, {}, 10},
        {{"--frames=9", "--seed=18446744073709551615"}, 9, {}, UINT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<const char*> argv = {"quillar-record"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RecordOptions o;
        std::string error;
        ASSERT_TRUE(record_parse(static_cast<int>(argv.size()), argv.data(), &o, &error)) << error;
        EXPECT_EQ(o.frames, c.frames);
        EXPECT_EQ(o.shots, c.shots);
        EXPECT_EQ(o.seed, c.seed);
    }
    for (const char* bad : {"0x", "0xg", "1a", "0x-1", "0x28", "+4", " 4", "4 "}) {
        SCOPED_TRACE(bad);
        const char* argv[] = {"quillar-record", "--frames", bad};
        RecordOptions o;
        std::string error;
        EXPECT_FALSE(record_parse(3, argv, &o, &error));
    }
    std::vector<KeyEvent> events;
    std::string error;
    ASSERT_TRUE(record_parse_keys("0031 space tap\n", &events, &error)) << error;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].frame, 31u);
    EXPECT_EQ(events[1].frame, 32u);
    // A NUL inside a token refuses the line instead of cutting the token.
    for (const std::string& line :
         {std::string("5\0 space tap\n", 13), std::string("5 space\0x tap\n", 14),
          std::string("5 0x41\0 tap\n", 12), std::string("5 space tap\0\n", 13)}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(record_parse_keys("1 up tap\n" + line, &events, &error));
        EXPECT_NE(error.find("line 2: a NUL byte"), std::string::npos) << error;
    }
}

TEST(RecordCli, ShotsAndSound) {
    const Scratch scratch_dir("shots");
    const fs::path& dir = scratch_dir;
    struct Case {
        const char* name;
        std::string args;
        int width, height;
    } cases[] = {
        {"screen", "--shots 1,31,60", 192, 320},
        {"window", "--shots 31,60,1 --window", 576, 960},
        {"window, small desktop", "--shots 31,60,1 --window --desktop 800x600", 192, 320},
        {"window, threaded", "--shots 31,60,1 --window --refresh 75", 576, 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        const Outcome o =
            run_tool("--frames 60 " + c.args + " --out " + (dir / "out").string(), dir);
        ASSERT_EQ(o.status, 0) << o.err;
        for (const char* f : {"frame-000001.png", "frame-000031.png", "frame-000060.png"}) {
            Picture p;
            ASSERT_TRUE(read_png((dir / "out" / f).string(), &p)) << f;
            EXPECT_EQ(p.width, c.width);
            EXPECT_EQ(p.height, c.height);
        }
        Picture black, intro;
        read_png((dir / "out" / "frame-000001.png").string(), &black);
        read_png((dir / "out" / "frame-000031.png").string(), &intro);
        EXPECT_EQ(std::count(black.pixels.begin(), black.pixels.end(), 0u),
                  static_cast<long>(black.pixels.size()));
        EXPECT_GT(std::count(intro.pixels.begin(), intro.pixels.end(), 0x007000u), 0);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 3);
    }

    // The sound: 200 frames of device time are 640000 sample frames, so 39
    // whole blocks of 16384 were played, the two silent priming blocks first.
    const fs::path wav = dir / "run.wav";
    ASSERT_EQ(run_tool("--frames 200 --wav " + wav.string(), dir).status, 0);
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 39u * 16384u * 4u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
    uint32_t rate = 0, data = 0;
    std::memcpy(&rate, bytes.data() + 24, 4);
    std::memcpy(&data, bytes.data() + 40, 4);
    EXPECT_EQ(rate, 192000u);
    EXPECT_EQ(data, 39u * 16384u * 4u);
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.data() + 44);
    const size_t priming = 2 * 16384 * 2;
    EXPECT_EQ(std::count(samples, samples + priming, 0), static_cast<long>(priming));
    EXPECT_LT(std::count(samples + priming, samples + 39 * 16384 * 2, 0),
              static_cast<long>(37 * 16384 * 2));  // effect 0 of the intro sounds
}

// The shot queue writes every shot handed over, in order, and nothing
// after the first that fails to be encoded or written: the shots before it
// are all there, whichever stage failed, however far the others had got.
TEST(ShotQueue, WritesInOrderAndNothingAfterAFailure) {
    struct Log {
        uint32_t fail_encoding = 0, fail_writing = 0;  // 0: none
        std::vector<uint32_t> written;
    };
    const auto encode = [](void* user, QueuedShot& shot) {
        const Log& log = *static_cast<Log*>(user);
        shot.bytes.assign(1, static_cast<uint8_t>(shot.frame));
        return shot.frame != log.fail_encoding;
    };
    const auto write = [](void* user, const QueuedShot& shot) {
        Log& log = *static_cast<Log*>(user);
        EXPECT_EQ(shot.bytes.size(), 1u);
        if (shot.frame == log.fail_writing) return false;
        log.written.push_back(shot.frame);
        return true;
    };
    const struct {
        const char* name;
        uint32_t fail_encoding, fail_writing;
        uint32_t written;  // frames 1..written are written
    } cases[] = {
        {"none fails", 0, 0, 40},
        {"the first fails to encode", 1, 0, 0},
        {"one fails to encode", 13, 0, 12},
        {"one fails to be written", 0, 9, 8},
        {"the last fails to be written", 0, 40, 39},
        {"both, the encoding first", 5, 30, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log log{c.fail_encoding, c.fail_writing, {}};
        {
            ShotQueue queue(encode, write, &log);
            for (uint32_t frame = 1; frame <= 40; ++frame) {
                QueuedShot& shot = queue.next(frame, 1, 1);
                shot.pixels.assign(1, frame);
                queue.push();
            }
            queue.finish();
        }
        std::vector<uint32_t> want;
        for (uint32_t frame = 1; frame <= c.written; ++frame) want.push_back(frame);
        EXPECT_EQ(log.written, want);
    }
}

// A paint keeps its picture only when its window shot is asked for: the
// window shots of some frames are those of the same frames when every
// frame has one, and those composed from the screen (threaded), pixel for
// pixel.
TEST(RecordCli, WindowShotsOfSomeFramesAreThoseOfEveryFrame) {
    const Scratch scratch_dir("window-shots");
    const fs::path& dir = scratch_dir;
    const std::string keys = std::string(QUILLAR_SOURCE_DIR) + "/docs/quillar-run.keys";
    const auto record = [&](const std::string& name, const std::string& args) {
        fs::create_directories(dir / name);
        const Outcome o = run_tool(
            "--frames 400 --keys " + keys + " --window " + args + " --out " + (dir / name).string(),
            dir);
        EXPECT_EQ(o.status, 0) << name << ": " << o.err;
    };
    record("all", "--shots all");
    const struct {
        const char* name;
        const char* args;
        size_t shots;
    } cases[] = {
        {"some", "--shots 1,2,150,151,399", 5},
        {"apart", "--shots 2,151,399", 3},
        {"threaded", "--shots 1,151,399 --refresh 75", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record(c.name, c.args);
        size_t shots = 0;
        for (const auto& entry : fs::directory_iterator(dir / c.name)) {
            SCOPED_TRACE(entry.path().filename().string());
            Picture got, want;
            ASSERT_TRUE(read_png(entry.path().string(), &got));
            ASSERT_TRUE(read_png((dir / "all" / entry.path().filename()).string(), &want));
            EXPECT_EQ(got.width, 576);
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.pixels, want.pixels);
            ++shots;
        }
        EXPECT_EQ(shots, c.shots);
    }
}

TEST(RecordCli, HelpPrintsTheUsage) {
    const Scratch scratch_dir("help");
    const fs::path out = scratch_dir.dir / "usage.txt";
    for (const char* args : {"--help", "--frames 0 --help", "--help --colour red"}) {
        SCOPED_TRACE(args);
        const int raw = std::system(
            (std::string(QUILLAR_RECORD_BIN) + " " + args + " > " + out.string()).c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().rfind("usage: quillar-record --frames N", 0), 0u);
    }
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> frames_named(uint32_t first, uint32_t last) {
    std::vector<std::string> names;
    for (uint32_t f = first; f <= last; ++f) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%06u.png", f);
        names.push_back(name);
    }
    return names;
}

// A run that cannot do what was asked exits 1 with one line saying why,
// stops at the first output that fails, and leaves no partial file.
TEST(RecordRun, FailedRunsSayWhy) {
    const Scratch scratch_dir("failed");
    const fs::path& dir = scratch_dir;
    struct Case {
        const char* name;
        std::string args;
        const char* message;
        std::vector<std::string> left;  // what is in out/ afterwards
    } cases[] = {
        // The screen surface cannot be made that large: no frame runs.
        {"no frame runs",
         "--frames 10 --desktop 12880x21504 --shots 5 --wav out/run.wav",
         "no frame ran",
         {}},
        // A folder where frame 5 goes: frames 1-4 are written, no later one
        // is tried, and the sound of the failed run is not kept.
        {"a shot in the way", "--frames 30 --shots all --wav out/run.wav",
         "frame-000005.png: Is a directory", frames_named(1, 5)},
        {"sound to a full device", "--frames 30 --shots 2 --wav /dev/full",
         "cannot write /dev/full: No space left on device", frames_named(2, 2)},
        {"sound into a missing folder",
         "--frames 3 --wav none/run.wav",
         "cannot write none/run.wav: No such file",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        if (std::string(c.name) == "a shot in the way")
            fs::create_directory(dir / "out" / "frame-000005.png");
        const Outcome o = run_tool("--out out " + c.args, dir);
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(names_in(dir / "out"), c.left);
        for (const std::string& name : c.left) {
            Picture p;
            if (fs::is_directory(dir / "out" / name)) continue;  // the one in the way
            EXPECT_TRUE(read_png((dir / "out" / name).string(), &p)) << name;
        }
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// The documented example works in a fresh folder: --out is made, with its
// parents, before the sound file is put in it.
TEST(RecordRun, OutFolderIsCreated) {
    const Scratch scratch_dir("create");
    const fs::path shots = scratch_dir.dir / "new" / "shots";
    const Outcome o = run_tool("--frames 40 --shots 31,40 --out " + shots.string() + " --wav " +
                                   (shots / "run.wav").string(),
                               scratch_dir);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(names_in(shots),
              (std::vector<std::string>{"frame-000031.png", "frame-000040.png", "run.wav"}));
}

// A small file system fills up part way: the run stops at the first shot
// that does not fit, every file left is a whole picture, none is empty.
TEST(RecordRun, FullDiskStopsAtTheFirstFailure) {
    const Scratch scratch_dir("fulldisk");
    const fs::path mnt = scratch_dir.dir / "small";
    fs::create_directories(mnt);
    const std::string mount = "mount -t tmpfs -o size=48k tmpfs " + mnt.string() + " 2>/dev/null";
    if (geteuid() != 0 || std::system(mount.c_str()) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    const Outcome o = run_tool("--frames 400 --shots all --out " + mnt.string(), scratch_dir);
    const std::vector<std::string> left = names_in(mnt);
    for (const std::string& name : left) {
        Picture p;
        EXPECT_TRUE(read_png((mnt / name).string(), &p)) << name;
        EXPECT_GT(fs::file_size(mnt / name), 0u) << name;
    }
    std::system(("umount " + mnt.string()).c_str());
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << o.err;
    ASSERT_FALSE(left.empty());
    ASSERT_LT(left.size(), 400u);
    EXPECT_EQ(left, frames_named(1, static_cast<uint32_t>(left.size())));
}

// SIGTERM or SIGINT in the middle of a long run: it stops after the frame
// in progress, the sound file is finished (its header describes what it
// holds), every shot is a whole picture and no temporary file is left.
TEST(RecordRun, SignalEndsTheRunCleanly) {
    const Scratch scratch_dir("signal");
    const fs::path& dir = scratch_dir;
    for (const char* sig : {"TERM", "INT"}) {
        SCOPED_TRACE(sig);
        fs::remove_all(dir / "out");
        const Outcome o = run_tool("--frames 1000000 --shots all --out out --wav out/run.wav", dir,
                                   std::string("timeout --preserve-status -s ") + sig + " 2 ");
        EXPECT_EQ(o.status, 128 + (std::string(sig) == "TERM" ? SIGTERM : SIGINT)) << o.err;
        EXPECT_NE(o.err.find("stopped by signal"), std::string::npos) << o.err;
        std::vector<std::string> left = names_in(dir / "out");
        ASSERT_FALSE(left.empty());
        ASSERT_EQ(left.back(), "run.wav");
        left.pop_back();
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(left, frames_named(1, static_cast<uint32_t>(left.size())));
        for (const std::string& name : left) {
            Picture p;
            ASSERT_TRUE(read_png((dir / "out" / name).string(), &p)) << name;
        }
        SF_INFO info{};
        SNDFILE* sound = sf_open((dir / "out" / "run.wav").c_str(), SFM_READ, &info);
        ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.samplerate, 192000);
        EXPECT_EQ(info.frames % 16384, 0);  // whole blocks
        std::vector<int16_t> samples(static_cast<size_t>(info.frames) * 2);
        EXPECT_EQ(sf_readf_short(sound, samples.data(), info.frames), info.frames);
        sf_close(sound);
    }
}

// A FIFO as the sound's output waits for its reader: SIGTERM or SIGINT
// still ends the program, with the signal's status, whether it waits in the
// open (nobody has the FIFO open) or in a write (nobody reads what it holds).
TEST(RecordRun, SignalEndsAWaitOnAFifo) {
    const Scratch scratch_dir("fifo");
    const fs::path& dir = scratch_dir;
    ASSERT_EQ(std::system(("mkfifo " + (dir / "sound").string()).c_str()), 0);
    const struct {
        const char* name;
        std::string prefix;
        int sig;
    } cases[] = {
        {"waiting in the open", "timeout -k 3 --preserve-status -s TERM 1 ", SIGTERM},
        {"waiting in a write",
         "(exec 3<> sound; sleep 6) & sleep 0.2; timeout -k 3 --preserve-status -s INT 2 ", SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run_tool("--frames 100000 --wav sound", dir, c.prefix);
        EXPECT_EQ(o.status, 128 + c.sig) << o.err;
    }
}

// Memory follows the work, not the length asked for: the longest run there
// is, in a 400 MB address space, runs until it is stopped. (Sanitizer
// builds reserve far more address space than that, so they skip it.)
// An allocation that cannot be had (a keys script of 16 MiB in a small
// address space) ends the program with one line and status 1, leaving no
// file behind.
TEST(RecordRun, ExhaustedMemoryIsOneLine) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers need more address space than the limit";
#endif
    const Scratch scratch_dir("oom");
    const fs::path& dir = scratch_dir;
    {
        std::ofstream keys(dir / "big.keys");
        for (uint32_t f = 1; keys.tellp() < (16 << 20) - 64; ++f) keys << f << " space tap\n";
    }
    fs::create_directories(dir / "out");
    const Outcome o =
        run_tool("--frames 100 --keys big.keys --shots all --out out --wav out/run.wav", dir,
                 "ulimit -v 80000; ");
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.err, "quillar-record: out of memory\n");
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST(RecordRun, LongestRunFitsInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers need more address space than the limit";
#endif
    const Scratch scratch_dir("memory");
    const Outcome o =
        run_tool("--frames 4294967295 --shots 1 --out out --wav out/run.wav", scratch_dir,
                 "ulimit -v 400000 && timeout --preserve-status -s TERM 2 ");
    EXPECT_EQ(o.status, 128 + SIGTERM) << o.err;
    EXPECT_NE(o.err.find("stopped by signal"), std::string::npos) << o.err;
    EXPECT_EQ(names_in(scratch_dir.dir / "out"),
              (std::vector<std::string>{"frame-000001.png", "run.wav"}));
}

// ---- the documented run ----------------------------------------------

const fs::path SOURCE = QUILLAR_SOURCE_DIR;
const fs::path KEYS = SOURCE / "docs" / "quillar-run.keys";
const fs::path TABLE = SOURCE / "tests" / "game" / "frame_hashes.txt";

// Plays the documented run with the harness: intro, title (blue), seven
// levels steered by the autopilot, the ending, the intro, title, a play
// left alone until it collides, the house, the intro. Returns the taps.
struct Scripted {
    std::vector<std::pair<uint32_t, std::string>> taps;
    std::vector<uint32_t> boundaries;          // first and last frames of every visit
    std::map<std::string, uint32_t> pictures;  // a frame of each scene
    uint32_t frames = 0;
};

Scripted play_documented_run() {
    Scripted out;
    harness::Autopilot pilot;
    harness::GameRun r;
    std::map<uint32_t, std::vector<int32_t>> planned;
    const Scene* last = nullptr;
    uint32_t entered_at = 0;
    int play_visits = 0, intro_visits = 0;
    uint32_t stop_at = 0;
    auto plan = [&](uint32_t f, int32_t key, const char* name) {
        planned[f].push_back(key);
        out.taps.push_back({f, name});
    };
    r.frames = 20000;
    r.before = [&](uint32_t f) {
        for (int32_t k : planned[f - 1]) hl_set_key(k, false);
        for (int32_t k : planned[f]) hl_set_key(k, true);
        pilot.enabled = play_visits == 1;
        pilot.before(f);
        const Scene* now = game_current_scene();
        if (f < harness::FIRST_SCENE_FRAME || now == last) return;
        last = now;
        entered_at = f;
        if (now == &IntroScene) {
            ++intro_visits;
            if (intro_visits == 3)
                stop_at = f + 60;
            else
                plan(f + 170, VK_SPACE, "space");
            if (intro_visits == 1) out.pictures["intro"] = f + 140;
        } else if (now == &TitleScene) {
            if (play_visits == 0) {
                plan(f + 2, VK_DOWN, "down");
                out.pictures["title"] = f + 30;
            }
            plan(f + 40, VK_SPACE, "space");
        } else if (now == &PlayScene) {
            ++play_visits;
        } else if (now == &HouseScene) {
            plan(f + 90, VK_SPACE, "space");
            out.pictures["house"] = f + 30;
        } else if (now == &EndingScene) {
            plan(f + 230, VK_SPACE, "space");
            out.pictures["ending"] = f + 200;
        }
    };
    r.after = [&](uint32_t f) {
        if (stop_at && f == stop_at) hl_request_close();
        // The play picture: in level 2, with a barrier row's bar mid-screen.
        if (play_visits == 1 && !out.pictures.count("play") && game_current_scene() == &PlayScene) {
            const PlayView v = play_view();
            const int s = static_cast<int>(v.scroll);
            for (int k = 0; v.level >= 2 && k < PLAY_ROWS; k += 6) {
                const int bar = s + 320 - 64 * k + 56;
                if (bar >= 120 && bar < 124) out.pictures["play"] = f;
            }
        }
    };
    r.run();
    for (const auto& p : pilot.presses)
        out.taps.push_back({p.frame, p.key == VK_LEFT ? "left" : "right"});
    std::sort(out.taps.begin(), out.taps.end());
    out.frames = r.frames_run;
    for (uint32_t f = harness::FIRST_SCENE_FRAME; f < r.ran.size(); ++f) {
        if (r.ran[f] != r.ran[f - 1]) {
            if (f > harness::FIRST_SCENE_FRAME) out.boundaries.push_back(f - 1);
            out.boundaries.push_back(f);
        }
    }
    out.boundaries.push_back(out.frames);
    return out;
}

// Runs the recorder in-process with the keys script, shots at the frames.
std::map<uint32_t, uint64_t> record_hashes(uint32_t frames, const std::vector<uint32_t>& shots,
                                           const fs::path& dir) {
    RecordOptions o;
    std::string error;
    std::ifstream in(KEYS);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(record_parse_keys(text.str(), &o.events, &error)) << error;
    o.frames = frames;
    o.shots = shots;
    o.out_dir = dir.string();
    synth_reset();
    EXPECT_EQ(record_run(o, &error), 0) << error;
    std::map<uint32_t, uint64_t> hashes;
    for (uint32_t f : shots) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%06u.png", f);
        Picture p;
        EXPECT_TRUE(read_png((dir / name).string(), &p)) << name;
        hashes[f] = picture_hash(p);
    }
    return hashes;
}

TEST(RecordStable, DocumentedRunMatchesTheFrameTable) {
    const Scratch scratch_dir("stable");
    const fs::path& dir = scratch_dir;
    if (std::getenv("QUILLAR_REGENERATE")) {
        const Scripted s = play_documented_run();
        {
            std::ofstream keys(KEYS);
            keys << "# A whole run of the game for quillar-record, seed 1:\n"
                    "# the intro, the blue theme, seven levels, the ending, the intro again,\n"
                    "# a second descent that ends in the house, and the intro once more.\n"
                    "#   quillar-record --frames "
                 << s.frames
                 << " --keys docs/quillar-run.keys --shots LIST\n"
                    "# Each line: FRAME KEY ACTION (tap: down in FRAME, up in FRAME + 1).\n";
            for (const auto& [f, key] : s.taps) keys << f << ' ' << key << " tap\n";
        }
        std::vector<uint32_t> shots = s.boundaries;
        for (const auto& [scene, f] : s.pictures) shots.push_back(f);
        const auto hashes = record_hashes(s.frames, shots, dir);
        std::ofstream table(TABLE);
        table << "# Screen hashes (FNV-1a of the 192 x 320 pixels) of the documented run\n"
                 "# (docs/quillar-run.keys, seed 1) at the first and last frame of every\n"
                 "# scene visit. Regenerate on purpose: QUILLAR_REGENERATE=1 test_game.\n"
              << "frames " << s.frames << "\n";
        for (uint32_t f : s.boundaries)
            table << f << ' ' << std::hex << hashes.at(f) << std::dec << "\n";
        for (const auto& [scene, f] : s.pictures) {
            char name[32];
            std::snprintf(name, sizeof(name), "frame-%06u.png", f);
            fs::copy_file(dir / name, SOURCE / "docs" / ("scene-" + scene + ".png"),
                          fs::copy_options::overwrite_existing);
            std::printf("docs/scene-%s.png is frame %u\n", scene.c_str(), f);
        }
        GTEST_SKIP() << "regenerated " << KEYS << " and " << TABLE;
    }

    std::ifstream in(TABLE);
    ASSERT_TRUE(in) << TABLE;
    std::string line, word;
    uint32_t frames = 0;
    std::map<uint32_t, uint64_t> expected;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream words(line);
        if (line.rfind("frames ", 0) == 0) {
            words >> word >> frames;
            continue;
        }
        uint32_t f = 0;
        uint64_t h = 0;
        words >> f >> std::hex >> h;
        expected[f] = h;
    }
    ASSERT_GT(frames, 4200u);
    ASSERT_GE(expected.size(), 16u);
    std::vector<uint32_t> shots;
    for (const auto& [f, h] : expected) shots.push_back(f);
    const auto got = record_hashes(frames, shots, dir);
    for (const auto& [f, h] : expected) EXPECT_EQ(got.at(f), h) << "frame " << f;
}

}  // namespace
