// The command lines of quillar-record and quillar-synth: the input is split
// at NUL bytes into arguments. A --keys value is first written to a file of
// its own, so the script reader is reached without opening arbitrary paths
// (a FIFO or a terminal would block). Accepted command lines must give
// values in their documented ranges; refused ones a one-line error of a
// bounded length with every byte a printable one.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/record/record_options.h"
#include "tools/synth/synth_options.h"

namespace {

std::string keys_file() {
    static const std::string path = "/tmp/quillar-fuzz-keys-" + std::to_string(getpid());
    return path;
}

// One line of a bounded length, however long the arguments it names, with
// nothing raw that a terminal would act on.
bool one_line(const std::string& s) {
    if (s.empty() || s.size() > 4096) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args = {"tool"};
    std::string word;
    for (size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i] == 0) {
            args.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (args.size() < 64) args.push_back(word);
    std::vector<std::string> record_args = args;
    for (size_t i = 1; i + 1 < record_args.size(); ++i)
        if (record_args[i] == "--keys") {
            if (std::FILE* f = std::fopen(keys_file().c_str(), "wb")) {
                std::fwrite(record_args[i + 1].data(), 1, record_args[i + 1].size(), f);
                std::fclose(f);
            }
            record_args[i + 1] = keys_file();
        }
    std::vector<const char*> argv;
    for (const std::string& a : record_args) argv.push_back(a.c_str());

    RecordOptions r;
    std::string error;
    if (record_parse(static_cast<int>(argv.size()), argv.data(), &r, &error)) {
        if (!r.help) {
            if (r.frames < 1 || r.desktop_w < 1 || r.desktop_h < 1 || r.refresh < 0 ||
                r.refresh > 1000 || r.out_dir.empty())
                __builtin_trap();
            for (uint32_t f : r.shots)
                if (f < 1 || f > r.frames) __builtin_trap();
        }
    } else if (!one_line(error)) {
        __builtin_trap();
    }

    argv.clear();
    for (const std::string& a : args) argv.push_back(a.c_str());
    SynthOptions s;
    error.clear();
    if (synth_parse(static_cast<int>(argv.size()), argv.data(), &s, &error)) {
        if (!s.help &&
            (s.blocks < 1 || s.blocks > SYNTH_MAX_BLOCKS || s.music < -1 || s.music > 15 ||
             s.sfx < -1 || s.sfx > 15 || (s.out.empty() && s.dump.empty())))
            __builtin_trap();
    } else if (!one_line(error)) {
        __builtin_trap();
    }
    return 0;
}
