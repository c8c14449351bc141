// The executable's own named raw-data resources (FindResourceA with type
// RCDATA, SizeofResource, LoadResource). On Linux they are a generated table
// of byte arrays linked into the program.
#pragma once

#include <cstdint>

// The resource's bytes, read-only and valid for the whole run, and its size;
// null and size 0 when no resource has that name. Names are matched without
// regard to case.
const void* resource_find(const char* name, uint32_t* size);
