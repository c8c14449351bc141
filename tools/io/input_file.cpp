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

bool input_lines(const char* path, uint64_t limit, size_t max_line,
                 bool (*on_line)(const InputLine& line, void* context), void* context,
                 std::string* why) {
    errno = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        *why = std::strerror(errno ? errno : EIO);
        return false;
    }
    std::string line;
    uint64_t number = 1;
    uint64_t total = 0;
    bool cut = false;
    bool pending = false;  // bytes of a line not handed on yet
    bool ok = true;
    bool go_on = true;
    char buffer[1 << 16];
    size_t n = 0;
    while (go_on && (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        total += n;
        if (total > limit) {
            *why = "larger than " + std::to_string(limit >> 20) + " MiB";
            ok = false;
            break;
        }
        size_t at = 0;
        while (go_on && at < n) {
            const char* end = static_cast<const char*>(std::memchr(buffer + at, '\n', n - at));
            const size_t stop = end ? static_cast<size_t>(end - buffer) : n;
            const size_t room = line.size() < max_line ? max_line - line.size() : 0;
            const size_t take = stop - at < room ? stop - at : room;
            line.append(buffer + at, take);
            if (stop - at > take) cut = true;
            pending = true;
            at = stop;
            if (!end) break;
            ++at;
            go_on = on_line(InputLine{line, number, cut}, context);
            line.clear();
            cut = false;
            pending = false;
            ++number;
        }
    }
    if (ok && go_on && std::ferror(file)) {
        *why = std::strerror(errno ? errno : EIO);
        ok = false;
    }
    if (ok && go_on && pending) on_line(InputLine{line, number, cut}, context);
    std::fclose(file);
    return ok;
}
