// The executable's own RCDATA resources (KERNEL32 resource calls).
#include <windows.h>

#include "platform/resource.h"

const void* resource_find(const char* name, uint32_t* size) {
    HRSRC info = FindResourceA(nullptr, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
    HGLOBAL loaded = info ? LoadResource(nullptr, info) : nullptr;
    if (!loaded) {
        if (size) *size = 0;
        return nullptr;
    }
    if (size) *size = SizeofResource(nullptr, info);
    // A loaded resource is mapped with the module and stays put for the
    // whole run; LockResource names its first byte.
    return LockResource(loaded);
}
