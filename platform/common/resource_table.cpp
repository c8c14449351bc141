// Resource lookup over the generated table of named byte arrays.
#include <cstring>

#include "platform/common/resource_table.h"
#include "platform/resource.h"

const void* resource_find(const char* name, uint32_t* size) {
    for (uint32_t i = 0; i < resource_table_count; ++i) {
        if (std::strcmp(resource_table[i].name, name) == 0) {
            if (size) *size = resource_table[i].size;
            return resource_table[i].data;
        }
    }
    if (size) *size = 0;
    return nullptr;
}
