// Shared libraries loaded while the program runs (LoadLibrary,
// GetProcAddress), for a library that only some runs need. The command-line
// programs' own (POSIX) service.
#pragma once

// LoadLibrary: the library of this file name, or null; library_error then
// tells why.
void* library_load(const char* name);
// GetProcAddress: a function the library exports, or null.
void* library_symbol(void* library, const char* name);
// The system's reason the last load or look-up failed.
const char* library_error();
