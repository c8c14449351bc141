// Resource lookup over the generated table of named byte arrays. Names are
// matched without regard to case, as the system matches resource names
// (it keeps them in capitals): "girlhead" finds GIRLHEAD.
#include <cstring>

#include "platform/common/resource_table.h"
#include "platform/resource.h"

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_name(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (upper(*a) != upper(*b)) return false;
    return *a == *b;
}

}  // namespace

const void* resource_find(const char* name, uint32_t* size) {
    for (uint32_t i = 0; name && i < resource_table_count; ++i) {
        if (same_name(resource_table[i].name, name)) {
            if (size) *size = resource_table[i].size;
            return resource_table[i].data;
        }
    }
    if (size) *size = 0;
    return nullptr;
}
