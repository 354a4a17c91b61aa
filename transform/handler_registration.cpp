/*
 * Ties a handler's CLSID to an extension or scheme in the registry, and unties it again. Both
 * functions build the same key path from the key and kind, then act on the machine's root for the
 * maker's key, or on both roots for the system's. In the entry key named after the extension or
 * scheme, the CLSID's text is the value's name and the description its data, so several handlers
 * can stand side by side.
 */
#include "transform/handler_registration.h"

#include "platform/hresult.h"
#include "support/media_types/media_type_names.h"
#include "support/registry/key_name.h"
#include "support/registry/registry_access.h"

namespace vexa {
namespace {

// The path names no root, so one text serves both. System with Scheme gives
// Software\Microsoft\Windows Media Foundation\SchemeHandlers.
HRESULT FormatHandlersKeyName(HandlerKey key, HandlerKind kind, KeyName& name) {
    return FormatKeyName(name, R"(Software\%s\Windows Media Foundation\%s)",
                         key == HandlerKey::Maker ? "VEXA Technologies, Inc." : "Microsoft",
                         kind == HandlerKind::Scheme ? "SchemeHandlers" : "ByteStreamHandlers");
}

// Applies an operation to both roots. Only if both fail is the machine's failure the result.
template <typename Operation>
HRESULT ForMachineAndUser(Operation operation) {
    // Both operations run before either result is judged, so a machine root that denies access
    // does not keep the user's entry from being written.
    const HRESULT machine = operation(HKEY_LOCAL_MACHINE);
    const HRESULT user = operation(HKEY_CURRENT_USER);
    return SUCCEEDED(user) ? S_OK : machine;
}

}  // namespace

HRESULT RegisterByteStreamHandler(const CLSID& handler, const char* name, const char* description, HandlerKey key,
                                  HandlerKind kind) {
    if (!name || !description) return E_INVALIDARG;
    GuidText clsid;
    GuidToAnsi(clsid, handler);
    KeyName handlers;
    RETURN_IF_FAILED(FormatHandlersKeyName(key, kind, handlers));

    const auto write = [&](HKEY root) {
        UniqueKey handlersKey;
        UniqueKey entryKey;
        RETURN_IF_FAILED(CreateRegKey(root, handlers.data(), KEY_ALL_ACCESS, handlersKey));
        RETURN_IF_FAILED(CreateRegKey(handlersKey.Get(), name, KEY_ALL_ACCESS, entryKey));
        return SetRegString(entryKey.Get(), clsid.data(), description);
    };
    return key == HandlerKey::Maker ? write(HKEY_LOCAL_MACHINE) : ForMachineAndUser(write);
}

HRESULT UnregisterByteStreamHandler(const CLSID& handler, const char* name, HandlerKey key, HandlerKind kind) {
    if (!name) return E_INVALIDARG;
    KeyName handlers;
    KeyName entry;
    RETURN_IF_FAILED(FormatHandlersKeyName(key, kind, handlers));
    RETURN_IF_FAILED(FormatKeyName(entry, R"(%s\%s)", handlers.data(), name));
    if (key == HandlerKey::Maker) {
        // Here the whole entry key goes, with its values. The result is not looked at, so an entry
        // that is already absent counts as success.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, entry.data());
        return S_OK;
    }

    // Other handlers may share the system's key, so only this one's value goes.
    GuidText clsid;
    GuidToAnsi(clsid, handler);
    return ForMachineAndUser(
        [&](HKEY root) { return HResultFromWin32(RegDeleteKeyValueA(root, entry.data(), clsid.data())); });
}

}  // namespace vexa
