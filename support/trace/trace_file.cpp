#include "support/trace/trace_file.h"

#include "support/system/retry.h"

namespace vexa {
namespace {

constexpr BYTE kUtf8ByteOrderMark[] = {0xEF, 0xBB, 0xBF};

UniqueHandle OpenOrCreate(const wchar_t* path) {
    return UniqueHandle(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

void Write(HANDLE file, std::span<const BYTE> bytes) {
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool EnsureDirectory(const wchar_t* path) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return CreateDirectoryW(path, nullptr);
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

void TraceFile::Append(std::span<const BYTE> bytes) {
    const UniqueHandle file = Open();
    if (!file) return;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file.Get(), &size) && size.QuadPart == 0) Write(file.Get(), kUtf8ByteOrderMark);
    if (SetFilePointerEx(file.Get(), {}, nullptr, FILE_END)) Write(file.Get(), bytes);
}

UniqueHandle TraceFile::Open() {
    if (!mayRelocate_) return OpenOrCreate(path_.data());

    UniqueHandle file;
    DWORD error = ERROR_SUCCESS;
    RetryFor(kBusyLimitMs, 1, [&] {
        file = OpenOrCreate(path_.data());
        error = file ? ERROR_SUCCESS : GetLastError();
        return error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION;
    });
    if (error == ERROR_ACCESS_DENIED && MoveIntoDirectory()) return OpenOrCreate(path_.data());
    return file;
}

// Users may create directories but not files in the root of the system drive, where the trace goes by default. So
// c:\name.txt becomes c:\name.txt\name.txt.
bool TraceFile::MoveIntoDirectory() {
    const std::wstring_view path = path_.data();
    const std::wstring_view name = path.substr(path.find_last_of(L"\\/:") + 1);
    if (name.empty() || !EnsureDirectory(path_.data())) return false;
    path_[path.size()] = L'\\';
    name.copy(&path_[path.size() + 1], name.size());
    mayRelocate_ = false;
    return true;
}

}  // namespace vexa
