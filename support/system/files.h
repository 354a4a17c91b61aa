// File access in the manner of the C run-time's low-level calls, but on Win32 handles. As there, -1 reports a failure.

#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace vexa {

inline constexpr size_t kTempPathLength = 264;

// Takes the _O_ flags of <fcntl.h>, where _O_CREAT always makes an empty file, and the _S_ permissions of <sys/stat.h>,
// which say what others may do while the file is open. A failure gives INVALID_HANDLE_VALUE.
HANDLE OpenFileWithFlags(const wchar_t* path, int openFlags, int permissions);
HANDLE CreateDeleteOnCloseFile(const wchar_t* path);

// Creates an empty file of a new name in the temporary directory.
int MakeTempFileName(std::span<wchar_t, kTempPathLength> path);

// Both give the number of bytes transferred.
int64_t ReadFileBytes(HANDLE file, void* buffer, uint32_t count);
int64_t WriteFileBytes(HANDLE file, const void* buffer, uint32_t count);

// Gives the new position, counted from the beginning.
int64_t SeekFile(HANDLE file, int64_t distanceFromEnd);

int TruncateFile(HANDLE file, int32_t length);
int CloseFileHandle(HANDLE file);
int DeleteFileByName(const wchar_t* path);

// Never replaces a file. After a failed write the new file stays, with what was written.
HRESULT WriteNewFile(const char* path, const void* data, uint32_t size);

bool FileExistsA(const char* path);
bool FileExistsW(const wchar_t* path);

}  // namespace vexa
