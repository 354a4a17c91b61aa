// Registration of a Media Foundation byte-stream handler for a file extension, or of a scheme handler for a scheme.

#pragma once

#include <windows.h>

namespace vexa {

enum class HandlerKey {
    System,  // Media Foundation's own key, for the machine and for the user.
    Maker,   // The key of this library's maker, for the machine.
};

enum class HandlerKind { ByteStream, Scheme };

// `name` is the extension or the scheme. With the system key, both functions succeed when the machine's or the user's
// entry does, so they also serve a user who may not write the machine's.
HRESULT RegisterByteStreamHandler(const CLSID& handler, const char* name, const char* description, HandlerKey key,
                                  HandlerKind kind);
HRESULT UnregisterByteStreamHandler(const CLSID& handler, const char* name, HandlerKey key, HandlerKind kind);

}  // namespace vexa
