// quillar-record-video PATH WIDTH HEIGHT RATE: quillar-record's video
// encoder, a program of its own so that FFmpeg's libraries stay out of the
// recorder's address space. Reads the records of tools/io/video_pipe.h on
// standard input and writes the clip (tools/io/clip_out.h); without the end
// record it leaves no file. Exit status 0, or 1 with one line on stderr.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/cli.h"
#include "tools/io/clip_out.h"

namespace {

const CliProgram PROGRAM = {
    "quillar-record-video",
    "PATH WIDTH HEIGHT RATE",
    "quillar-record's video encoder: reads the window images and the sound quillar-record "
    "sends on standard input and writes the clip to PATH (.mp4 or .webm); quillar-record runs it.",
    "Exit status: 0 the clip was written; 1 it was not (one line says why; without the "
    "recorder's end record no file is left); 2 a bad command line.",
};

bool read_all(void* data, size_t size) { return std::fread(data, 1, size, stdin) == size; }

int helper_main(int argc, char** argv) {
    CliParser cli(PROGRAM);
    std::vector<std::string> args;
    cli.arguments(
        "PATH WIDTH HEIGHT RATE", &args, 4, 4,
        "the clip, its size in pixels (1 to 100000 each) and its frames a second (1 to 1000)");
    if (const int status = cli.run(argc, argv); status >= 0) return status;
    uint64_t width = 0, height = 0, rate = 0;
    if (!cli_decimal(args[1], 1, 100000, &width) || !cli_decimal(args[2], 1, 100000, &height) ||
        !cli_decimal(args[3], 1, 1000, &rate))
        return cli.usage_error("WIDTH and HEIGHT take 1 to 100000, RATE 1 to 1000");
    const std::string& path = args[0];
    std::string error;
    VideoClip* clip = video_open(path, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                 static_cast<uint32_t>(rate), &error);
    if (!clip) {
        std::fprintf(stderr, "quillar-record-video: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint32_t> pixels(width * height);
    std::vector<float> sound;
    for (;;) {
        char kind = 0;
        bool ok = read_all(&kind, 1);
        if (ok && kind == 'V') {
            ok = read_all(pixels.data(), pixels.size() * 4) && video_frame(clip, pixels.data());
        } else if (ok && kind == 'A') {
            uint32_t frames = 0;
            ok = read_all(&frames, 4) && frames <= (1u << 20);
            if (ok) sound.resize(static_cast<size_t>(frames) * 2);
            ok = ok && read_all(sound.data(), sound.size() * 4) &&
                 video_sound(clip, sound.data(), frames);
        } else if (ok && kind == 'E') {
            if (video_close(clip, &error)) return 0;
            std::fprintf(stderr, "quillar-record-video: %s\n", error.c_str());
            return 1;
        } else {
            ok = false;
        }
        if (!ok) {
            // The recorder dropped the clip, or the encoder failed.
            video_discard(clip);
            std::fprintf(stderr,
                         "quillar-record-video: cannot write %s: the clip was not finished\n",
                         cli_shown(path).c_str());
            return 1;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    return cli_main("quillar-record-video", argc, argv, helper_main);
}
