// quillar-synth on the command line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "synth/synth.h"
#include "tests/synth/synth_fixture.h"

namespace {

int run(const std::string& args, const std::string& stdout_path = "/dev/null") {
    const std::string cmd =
        std::string(QUILLAR_SYNTH_PATH) + " " + args + " > " + stdout_path + " 2> /dev/null";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// A path of this process's own: ctest runs the cases in parallel processes.
std::string temp_path(const char* name) {
    return "/tmp/quillar_synth_cli_" + std::to_string(getpid()) + "_" + name;
}

// Every refusal is one line that names what is wrong.
TEST(SynthCli, UsageErrorsExitTwoAndWriteNothing) {
    const std::string out = temp_path("usage.wav");
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"--music 11 --out " + out, "--music takes a whole number from 0 to 10, not '11'"},
        {"--music 16 --out " + out, "not '16'"},
        {"--sfx 4 --out " + out, "--sfx takes a whole number from 0 to 3, not '4'"},
        {"--sfx -1 --out " + out, "--sfx takes a whole number from 0 to 3, not '-1'"},
        {"--music x --out " + out, "not 'x'"},
        {"--loud --out " + out, "unknown option --loud"},
        {"--music 1 --out", "--out needs a value"},
        {"--music 1 --blocks 0 --out " + out, "--blocks takes a whole number from 1 to 65535"},
        {"--music 1 --blocks 65536 --out " + out, "not '65536'"},  // more than a WAV file holds
        {"--music 0x --out " + out, "not '0x'"},
        {"--music 0xA --out " + out, "not '0xA'"},  // decimal only
        {"--music +3 --out " + out, "not '+3'"},
        {"--music ' 4' --out " + out, "not ' 4'"},
        {"--music '4 ' --out " + out, "not '4 '"},
        {"--seed --out " + out, "--seed needs a value"},
        {"--music 1", "--out is required"},
        {"--dump NOSUCH", "no resource named NOSUCH"},
        {"", "--out is required"},
        {"--sfx 1 --sfx 2 --out " + out, "--sfx given twice"},
        {"--music 1 --out " + out + " --out " + out, "--out given twice"},
        {"--music 1 --out=" + out + " --out " + out, "--out given twice"},
        {"--seed 4294967296 --music 1 --out " + out, "from 0 to 4294967295, not '4294967296'"},
        {"--seed 99999999999999999999 --music 1 --out " + out, "not '99999999999999999999'"},
        {"--dump BGM09 --seed 3", "--dump takes no other options"},
        {"--music 1 --out " + out + " extra", "unexpected argument extra"},
        {"$'--\\e[31m' --out " + out, "unknown option --\\x1B[31m"},  // shown escaped
    };
    const std::string err = temp_path("usage.err");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::remove(out.c_str());
        const int raw = std::system(("bash -c \"" + std::string(QUILLAR_SYNTH_PATH) + " " + c.args +
                                     "\" > /dev/null 2> " + err)
                                        .c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
        EXPECT_FALSE(exists(out));
        const std::vector<uint8_t> bytes = read_all(err);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.rfind("quillar-synth: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
    std::remove(err.c_str());
}

TEST(SynthCli, DumpGivesTheResourceBytes) {
    const std::string path = temp_path("dump.bin");
    ASSERT_EQ(run("--dump BGM09", path), 0);
    EXPECT_EQ(read_all(path), resource_bytes("BGM09"));
    EXPECT_EQ(read_all(path).size(), 217u);
    std::remove(path.c_str());
}

TEST(SynthCli, RendersTheRequestedBlocks) {
    const std::string out = temp_path("render.wav");
    ASSERT_EQ(run("--seed 5 --blocks 3 --music 9 --sfx 2 --out " + out), 0);
    const std::vector<uint8_t> wav = read_all(out);
    ASSERT_EQ(wav.size(), 44u + 3 * 65536);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    const uint32_t rate = wav[24] | (wav[25] << 8) | (wav[26] << 16) | (wav[27] << 24);
    EXPECT_EQ(rate, 192000u);
    EXPECT_EQ(wav[22], 2);   // channels
    EXPECT_EQ(wav[34], 16);  // bits

    // The same as mixing in process after the same seed and requests.
    synth_start(5);
    music_play(9);
    sfx_play(2);
    synth_skip_priming();
    std::vector<int16_t> expect;
    for (int i = 0; i < 3; ++i) {
        const Block b = synth_play_block();
        expect.insert(expect.end(), b.begin(), b.end());
    }
    synth_stop();
    std::vector<int16_t> got((wav.size() - 44) / 2);
    for (size_t i = 0; i < got.size(); ++i)
        got[i] = static_cast<int16_t>(wav[44 + 2 * i] | (wav[45 + 2 * i] << 8));
    EXPECT_EQ(got, expect);
    std::remove(out.c_str());
}

TEST(SynthCli, NumbersAreDecimal) {
    // A leading zero is not octal: track 09 is track 9.
    const struct {
        const char* args;
        const char* same_as;
        size_t blocks;
    } cases[] = {
        {"--music 09 --blocks 1", "--music 9 --blocks 1", 1},
        {"--music 08 --sfx 03 --blocks 1", "--music 8 --sfx 3 --blocks 1", 1},
        {"--seed 010 --music 1 --blocks 010", "--seed 10 --music 1 --blocks 10", 10},
        {"--seed=7 --music=2 --blocks=2", "--seed 7 --music 2 --blocks 2", 2},
        // Every 32-bit seed, whatever the width of long.
        {"--seed 4294967295 --sfx 1 --blocks 1", "--seed 04294967295 --sfx 1 --blocks 1", 1},
    };
    const std::string a = temp_path("number_a.wav"), b = temp_path("number_b.wav");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        ASSERT_EQ(run(std::string(c.args) + " --out " + a), 0);
        ASSERT_EQ(run(std::string(c.same_as) + " --out " + b), 0);
        const std::vector<uint8_t> wa = read_all(a);
        EXPECT_EQ(wa.size(), 44 + c.blocks * 65536);
        EXPECT_EQ(wa, read_all(b));
    }
    std::remove(a.c_str());
    std::remove(b.c_str());
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    const std::string list = temp_path("names.txt");
    std::system(("ls -A " + dir + " > " + list).c_str());
    std::ifstream in(list);
    for (std::string n; std::getline(in, n);) names.push_back(n);
    std::remove(list.c_str());
    return names;
}

// A long render stopped by SIGTERM or SIGINT leaves nothing: neither the
// output nor its temporary file.
TEST(SynthCli, SignalLeavesNoFile) {
    const std::string dir = temp_path("signal");
    for (const char* sig : {"TERM", "INT"}) {
        SCOPED_TRACE(sig);
        std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
        const std::string command = std::string("timeout --preserve-status -s ") + sig + " 1 " +
                                    QUILLAR_SYNTH_PATH + " --music 6 --blocks 65535 --out " + dir +
                                    "/long.wav 2> " + temp_path("signal.err");
        const int raw = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
                  128 + (std::string(sig) == "TERM" ? SIGTERM : SIGINT));
        const std::vector<uint8_t> err = read_all(temp_path("signal.err"));
        EXPECT_NE(std::string(err.begin(), err.end()).find("stopped by signal"), std::string::npos);
        EXPECT_TRUE(names_in(dir).empty());
    }
    std::system(("rm -rf " + dir).c_str());
    std::remove(temp_path("signal.err").c_str());
}

// The longest render is written as it is mixed, never held whole: in a
// 400 MB address space it runs until it is stopped. (Sanitizer builds
// reserve far more address space than that, so they skip it.)
TEST(SynthCli, LongestRenderFitsInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers need more address space than the limit";
#endif
    const std::string out = temp_path("longest.wav");
    const std::string command = "ulimit -v 400000 && timeout --preserve-status -s TERM 1 " +
                                std::string(QUILLAR_SYNTH_PATH) +
                                " --music 6 --blocks 65535 --out " + out + " 2> /dev/null";
    const int raw = std::system(("bash -c '" + command + "'").c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 128 + SIGTERM);
    EXPECT_FALSE(exists(out));
}

TEST(SynthCli, HelpAndVersion) {
    const std::string path = temp_path("help.txt");
    const struct {
        const char* args;
        const char* starts;
    } cases[] = {
        {"--help", "usage: quillar-synth [--seed N]"},
        {"--music 99 --help", "usage: quillar-synth [--seed N]"},  // before anything is refused
        {"--version", "quillar-synth 1."},
        {"--bogus --version", "quillar-synth 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args, path), 0);
        const std::vector<uint8_t> text = read_all(path);
        EXPECT_EQ(std::string(text.begin(), text.end()).rfind(c.starts, 0), 0u);
    }
    const std::vector<uint8_t> help = (run("--help", path), read_all(path));
    const std::string text(help.begin(), help.end());
    // Each number's range is given, and what the output's size is.
    EXPECT_NE(text.find("--blocks N"), std::string::npos);
    EXPECT_NE(text.find("a whole number from 1 to 65535"), std::string::npos);
    EXPECT_NE(text.find("65536 bytes a block"), std::string::npos);
    std::remove(path.c_str());
}

// Targets that are not regular files: devices and pipes are written in
// place, with one header; a FIFO nobody reads can be stopped; names up to
// the file system's limit work; a name in a message is shown escaped.
TEST(SynthCli, SpecialTargets) {
    const std::string dir = temp_path("special");
    std::system(("rm -rf " + dir + " && mkdir -p " + dir + " && mkfifo " + dir + "/fifo").c_str());
    const std::string synth = QUILLAR_SYNTH_PATH;
    const std::string got = dir + "/got.wav", err = dir + "/err.txt";
    const std::string long_name = dir + "/" + std::string(251, 'n') + ".wav";  // 255 bytes
    const struct {
        const char* name;
        std::string command;  // bash; STATUS is its exit status
        int status;
        std::string received;  // the file that should hold one render of 2 blocks, or ""
        const char* message;   // in stderr, or null
    } cases[] = {
        {"the null device", synth + " --sfx 1 --blocks 2 --out /dev/null", 0, "", nullptr},
        {"standard output on a pipe",
         synth + " --sfx 1 --blocks 2 --out /dev/stdout | cat > " + got, 0, got, nullptr},
        {"a FIFO with a reader",
         "cat " + dir + "/fifo > " + got + " & " + synth + " --sfx 1 --blocks 2 --out " + dir +
             "/fifo; wait",
         0, got, nullptr},
        {"a FIFO nobody opens, stopped by SIGTERM",
         "timeout -k 3 --preserve-status -s TERM 1 " + synth + " --sfx 1 --blocks 2 --out " + dir +
             "/fifo",
         128 + SIGTERM, "", nullptr},
        {"a FIFO nobody reads, stopped by SIGINT",
         "(exec 3<> " + dir +
             "/fifo; sleep 5) & sleep 0.2; timeout -k 3 --preserve-status -s INT 1 " + synth +
             " --sfx 1 --blocks 400 --out " + dir + "/fifo",
         128 + SIGINT, "", nullptr},
        {"a name of 255 bytes", synth + " --sfx 1 --blocks 2 --out " + long_name, 0, long_name,
         nullptr},
        {"a name with a newline, in the message",
         synth + " --sfx 1 --out $'" + dir + "/no\\nfolder/x.wav'", 1, "", "no\\x0Afolder/x.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(got.c_str());
        const int raw = std::system(("bash -c \"" + c.command + "\" 2> " + err).c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status);
        if (!c.received.empty()) {
            const std::vector<uint8_t> wav = read_all(c.received);
            ASSERT_EQ(wav.size(), 44u + 2 * 65536);
            EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
            uint32_t data = 0;
            std::memcpy(&data, wav.data() + 40, 4);
            EXPECT_EQ(data, 2u * 65536);
            // One header: no second RIFF after the samples begin.
            const std::string body(wav.begin() + 44, wav.end());
            EXPECT_EQ(body.find("RIFF"), std::string::npos);
        }
        if (c.message) {
            const std::vector<uint8_t> text = read_all(err);
            const std::string line(text.begin(), text.end());
            EXPECT_NE(line.find(c.message), std::string::npos) << line;
            EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        }
    }
    std::system(("sleep 0.1; rm -rf " + dir).c_str());
}

// An output that cannot be written is reported and nothing at its path is
// removed or changed: not a folder, not a device, not an old file.
TEST(SynthCli, FailedWritesKeepWhatWasThere) {
    const std::string dir = temp_path("targets");
    std::system(("rm -rf " + dir + " && mkdir -p " + dir + "/folder").c_str());
    const std::string old = dir + "/old.wav";
    const struct {
        const char* name;
        std::string command;  // run by sh; STATUS is quillar-synth's exit status
        int status;
    } cases[] = {
        {"a folder", "--sfx 2 --out " + dir + "/folder", 1},
        {"a full device", "--sfx 2 --out /dev/full", 1},
        {"a missing folder", "--sfx 2 --out " + dir + "/none/x.wav", 1},
        {"a dump to a full device", "--dump BGM09 > /dev/full", 1},
        // A file size limit stands in for a full disk while the old file is
        // replaced.
        {"a full disk", "--blocks 40 --music 6 --out " + old, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(old) << "old sound";
        const std::string command = "trap '' XFSZ; ulimit -f 256; exec " +
                                    std::string(QUILLAR_SYNTH_PATH) + " " + c.command +
                                    " 2> /dev/null";
        const int raw = std::system(("sh -c \"" + command + "\" > /dev/null").c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status);
        const std::vector<uint8_t> kept = read_all(old);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "old sound");
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"folder", "old.wav"}));
        EXPECT_TRUE(names_in(dir + "/folder").empty());
    }
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // A file the user may not write is refused, not replaced. The program
    // runs from a copy in the test's folder, since the build folder may be
    // one that other users cannot enter.
    if (geteuid() == 0 && std::system("command -v su > /dev/null") == 0) {
        const std::string synth = dir + "/synth";
        std::system(("cp " + std::string(QUILLAR_SYNTH_PATH) + " " + synth + " && chmod 755 " +
                     dir + " " + synth + " && chmod 444 " + old)
                        .c_str());
        const int raw = std::system(
            ("su nobody -s /bin/sh -c '" + synth + " --sfx 2 --out " + old + "' 2> /dev/null")
                .c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
        const std::vector<uint8_t> kept = read_all(old);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "old sound");
    }
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
