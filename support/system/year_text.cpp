#include "support/system/year_text.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace vexa {
namespace {

constexpr int kYear = 2021;
constexpr std::string_view kPlaceholder = "%d";
constexpr int kDialogTextSize = 512;

}  // namespace

int FillYearPlaceholder(const char* text, std::span<char> out) {
    // No ANSI code page uses '%' as the second byte of a character, so a search by bytes is exact.
    const size_t offset = std::string_view(text).find(kPlaceholder);
    if (offset == std::string_view::npos) {
        std::snprintf(out.data(), out.size(), "%s", text);
        return 1;
    }
    if (out.size() < offset) return 1;
    std::snprintf(out.data(), out.size(), "%.*s%d%s", static_cast<int>(offset), text, kYear,
                  text + offset + kPlaceholder.size());
    return 0;
}

HRESULT FillDlgItemYear(HWND dialog, int itemId) {
    HWND item = GetDlgItem(dialog, itemId);
    std::array<char, kDialogTextSize> text{};
    if (!item || GetWindowTextA(item, text.data(), kDialogTextSize) == 0) return E_FAIL;

    std::array<char, kDialogTextSize> filled{};
    FillYearPlaceholder(text.data(), filled);
    SetWindowTextA(item, filled.data());
    return S_OK;
}

}  // namespace vexa
