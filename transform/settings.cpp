/*
 * Gives read access to the current user's settings, in two steps: OpenSettingsKey yields the key,
 * and QuerySettingsBlob reads its one value through it.
 */
#include "transform/settings.h"

#include <bit>

namespace vexa {
namespace {

constexpr const char* kSettingsKey = R"(Software\zqvDecPRAX)";
constexpr const char* kSettingsValue = "Attributes";

// Looked up by name, because not every system has registry transactions.
LSTATUS OpenTransacted(HANDLE transaction, HKEY* key) {
    // The handle comes without a reference of its own, so there is nothing to free. A missing
    // function yields an error code, not a fallback to an open outside the transaction.
    const HMODULE library = GetModuleHandleA("Advapi32.dll");
    const FARPROC function = library ? GetProcAddress(library, "RegOpenKeyTransactedA") : nullptr;
    if (!function) return ERROR_INVALID_FUNCTION;
    return std::bit_cast<decltype(&RegOpenKeyTransactedA)>(function)(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, key,
                                                                     transaction, nullptr);
}

}  // namespace

LSTATUS OpenSettingsKey(UniqueKey& key, HANDLE transaction) {
    HKEY opened = nullptr;
    const LSTATUS status = transaction ? OpenTransacted(transaction, &opened)
                                       : RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &opened);
    if (status == ERROR_SUCCESS) key.Reset(opened);
    return status;
}

// `size` goes in as the buffer's capacity and comes out as the value's length in bytes. A buffer
// that is too small gives ERROR_MORE_DATA.
LSTATUS QuerySettingsBlob(HKEY key, DWORD& type, BYTE* buffer, DWORD& size) {
    return RegQueryValueExA(key, kSettingsValue, nullptr, &type, buffer, &size);
}

}  // namespace vexa
