// The file at the end of the trace log. It is open only during a write, so that it can be read or deleted at any time.

#pragma once

#include <windows.h>

#include <array>
#include <span>
#include <string_view>

#include "platform/unique_handle.h"

namespace vexa {

class TraceFile {
public:
    static constexpr DWORD kBusyLimitMs = 1000;

    // The path is cut to MAX_PATH - 1 characters.
    explicit TraceFile(std::wstring_view path) { path.copy(path_.data(), MAX_PATH - 1); }

    // Waits up to kBusyLimitMs for a busy file. Bytes that cannot be written are dropped.
    void Append(std::span<const BYTE> bytes);

private:
    UniqueHandle Open();
    bool MoveIntoDirectory();

    std::array<wchar_t, size_t{2} * MAX_PATH> path_{};  // There is room to repeat the file's name once.
    bool mayRelocate_ = true;
};

}  // namespace vexa
