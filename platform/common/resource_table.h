// The table of embedded resources that tools/embed generates.
#pragma once

#include <cstdint>

struct ResourceEntry {
    const char* name;
    const unsigned char* data;
    uint32_t size;
};

extern const ResourceEntry resource_table[];
extern const uint32_t resource_table_count;
