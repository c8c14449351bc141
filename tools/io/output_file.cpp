#include "tools/io/output_file.h"

#include "platform/process.h"
#include "tools/cli/cli.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The longest file name (in bytes) the usual file systems take.
constexpr size_t NAME_MAX_BYTES = 255;
// Links followed before a name counts as a loop (the kernel's own limit).
constexpr int MAX_LINKS = 40;

// The temporary files under way, for a stop signal to remove: fixed slots
// (no allocation in the handler), each a path and whether it is in use.
// The flags sit apart from the paths, so that looking for a slot reads one
// page, and all of it is zeros in static storage until a slot is used.
constexpr int TEMP_SLOTS = 32;
constexpr size_t TEMP_PATH_BYTES = 4096;
constinit std::atomic<bool> temp_used[TEMP_SLOTS];
constinit char temp_paths[TEMP_SLOTS][TEMP_PATH_BYTES];
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

int remove_unfinished() {
    int removed = 0;
    for (int i = 0; i < TEMP_SLOTS; ++i)
        if (temp_used[i].load() && std::remove(temp_paths[i]) == 0) ++removed;
    return removed;
}

void slot_take(const std::string& path) {
    static bool hooked = false;
    if (!hooked) {
        cli_stop_cleanup(remove_unfinished);
        hooked = true;
    }
    if (path.size() >= TEMP_PATH_BYTES) return;
    for (int i = 0; i < TEMP_SLOTS; ++i) {
        if (temp_used[i].load()) continue;
        std::memcpy(temp_paths[i], path.c_str(), path.size() + 1);
        temp_used[i].store(true);
        return;
    }
}

void slot_release(const std::string& path) {
    for (int i = 0; i < TEMP_SLOTS; ++i)
        if (temp_used[i].load() && path == temp_paths[i]) {
            temp_used[i].store(false);
            return;
        }
}

struct Waiting {
    explicit Waiting(bool on) : on(on) {
        if (on) cli_wait_begin();
    }
    ~Waiting() {
        if (on) cli_wait_end();
    }
    bool on;
};

// Files this run reads or writes besides the one being opened, which no
// output may take the place of; never removed, so their descriptions stay
// valid for messages.
struct Protected {
    std::string path;     // as resolved
    std::string failure;  // "it is the run's keys file"
};
std::vector<Protected>& protected_files() {
    static std::vector<Protected> files;
    return files;
}

void record_errno(OutputFile* out) {
    if (!out->error && !out->failure) out->error = errno ? errno : EIO;
}

std::string reason_of(const OutputFile& out) {
    if (out.failure) return out.failure;
    return std::strerror(out.error ? out.error : EIO);
}

// The standard handle a name stands for (0, 1 or 2), or -1: /dev/stdout,
// /dev/fd/1, /proc/self/fd/1 and the like.
int standard_handle(const fs::path& path) {
    const std::string p = path.lexically_normal().string();
    static const char* const names[3][4] = {
        {"/dev/stdin", "/dev/fd/0", "/proc/self/fd/0", "/proc/thread-self/fd/0"},
        {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "/proc/thread-self/fd/1"},
        {"/dev/stderr", "/dev/fd/2", "/proc/self/fd/2", "/proc/thread-self/fd/2"},
    };
    for (int n = 0; n < 3; ++n)
        for (const char* name : names[n])
            if (p == name) return n;
    return -1;
}

// Follows target's chain of links as the system would on opening it: the
// path the bytes end up at (which may not exist yet), and whether the
// chain passes through a standard handle's name (*handle, else -1). false
// with *err on a loop or an unreadable link.
bool follow_links(const fs::path& target, fs::path* final_path, int* handle, int* err) {
    fs::path p = target;
    *handle = standard_handle(p);
    for (int hop = 0;; ++hop) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(p, ec);
        if (ec || st.type() != fs::file_type::symlink) break;
        if (hop == MAX_LINKS) {
            *err = ELOOP;
            return false;
        }
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) {
            *err = ec.value();
            return false;
        }
        p = to.is_absolute() ? to : p.parent_path() / to;
        if (*handle < 0) *handle = standard_handle(p);
    }
    *final_path = p;
    return true;
}

// The folder of a path ("." for a bare name).
fs::path folder_of(const fs::path& p) {
    return p.has_parent_path() ? p.parent_path() : fs::path(".");
}

// NAME as a temporary name beside it holds it, cut where the whole
// ".NAME.tmp-PID-XXXXXX" would pass the file system's limit.
std::string temp_prefix(const fs::path& final_path, uint64_t pid) {
    std::string name = final_path.filename().string();
    const size_t extra = std::strlen("..tmp--XXXXXX") + std::to_string(pid).size();
    if (name.size() + extra > NAME_MAX_BYTES) name.resize(NAME_MAX_BYTES - extra);
    return "." + name + ".tmp-";
}

// The owner of a temporary name "PREFIX" "PID-XXXXXX", or 0 when the rest
// is not of that form.
uint64_t temp_owner(const std::string& rest) {
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 20 || rest.size() != dash + 7) return 0;
    uint64_t pid = 0;
    if (!cli_decimal(rest.substr(0, dash), 1, UINT64_MAX, &pid)) return 0;
    for (size_t i = dash + 1; i < rest.size(); ++i)
        if (!std::strchr("0123456789abcdef", rest[i]) || rest[i] == '\0') return 0;
    return pid;
}

// Removes the temporary files of final_path that a run which no longer
// exists left behind (ended by SIGKILL or a power cut mid-write). Each
// folder is listed once a run: the names of dead runs' temporary files are
// kept by the name they were for.
void remove_stale_temps(const fs::path& final_path, const std::string& key) {
    static std::map<std::string, std::vector<std::string>> stale;  // folder -> names
    std::error_code ec;
    const fs::path dir = folder_of(final_path);
    auto found = stale.find(key);
    if (found == stale.end()) {
        std::vector<std::string> names;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const size_t tmp = name.rfind(".tmp-");
            if (name.size() < 2 || name[0] != '.' || tmp == std::string::npos) continue;
            const uint64_t owner = temp_owner(name.substr(tmp + 5));
            if (owner == 0 || owner == proc_id() || proc_alive(owner)) continue;
            std::error_code kind_ec;
            if (!fs::is_regular_file(fs::symlink_status(it->path(), kind_ec))) continue;
            names.push_back(name);
        }
        found = stale.emplace(key, std::move(names)).first;
    }
    std::vector<std::string>& names = found->second;
    for (size_t i = 0; i < names.size();) {
        const std::string& name = names[i];
        const size_t tmp = name.rfind(".tmp-");
        const std::string prefix = name.substr(0, tmp + 5);
        // The prefix the dead run's pid gave the name.
        const uint64_t owner = temp_owner(name.substr(tmp + 5));
        if (prefix == temp_prefix(final_path, owner)) {
            fs::remove(dir / name, ec);
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// A new file beside final_path that nobody else has: created exclusively
// ("x"), under a name with the run's id and a random part.
std::FILE* create_temp(const fs::path& final_path, std::string* temp) {
    static std::mt19937_64 pick{std::random_device{}()};
    const fs::path dir = folder_of(final_path);
    const uint64_t pid = proc_id();
    const std::string prefix = temp_prefix(final_path, pid) + std::to_string(pid) + "-";
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "%06llx",
                      static_cast<unsigned long long>(pick() & 0xFFFFFF));
        const fs::path candidate = dir / (prefix + suffix);
        errno = 0;
        if (std::FILE* f = std::fopen(candidate.c_str(), "wbx")) {
            *temp = candidate.string();
            slot_take(*temp);
            return f;
        }
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

// The protected file final_path is, or null.
const Protected* protected_as(const fs::path& final_path) {
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(final_path, ec);
    for (const Protected& p : protected_files()) {
        std::error_code same_ec;
        if ((fs::equivalent(final_path, p.path, same_ec) && !same_ec) ||
            (!ec && resolved.string() == p.path))
            return &p;
    }
    return nullptr;
}

// The folder the last output was made in by name, as written and as
// resolved. A run writing many files into one folder (a shot a frame)
// resolves the folder once: a name in it that is not there yet is then
// made with one look at the name, where the whole path would take a dozen
// calls into the system. The folder stays resolved as it was; a file the
// run protects is still compared each time, by that resolved path.
struct KnownFolder {
    std::string given;     // folder_of(target) as given; empty when none yet
    std::string resolved;  // its weakly canonical form
};
KnownFolder known_folder;

// The protected file a name not made yet in the known folder would be, or
// null: it can only be one by its resolved path, since no file is there.
const Protected* protected_as_new(const std::string& resolved) {
    for (const Protected& p : protected_files())
        if (resolved == p.path) return &p;
    return nullptr;
}

// One output opened, committed or discarded at a time, whichever thread
// asks (the recorder writes its shots on a thread of their own): the
// known folder, the protected files and the temporary files' slots are
// shared. Recursive, since opening discards what the output held.
std::recursive_mutex outputs_lock;

const char* const HANDLE_CLOSED[3] = {"standard input is closed", "standard output is closed",
                                      "standard error is closed"};

}  // namespace

OutputFile::~OutputFile() { output_discard(this); }

bool output_open(OutputFile* out, const std::string& target, std::string* error) {
    const std::lock_guard<std::recursive_mutex> hold(outputs_lock);
    output_discard(out);
    out->target = target;
    out->final_path.clear();
    out->error = 0;
    out->failure = nullptr;
    out->written = 0;
    out->in_place = false;
    out->borrowed = false;
    out->fresh = false;
    out->unnamed = false;
    auto refuse = [&](int err, const char* why) {
        out->error = err;
        out->failure = why;
        *error = output_error(*out);
        return false;
    };
    if (target.empty()) return refuse(ENOENT, nullptr);
    const fs::path given(target);
    const std::string folder = folder_of(given).string();
    if (!known_folder.given.empty() && folder == known_folder.given && given.has_filename() &&
        standard_handle(given) < 0) {
        // A name in the known folder: when nothing is there (no file, no
        // link, no device), it is made as the general path below would
        // make it, without resolving the folder again.
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(given, ec);
        if (st.type() == fs::file_type::not_found) {
            out->final_path = target;
            const std::string resolved =
                (fs::path(known_folder.resolved) / given.filename()).string();
            if (const Protected* p = protected_as_new(resolved))
                return refuse(EEXIST, p->failure.c_str());
            remove_stale_temps(given, known_folder.resolved);
            out->fresh = true;
            // A file with no name until it is whole, where the system has
            // them: it cannot be seen half-written, and it leaves nothing
            // behind however the run ends.
            out->file = proc_unnamed_file(folder.c_str());
            if (out->file) {
                out->unnamed = true;
                return true;
            }
            errno = 0;
            out->file = create_temp(given, &out->temp_path);
            if (!out->file) return refuse(errno ? errno : EIO, nullptr);
            return true;
        }
    }
    fs::path final_path;
    int handle = -1;
    int link_error = 0;
    if (!follow_links(target, &final_path, &handle, &link_error))
        return refuse(link_error, nullptr);
    // A standard handle is written where it stands, at its offset: a file
    // opened for appending is appended to, and one the shell truncated
    // gets the bytes from its start. A handle found closed at start is not
    // written at all.
    if (handle >= 0) {
        if (proc_std_handle_was_closed(handle)) return refuse(EBADF, HANDLE_CLOSED[handle]);
        if (handle == 0) return refuse(EBADF, "standard input is not for writing");
        std::FILE* stream = handle == 1 ? stdout : stderr;
        std::fflush(stream);
        out->file = stream;
        out->borrowed = true;
        out->in_place = true;
        out->final_path = target;
        return true;
    }
    std::error_code ec;
    // What the name leads to, links followed: a device or a pipe is written
    // in place through the name as given.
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
    // A regular file, or a name not made yet (a link's, too: the file it
    // names is made, the link kept).
    out->final_path = final_path.string();
    if (const Protected* p = protected_as(final_path)) return refuse(EEXIST, p->failure.c_str());
    if (st.type() == fs::file_type::regular) {
        // The user must be able to write the file that is replaced; opening
        // it for update checks that without changing a byte of it.
        errno = 0;
        std::FILE* probe = std::fopen(out->final_path.c_str(), "r+b");
        if (!probe) return refuse(errno ? errno : EACCES, nullptr);
        std::fclose(probe);
    }
    std::error_code canon_ec;
    const std::string resolved = fs::weakly_canonical(folder_of(final_path), canon_ec).string();
    if (!canon_ec) remove_stale_temps(final_path, resolved);
    errno = 0;
    out->file = create_temp(final_path, &out->temp_path);
    // A folder a file could be made in, named without links: known from now on.
    if (out->file && !canon_ec && final_path == given) known_folder = {folder, resolved};
    if (!out->file) {
        const int err = errno ? errno : EIO;
        // A link into a folder that is not there: said, since the name
        // given looks like it exists.
        if (err == ENOENT && final_path != fs::path(target)) {
            static std::string why;
            why = std::string(std::strerror(ENOENT)) + " (the link leads to " +
                  cli_shown(final_path.string()) + ")";
            return refuse(ENOENT, why.c_str());
        }
        return refuse(err, nullptr);
    }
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
    const std::lock_guard<std::recursive_mutex> hold(outputs_lock);
    if (!out->file) {
        if (!out->error && !out->failure) out->failure = "not open";
        *error = output_error(*out);
        return false;
    }
    {
        const Waiting wait(out->in_place);
        errno = 0;
        if (std::fflush(out->file) != 0 || std::ferror(out->file)) record_errno(out);
        // An unnamed file is named while it is still open; should closing
        // it fail, the name made for it goes again.
        bool named = false;
        if (out->unnamed && !out->error && !out->failure) {
            out->error = proc_name_file(out->file, out->final_path.c_str());
            named = out->error == 0;
        }
        errno = 0;
        // A standard handle stays open for the rest of the program, which
        // closes it last (cli_finish_stdout).
        if (!out->borrowed && std::fclose(out->file) != 0) {
            record_errno(out);
            if (named) std::remove(out->final_path.c_str());
        }
    }
    out->file = nullptr;
    out->unnamed = false;
    if (!out->error && !out->failure && !out->temp_path.empty()) {
        std::error_code ec;
        // A replaced file keeps its permissions; a new one gets the usual
        // ones (the temporary file was made with them).
        // A name that was free when opened has no permissions to keep.
        if (!out->fresh) {
            const fs::file_status old = fs::status(out->final_path, ec);
            if (!ec && fs::is_regular_file(old))
                fs::permissions(out->temp_path, old.permissions(), ec);
        }
        fs::rename(out->temp_path, out->final_path, ec);
        if (ec) out->error = ec.value();
    }
    if (out->error || out->failure) {
        if (!out->temp_path.empty()) std::remove(out->temp_path.c_str());
        slot_release(out->temp_path);
        out->temp_path.clear();
        *error = output_error(*out);
        return false;
    }
    slot_release(out->temp_path);
    out->temp_path.clear();
    return true;
}

void output_discard(OutputFile* out) {
    const std::lock_guard<std::recursive_mutex> hold(outputs_lock);
    if (out->file && !out->borrowed) std::fclose(out->file);
    out->file = nullptr;
    out->unnamed = false;
    if (!out->temp_path.empty()) std::remove(out->temp_path.c_str());
    slot_release(out->temp_path);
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

std::string output_resolved(const std::string& path) {
    fs::path final_path;
    int handle = -1;
    int err = 0;
    if (!follow_links(path, &final_path, &handle, &err)) final_path = path;
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(final_path, ec);
    return ec ? final_path.lexically_normal().string() : resolved.string();
}

bool output_names_input(const std::string& target, const std::string& input) {
    std::error_code ec;
    if (fs::equivalent(target, input, ec) && !ec) return true;
    return output_resolved(target) == output_resolved(input);
}

void output_protect(const std::string& path, const std::string& what) {
    const std::lock_guard<std::recursive_mutex> hold(outputs_lock);
    protected_files().push_back({output_resolved(path), what});
}

void output_catch_stop_signals(void (*on_stop)(int)) { cli_stop_softly(on_stop); }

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
