#include "tools/io/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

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
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "%06llx",
                      static_cast<unsigned long long>(pick() & 0xFFFFFF));
        const fs::path candidate =
            dir / ("." + final_path.filename().string() + ".tmp-" + suffix);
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

bool output_open(OutputFile* out, const std::string& target, std::string* error) {
    *out = OutputFile{};
    out->target = target;
    auto refuse = [&](int err, const char* why) {
        out->error = err;
        out->failure = why;
        *error = output_error(*out);
        return false;
    };
    if (target.empty()) return refuse(ENOENT, nullptr);
    std::error_code ec;
    fs::path final_path = target;
    if (fs::is_symlink(fs::symlink_status(final_path, ec))) {
        const fs::path resolved = fs::weakly_canonical(final_path, ec);
        if (ec) return refuse(ec.value(), nullptr);
        final_path = resolved;
    }
    out->final_path = final_path.string();
    const fs::file_status st = fs::status(final_path, ec);
    if (ec && ec.value() != ENOENT) return refuse(ec.value(), nullptr);
    switch (st.type()) {
    case fs::file_type::not_found:
        break;
    case fs::file_type::regular: {
        // The user must be able to write the file that is replaced; opening
        // it for update checks that without changing a byte of it.
        errno = 0;
        std::FILE* probe = std::fopen(out->final_path.c_str(), "r+b");
        if (!probe) return refuse(errno ? errno : EACCES, nullptr);
        std::fclose(probe);
        break;
    }
    case fs::file_type::directory:
        return refuse(EISDIR, nullptr);
    default:
        // A device or a pipe cannot be replaced: write it in place.
        errno = 0;
        out->file = std::fopen(out->final_path.c_str(), "wb");
        if (!out->file) return refuse(errno ? errno : EIO, nullptr);
        return true;
    }
    errno = 0;
    out->file = create_temp(final_path, &out->temp_path);
    if (!out->file) return refuse(errno ? errno : EIO, nullptr);
    return true;
}

bool output_write(OutputFile* out, const void* data, size_t size) {
    if (!out->file || out->error || out->failure) return false;
    if (size == 0) return true;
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
    errno = 0;
    if (std::fflush(out->file) != 0) record_errno(out);
    errno = 0;
    if (std::fclose(out->file) != 0) record_errno(out);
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
    return "cannot write " + out.target + ": " + reason_of(out);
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
        *error = "cannot create " + dir + ": " + ec.message();
        return false;
    }
    return true;
}
