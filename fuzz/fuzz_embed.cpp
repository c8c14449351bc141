// embed's table on arbitrary files: the input, cut into up to four files
// at each "\xFF\xFE", is written as a table, which must hold every file's
// bytes back in order under its name and size. The table is written as
// the files are read, so the heap it uses stays the same whatever their
// sizes (memory_bound.h): at most 256 KiB.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "memory_bound.h"
#include "tools/embed/embed_table.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() /
                           ("quillar-fuzz-embed-" + std::to_string(std::random_device{}()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// The numbers of the array after "resN[] = {" in the table, as bytes.
bool array_bytes(const std::string& table, size_t n, std::string* bytes, uint64_t* size) {
    const std::string head = "res" + std::to_string(n) + "[] = {";
    size_t at = table.find(head);
    if (at == std::string::npos) return false;
    at += head.size();
    const size_t end = table.find("};", at);
    if (end == std::string::npos) return false;
    const std::string size_head = "res" + std::to_string(n) + "_size = ";
    const size_t s = table.find(size_head, end);
    if (s == std::string::npos) return false;
    *size = std::strtoull(table.c_str() + s + size_head.size(), nullptr, 10);
    bytes->clear();
    const char* p = table.c_str() + at;
    const char* stop = table.c_str() + end;
    while (p < stop) {
        char* next = nullptr;
        const unsigned long v = std::strtoul(p, &next, 10);
        if (next == p) {
            ++p;
            continue;
        }
        if (v > 255) return false;
        bytes->push_back(static_cast<char>(v));
        p = next;
    }
    // An empty file's array holds one 0 so that it is not empty.
    if (*size == 0) bytes->clear();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    size_t at = 0;
    while (parts.size() < 3) {
        const size_t cut = input.find("\xFF\xFE", at);
        if (cut == std::string::npos) break;
        parts.push_back(input.substr(at, cut - at));
        at = cut + 2;
    }
    parts.push_back(input.substr(at));
    std::vector<EmbedEntry> entries;
    for (size_t i = 0; i < parts.size(); ++i) {
        const fs::path file = folder() / ("in" + std::to_string(i));
        std::ofstream(file, std::ios::binary) << parts[i];
        entries.push_back({"RES_" + std::to_string(i), file.string()});
    }
    const std::string out = (folder() / "table.cpp").string();
    std::string error;
    const memory_bound::Watch watch;
    const bool written = embed_write_table(out, entries, &error);
    if (watch.most() > (256u << 10)) __builtin_trap();
    if (!written) __builtin_trap();
    std::ifstream in(out, std::ios::binary);
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string bytes;
        uint64_t stated = 0;
        if (!array_bytes(table, i, &bytes, &stated) || stated != parts[i].size() ||
            bytes != parts[i] ||
            table.find("{\"RES_" + std::to_string(i) + "\", res" + std::to_string(i)) ==
                std::string::npos)
            __builtin_trap();
    }
    if (table.find("resource_table_count = " + std::to_string(parts.size()) + ";") ==
        std::string::npos)
        __builtin_trap();
    return 0;
}
