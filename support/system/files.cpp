#include "support/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>

#include "platform/unique_handle.h"
#include "support/system/last_error.h"

namespace vexa {
namespace {

constexpr int kFailed = -1;

int StatusOf(bool succeeded) {
    return succeeded ? 0 : kFailed;
}

DWORD AccessFor(int openFlags) {
    switch (openFlags & _O_ACCMODE) {
        case _O_RDONLY: return GENERIC_READ;
        case _O_WRONLY: return GENERIC_WRITE;
        default: return GENERIC_READ | GENERIC_WRITE;
    }
}

DWORD DispositionFor(int openFlags) {
    if (openFlags & _O_CREAT) return CREATE_ALWAYS;
    return openFlags & _O_TRUNC ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

DWORD SharingFor(int permissions) {
    switch (permissions & (_S_IREAD | _S_IWRITE)) {
        case _S_IREAD | _S_IWRITE: return FILE_SHARE_READ | FILE_SHARE_WRITE;
        case _S_IREAD: return FILE_SHARE_READ;
        default: return 0;
    }
}

int64_t MoveFilePointer(HANDLE file, int64_t distance, DWORD origin) {
    LARGE_INTEGER position{};
    return SetFilePointerEx(file, {.QuadPart = distance}, &position, origin) ? position.QuadPart : kFailed;
}

}  // namespace

HANDLE OpenFileWithFlags(const wchar_t* path, int openFlags, int permissions) {
    if (!path) return INVALID_HANDLE_VALUE;
    const DWORD access = AccessFor(openFlags);
    const DWORD attributes = access == GENERIC_READ ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    return CreateFileW(path, access, SharingFor(permissions), nullptr, DispositionFor(openFlags), attributes, nullptr);
}

HANDLE CreateDeleteOnCloseFile(const wchar_t* path) {
    return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                       FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

int MakeTempFileName(std::span<wchar_t, kTempPathLength> path) {
    std::array<wchar_t, kTempPathLength> directory{};
    const DWORD length = GetTempPathW(kTempPathLength, directory.data());
    if (length == 0 || length >= kTempPathLength) return kFailed;
    return StatusOf(GetTempFileNameW(directory.data(), L"VX", 0, path.data()) != 0);
}

int64_t ReadFileBytes(HANDLE file, void* buffer, uint32_t count) {
    DWORD read = 0;
    if (!buffer || !ReadFile(file, buffer, count, &read, nullptr)) return kFailed;
    return read;
}

int64_t WriteFileBytes(HANDLE file, const void* buffer, uint32_t count) {
    DWORD written = 0;
    if (!buffer || !WriteFile(file, buffer, count, &written, nullptr)) return kFailed;
    return written;
}

int64_t SeekFile(HANDLE file, int64_t distanceFromEnd) {
    return MoveFilePointer(file, distanceFromEnd, FILE_END);
}

int TruncateFile(HANDLE file, int32_t length) {
    return StatusOf(length >= 0 && MoveFilePointer(file, length, FILE_BEGIN) == length && SetEndOfFile(file));
}

int CloseFileHandle(HANDLE file) {
    return StatusOf(CloseHandle(file));
}

int DeleteFileByName(const wchar_t* path) {
    return StatusOf(path && DeleteFileW(path));
}

HRESULT WriteNewFile(const char* path, const void* data, uint32_t size) {
    const UniqueHandle file(
        CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return HResultFromLastError();

    DWORD written = 0;
    if (!WriteFile(file.Get(), data, size, &written, nullptr)) return HResultFromLastError();
    // A short write sets no error code of its own.
    return written == size ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}

bool FileExistsA(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool FileExistsW(const wchar_t* path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace vexa
