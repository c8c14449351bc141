// Shared libraries loaded while the program runs, through the dynamic
// loader: each is loaded with every symbol bound at once and kept apart
// from the program's own.
#include "platform/library.h"

#include <dlfcn.h>

namespace {
const char* last_error = "";
}  // namespace

void* library_load(const char* name) {
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        last_error = why ? why : "the library cannot be loaded";
    }
    return library;
}

void* library_symbol(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (!symbol) {
        const char* why = dlerror();
        last_error = why ? why : "the library lacks a call";
    }
    return symbol;
}

const char* library_error() { return last_error; }
