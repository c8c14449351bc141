#include "tools/io/output_file.h"

#include "tools/cli/cli.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// How many in-place outputs are in an open or a write that may wait for a
// reader (on any thread); read by the stop-signal handler.
std::atomic<int> waiting{0};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");
void (*stop_handler)(int) = nullptr;

extern "C" void on_stop_signal(int signal_number) {
    if (waiting.load() > 0) {
        // The wait would go on after the handler returns (the call is
        // restarted): the program ends here, with the signal's status.
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
        return;
    }
    if (stop_handler) stop_handler(signal_number);
}

struct Waiting {
    explicit Waiting(bool on) : on(on) {
        if (on) waiting.fetch_add(1);
    }
    ~Waiting() {
        if (on) waiting.fetch_sub(1);
    }
    bool on;
};

// The longest file name (in bytes) the usual file systems take.
constexpr size_t NAME_MAX_BYTES = 255;

void record_errno(OutputFile* out) {
    if (!out->error && !out->failure) out->error = errno ? errno : EIO;
}

std::string reason_of(const OutputFile& out) {
    if (out.failure) return out.failure;
    return std::strerror(out.error ? out.error : EIO);
}

// A new file beside final_path that nobody else has: created exclusively
// ("x"), under a name with a random part.
std::FILE* create_temp(const fs::path& final_path, std::string* temp) {
    static std::mt19937_64 pick{std::random_device{}()};
    const fs::path dir = final_path.has_parent_path() ? final_path.parent_path() : fs::path(".");
    // ".NAME.tmp-XXXXXX", with NAME cut short where the whole would pass
    // the file system's limit.
    std::string name = final_path.filename().string();
    const size_t extra = std::strlen("..tmp-XXXXXX");
    if (name.size() + extra > NAME_MAX_BYTES) name.resize(NAME_MAX_BYTES - extra);
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "%06llx",
                      static_cast<unsigned long long>(pick() & 0xFFFFFF));
        const fs::path candidate = dir / ("." + name + ".tmp-" + suffix);
        errno = 0;
        if (std::FILE* f = std::fopen(candidate.c_str(), "wbx")) {
            *temp = candidate.string();
            return f;
        }
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

OutputFile::~OutputFile() { output_discard(this); }

bool output_open(OutputFile* out, const std::string& target, std::string* error) {
    output_discard(out);
    out->target = target;
    out->final_path.clear();
    out->error = 0;
    out->failure = nullptr;
    out->written = 0;
    out->in_place = false;
    auto refuse = [&](int err, const char* why) {
        out->error = err;
        out->failure = why;
        *error = output_error(*out);
        return false;
    };
    if (target.empty()) return refuse(ENOENT, nullptr);
    std::error_code ec;
    // What the name leads to, links followed: a device or a pipe is written
    // in place through the name as given (/dev/stdout names a pipe through
    // /proc, which no path resolution reaches).
    const fs::file_status st = fs::status(target, ec);
    if (ec && ec.value() != ENOENT) return refuse(ec.value(), nullptr);
    if (st.type() == fs::file_type::directory) return refuse(EISDIR, nullptr);
    if (st.type() != fs::file_type::not_found && st.type() != fs::file_type::regular) {
        out->in_place = true;
        out->final_path = target;
        const Waiting wait(true);
        errno = 0;
        out->file = std::fopen(target.c_str(), "wb");
        if (!out->file) return refuse(errno ? errno : EIO, nullptr);
        return true;
    }
    fs::path final_path = target;
    if (fs::is_symlink(fs::symlink_status(final_path, ec))) {
        const fs::path resolved = fs::weakly_canonical(final_path, ec);
        if (ec) return refuse(ec.value(), nullptr);
        final_path = resolved;
    }
    out->final_path = final_path.string();
    if (st.type() == fs::file_type::regular) {
        // The user must be able to write the file that is replaced; opening
        // it for update checks that without changing a byte of it.
        errno = 0;
        std::FILE* probe = std::fopen(out->final_path.c_str(), "r+b");
        if (!probe) return refuse(errno ? errno : EACCES, nullptr);
        std::fclose(probe);
    }
    errno = 0;
    out->file = create_temp(final_path, &out->temp_path);
    if (!out->file) return refuse(errno ? errno : EIO, nullptr);
    return true;
}

bool output_write(OutputFile* out, const void* data, size_t size) {
    if (!out->file || out->error || out->failure) return false;
    if (size == 0) return true;
    const Waiting wait(out->in_place);
    errno = 0;
    if (std::fwrite(data, 1, size, out->file) != size) {
        record_errno(out);
        return false;
    }
    out->written += size;
    return true;
}

void output_fail(OutputFile* out, const char* reason) {
    if (!out->error && !out->failure) out->failure = reason;
}

bool output_commit(OutputFile* out, std::string* error) {
    if (!out->file) {
        if (!out->error && !out->failure) out->failure = "not open";
        *error = output_error(*out);
        return false;
    }
    {
        const Waiting wait(out->in_place);
        errno = 0;
        if (std::fflush(out->file) != 0) record_errno(out);
        errno = 0;
        if (std::fclose(out->file) != 0) record_errno(out);
    }
    out->file = nullptr;
    if (!out->error && !out->failure && !out->temp_path.empty()) {
        std::error_code ec;
        // A replaced file keeps its permissions; a new one gets the usual
        // ones (the temporary file was made with them).
        const fs::file_status old = fs::status(out->final_path, ec);
        if (!ec && fs::is_regular_file(old))
            fs::permissions(out->temp_path, old.permissions(), ec);
        fs::rename(out->temp_path, out->final_path, ec);
        if (ec) out->error = ec.value();
    }
    if (out->error || out->failure) {
        if (!out->temp_path.empty()) std::remove(out->temp_path.c_str());
        out->temp_path.clear();
        *error = output_error(*out);
        return false;
    }
    out->temp_path.clear();
    return true;
}

void output_discard(OutputFile* out) {
    if (out->file) std::fclose(out->file);
    out->file = nullptr;
    if (!out->temp_path.empty()) std::remove(out->temp_path.c_str());
    out->temp_path.clear();
}

bool output_write_file(const std::string& target, const void* data, size_t size,
                       std::string* error) {
    OutputFile out;
    if (!output_open(&out, target, error)) return false;
    output_write(&out, data, size);
    return output_commit(&out, error);
}

std::string output_error(const OutputFile& out) {
    return "cannot write " + cli_shown(out.target) + ": " + reason_of(out);
}

bool output_names_input(const std::string& target, const std::string& input) {
    std::error_code ec;
    if (fs::equivalent(target, input, ec) && !ec) return true;
    const fs::path a = fs::weakly_canonical(target, ec);
    if (ec) return false;
    const fs::path b = fs::weakly_canonical(input, ec);
    return !ec && a == b;
}

void output_catch_stop_signals(void (*on_stop)(int)) {
    stop_handler = on_stop;
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
}

bool output_make_dir(const std::string& dir, std::string* error) {
    std::error_code ec;
    if (dir.empty()) {
        *error = "cannot create an unnamed folder";
        return false;
    }
    if (fs::is_directory(dir, ec)) return true;
    fs::create_directories(dir, ec);
    if (!ec && !fs::is_directory(dir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        *error = "cannot create " + cli_shown(dir) + ": " + ec.message();
        return false;
    }
    return true;
}
