#include "support/registry/key_name.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "platform/hresult.h"

namespace vexa {

HRESULT FormatKeyName(std::span<char> name, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(name.data(), name.size(), format, arguments);
    va_end(arguments);
    return length >= 0 && std::cmp_less(length, name.size()) ? S_OK : HResultFromWin32(ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace vexa
