#include "tools/io/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool input_read(const char* path, uint64_t limit, std::string* text, std::string* why) {
    errno = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        *why = std::strerror(errno ? errno : EIO);
        return false;
    }
    char buffer[1 << 16];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        if (text->size() + n > limit) {
            *why = "larger than " + std::to_string(limit >> 20) + " MiB";
            ok = false;
            break;
        }
        text->append(buffer, n);
    }
    if (ok && std::ferror(file)) {
        *why = std::strerror(errno ? errno : EIO);
        ok = false;
    }
    std::fclose(file);
    return ok;
}
