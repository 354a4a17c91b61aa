// The DLL as its users meet it: entered in the registry and created through COM.

#pragma once

#include "tests/transform/client.h"

namespace vexa::test {

// A doctest fixture that keeps the DLL registered while it lives.
struct RegisteredDecoder {
    RegisteredDecoder();
    ~RegisteredDecoder();

    static ComPtr<IMFTransform> Create();

    MediaSession session;
};

}  // namespace vexa::test
