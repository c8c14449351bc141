// File services (CreateFileA, GetFileSize, ReadFile, WriteFile, CloseHandle),
// each file opened shared with nobody.
#pragma once

#include <cstdint>

struct PlatformFile;

// Opens an existing file for reading; null on failure.
PlatformFile* file_open_read(const char* path);
// Creates a file, or empties an existing one, for writing; null on failure.
PlatformFile* file_create_write(const char* path);
// The file's size, low 32 bits.
uint32_t file_size(PlatformFile* file);
// One read or write call; the count of bytes moved goes to *done. False when
// the call itself fails.
bool file_read(PlatformFile* file, void* buffer, uint32_t size, uint32_t* done);
bool file_write(PlatformFile* file, const void* data, uint32_t size, uint32_t* done);
void file_close(PlatformFile* file);
