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

bool read_all(void* data, size_t size) { return std::fread(data, 1, size, stdin) == size; }

int helper_main(int argc, char** argv) {
    uint64_t width = 0, height = 0, rate = 0;
    if (argc != 5 || !cli_decimal(argv[2], 1, 100000, &width) || !cli_decimal(argv[3], 1, 100000, &height) ||
        !cli_decimal(argv[4], 1, 1000, &rate)) {
        std::fputs("quillar-record-video: usage: quillar-record-video PATH WIDTH HEIGHT RATE (quillar-record "
                   "runs it)\n",
                   stderr);
        return 2;
    }
    std::string error;
    VideoClip* clip = video_open(argv[1], static_cast<int32_t>(width), static_cast<int32_t>(height),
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
            ok = ok && read_all(sound.data(), sound.size() * 4) && video_sound(clip, sound.data(), frames);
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
            std::fprintf(stderr, "quillar-record-video: cannot write %s: the clip was not finished\n",
                         cli_shown(argv[1]).c_str());
            return 1;
        }
    }
}

}  // namespace

int main(int argc, char** argv) { return cli_main("quillar-record-video", argc, argv, helper_main); }
