/*
 * Feeds a video clip to a helper process through a pipe and reports whether that process finished
 * it. Opening starts the helper with its standard error sent to a temporary file; frames and sound
 * then go down the pipe as tagged records, in the order of the calls. The first short write marks
 * the clip as failed, and later records are skipped. Closing and discarding both wait for the
 * helper, remove the error file and free the clip, so its pointer must not be used afterwards.
 */
#include "tools/io/video_pipe.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "tools/cli/cli.h"

struct VideoPipe {
    std::FILE* pipe = nullptr;
    std::string errors;  // the helper's standard error
    uint32_t pixel_count = 0;
    bool failed = false;
};

namespace {

// Inside single quotes the shell takes each character as it is, so a quote in the text closes the
// word, stands escaped and opens it again: it's becomes 'it'\''s'.
std::string shell_word(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The helper beside the running program.
std::string helper_path() {
    // If the link cannot be read, the bare name is left for the shell to look up on PATH.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path("quillar-record-video")
                  : self.parent_path() / "quillar-record-video")
        .string();
}

bool put(VideoPipe* clip, const void* data, size_t size) {
    if (!clip->failed && std::fwrite(data, 1, size, clip->pipe) != size) clip->failed = true;
    return !clip->failed;
}

std::string first_line(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return "";
    char line[1024] = "";
    if (!std::fgets(line, sizeof line, f)) line[0] = '\0';
    std::fclose(f);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Ends the helper; its status and its line.
bool finish(VideoPipe* clip, bool done, std::string* error) {
    if (done) put(clip, "E", 1);
    // pclose waits for the helper to exit, so its error file is complete before it is read and
    // removed.
    const int status = clip->pipe ? pclose(clip->pipe) : -1;
    const std::string line = first_line(clip->errors);
    std::remove(clip->errors.c_str());
    const bool ok = done && !clip->failed && status == 0;
    if (!ok && done && error) {
        const std::string prefix = "quillar-record-video: ";
        *error = line.rfind(prefix, 0) == 0 ? line.substr(prefix.size())
                 : line.empty() ? "the video helper " + helper_path() + " did not finish the clip"
                                : line;
    }
    delete clip;
    return ok;
}

}  // namespace

VideoPipe* video_pipe_open(const std::string& path, int32_t width, int32_t height,
                           uint32_t frame_rate, std::string* error) {
    // A helper that ends early closes the pipe: that is a failed write
    // here, not a signal that ends the recorder.
    std::signal(SIGPIPE, SIG_IGN);
    auto* clip = new VideoPipe;
    clip->pixel_count = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    std::random_device seed;
    clip->errors = (std::filesystem::temp_directory_path() /
                    ("quillar-record-video-" + std::to_string(seed()) + ".err"))
                       .string();
    // exec puts the helper in the shell's place, so the status from pclose is the helper's own. A
    // missing helper still lets popen succeed and shows up as a nonzero status at the end.
    const std::string command = "exec " + shell_word(helper_path()) + " -- " + shell_word(path) +
                                " " + std::to_string(width) + " " + std::to_string(height) + " " +
                                std::to_string(frame_rate) + " 2>" + shell_word(clip->errors);
    clip->pipe = popen(command.c_str(), "w");
    if (!clip->pipe) {
        *error = "cannot write " + cli_shown(path) + ": the video helper cannot be started";
        delete clip;
        return nullptr;
    }
    return clip;
}

bool video_pipe_frame(VideoPipe* clip, const uint32_t* pixels) {
    return put(clip, "V", 1) && put(clip, pixels, static_cast<size_t>(clip->pixel_count) * 4);
}

// A stereo frame is two 4-byte floats: 480 frames send 1 + 4 + 3840 bytes.
bool video_pipe_sound(VideoPipe* clip, const float* interleaved, uint32_t frames) {
    return put(clip, "A", 1) && put(clip, &frames, 4) &&
           put(clip, interleaved, static_cast<size_t>(frames) * 8);
}

bool video_pipe_close(VideoPipe* clip, std::string* error) { return finish(clip, true, error); }

void video_pipe_discard(VideoPipe* clip) {
    // Without its end record the helper drops the file.
    finish(clip, false, nullptr);
}
