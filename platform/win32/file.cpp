// File services on KERNEL32, every file opened shared with nobody.
#include <windows.h>

#include "platform/file.h"

// A PlatformFile is the file handle itself.
static HANDLE to_handle(PlatformFile* file) { return reinterpret_cast<HANDLE>(file); }

static PlatformFile* from_handle(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return reinterpret_cast<PlatformFile*>(handle);
}

PlatformFile* file_open_read(const char* path) {
    return from_handle(
        CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

PlatformFile* file_create_write(const char* path) {
    return from_handle(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
}

uint32_t file_size(PlatformFile* file) {
    DWORD size = GetFileSize(to_handle(file), nullptr);
    return size == INVALID_FILE_SIZE ? 0 : size;
}

bool file_read(PlatformFile* file, void* buffer, uint32_t size, uint32_t* done) {
    DWORD moved = 0;
    BOOL ok = ReadFile(to_handle(file), buffer, size, &moved, nullptr);
    *done = moved;
    return ok != 0;
}

bool file_write(PlatformFile* file, const void* data, uint32_t size, uint32_t* done) {
    DWORD moved = 0;
    BOOL ok = WriteFile(to_handle(file), data, size, &moved, nullptr);
    *done = moved;
    return ok != 0;
}

void file_close(PlatformFile* file) {
    if (file) CloseHandle(to_handle(file));
}
