#include "support/system/ansi_text.h"

#include <windows.h>

#include <algorithm>
#include <new>

namespace vexa {
namespace {

constexpr int kUpToTerminator = -1;

int Convert(const wchar_t* text, int length, char* out, int capacity) {
    return WideCharToMultiByte(CP_THREAD_ACP, 0, text, length, out, capacity, nullptr, nullptr);
}

int Convert(const char* text, int length, wchar_t* out, int capacity) {
    return MultiByteToWideChar(CP_THREAD_ACP, 0, text, length, out, capacity);
}

template <typename To, typename From>
std::unique_ptr<To[]> ConvertedCopy(const From* text) {
    const int size = text ? Convert(text, kUpToTerminator, nullptr, 0) : 0;
    if (size <= 0) return nullptr;
    std::unique_ptr<To[]> copy(new (std::nothrow) To[size]);
    if (!copy || Convert(text, kUpToTerminator, copy.get(), size) == 0) return nullptr;
    return copy;
}

}  // namespace

std::unique_ptr<char[]> ToAnsi(const wchar_t* text) {
    return ConvertedCopy<char>(text);
}

std::unique_ptr<wchar_t[]> ToWide(const char* text) {
    return ConvertedCopy<wchar_t>(text);
}

void CopyToAnsi(std::wstring_view text, std::span<char> out) {
    if (out.empty()) return;
    const auto room = static_cast<int>(out.size() - 1);
    auto length = static_cast<int>(std::min<size_t>(text.size(), room));
    // A character may take several bytes, and cutting the result instead could split one.
    while (length > 0 && Convert(text.data(), length, nullptr, 0) > room) --length;
    out[length > 0 ? Convert(text.data(), length, out.data(), room) : 0] = '\0';
}

}  // namespace vexa
