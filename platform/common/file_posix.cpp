// Files on POSIX systems. "Shared with nobody" has no direct equivalent;
// advisory locks would not stop other programs, so files are opened plainly.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/file.h"

struct PlatformFile {
    int fd;
};

static PlatformFile* wrap(int fd) {
    if (fd < 0) return nullptr;
    PlatformFile* file = new (std::nothrow) PlatformFile{fd};
    if (!file) ::close(fd);
    return file;
}

PlatformFile* file_open_read(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Only regular files: a directory opens for reading on POSIX but cannot
    // be read as a whole file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return wrap(fd);
}

PlatformFile* file_create_write(const char* path) {
    return wrap(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

uint32_t file_size(PlatformFile* file) {
    struct stat st {};
    if (::fstat(file->fd, &st) != 0) return 0;
    return static_cast<uint32_t>(st.st_size);
}

// One call moves everything it can: short reads and writes are continued,
// interrupted calls retried, so a single call behaves as the whole-file call
// it stands in for.
bool file_read(PlatformFile* file, void* buffer, uint32_t size, uint32_t* done) {
    uint32_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < size) {
        ssize_t got = ::read(file->fd, out + total, size - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *done = total;
            return false;
        }
        if (got == 0) break;
        total += static_cast<uint32_t>(got);
    }
    *done = total;
    return true;
}

bool file_write(PlatformFile* file, const void* data, uint32_t size, uint32_t* done) {
    uint32_t total = 0;
    const auto* in = static_cast<const char*>(data);
    while (total < size) {
        ssize_t put = ::write(file->fd, in + total, size - total);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            *done = total;
            return false;
        }
        total += static_cast<uint32_t>(put);
    }
    *done = total;
    return true;
}

void file_close(PlatformFile* file) {
    if (!file) return;
    ::close(file->fd);
    delete file;
}
