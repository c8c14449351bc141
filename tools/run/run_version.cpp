// The version a run is played by: the game's embedded resources (pictures,
// fonts, music) and its rules' version, hashed (64-bit FNV-1a) once.
#include "tools/run/run.h"

#include "platform/common/resource_table.h"

namespace {

uint64_t fnv(uint64_t h, const unsigned char* bytes, uint64_t size) {
    for (uint64_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

uint64_t compute() {
    uint64_t h = 0xcbf29ce484222325ull;
    const uint32_t rules = GAME_RULES_VERSION;
    h = fnv(h, reinterpret_cast<const unsigned char*>(&rules), sizeof rules);
    for (uint32_t i = 0; i < resource_table_count; ++i) {
        const ResourceEntry& e = resource_table[i];
        const std::string name(e.name);
        h = fnv(h, reinterpret_cast<const unsigned char*>(name.c_str()), name.size() + 1);
        const uint32_t size = e.size;
        h = fnv(h, reinterpret_cast<const unsigned char*>(&size), sizeof size);
        h = fnv(h, e.data, e.size);
    }
    return h ? h : 1;  // 0 stands for "any version" in run_read
}

}  // namespace

uint64_t run_version() {
    static const uint64_t version = compute();
    return version;
}
