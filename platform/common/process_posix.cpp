// The process's services on POSIX systems: standard handles, identity and
// stop signals.
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/process.h"

namespace {

bool std_closed[3] = {false, false, false};
std::atomic<int> last_stop{0};
void (*stop_handler)(int) = nullptr;

extern "C" void on_stop(int signal_number) {
    last_stop.store(signal_number);
    if (stop_handler) stop_handler(signal_number);
}

const char* program_name = "quillar";

}  // namespace

void proc_set_name(const char* name) { program_name = name && *name ? name : "quillar"; }

const char* proc_name() { return program_name; }

void proc_guard_std_handles() {
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        std_closed[fd] = true;
        // open returns the lowest free descriptor, which is fd itself.
        const int opened = open(fd == 1 ? "/dev/full" : "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

bool proc_std_handle_was_closed(int n) { return n >= 0 && n < 3 && std_closed[n]; }

uint64_t proc_id() { return static_cast<uint64_t>(getpid()); }

bool proc_alive(uint64_t id) {
    const pid_t pid = static_cast<pid_t>(id);
    if (pid <= 0 || static_cast<uint64_t>(pid) != id) return false;
    // EPERM: it runs, as another user.
    return kill(pid, 0) == 0 || errno == EPERM;
}

std::FILE* proc_unnamed_file(const char* folder) {
#ifdef O_TMPFILE
    const int fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int err = errno;
        close(fd);
        errno = err;
    }
    return file;
#else
    (void)folder;
    errno = EOPNOTSUPP;
    return nullptr;
#endif
}

int proc_name_file(std::FILE* file, const char* path) {
    const int fd = fileno(file);
    if (fd < 0) return EBADF;
    // The descriptor named itself (AT_EMPTY_PATH): the system allows it
    // for a file its caller made (Linux 6.10 on) and for privileged
    // processes, and it saves a walk through /proc. Where it is refused
    // (ENOENT, as for a missing folder), the descriptor's entry in /proc is
    // named instead; once that worked where the other was refused, always.
    static std::atomic<bool> empty_path_refused{false};
    const bool try_empty = !empty_path_refused.load(std::memory_order_relaxed);
    if (try_empty) {
        if (linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return 0;
        if (errno != ENOENT) return errno;
    }
    char entry[64];
    std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, entry, AT_FDCWD, path, AT_SYMLINK_FOLLOW) != 0) return errno;
    if (try_empty) empty_path_refused.store(true, std::memory_order_relaxed);
    return 0;
}

void proc_catch_stop_signals(void (*handler)(int)) {
    stop_handler = handler;
    struct sigaction action {};
    action.sa_handler = on_stop;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // One stop at a time: the others wait while the handler runs.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    const int stops[] = {SIGINT, SIGTERM, SIGHUP};
    for (int s : stops) sigaction(s, &action, nullptr);
}

int proc_stop_signal() { return last_stop.load(); }

void proc_write_error(const char* text, size_t size) {
    while (size > 0) {
        const ssize_t n = write(2, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

void proc_exit_now(int status) { _exit(status); }
