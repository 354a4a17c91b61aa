// A transform over a DecompressFrame that records its arguments and does whatever the test asks.

#pragma once

#include <functional>
#include <optional>

#include "codec/codec.h"
#include "tests/transform/client.h"

namespace vexa::test {

struct CodecCall {
    Bytes input;
    int format = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::optional<PRAXSideHeader> sideHeader;
};

// A doctest fixture. Its destructor checks that the transform is then gone.
struct FakeCodecFixture {
    FakeCodecFixture();
    ~FakeCodecFixture();

    MediaSession session;
    ComPtr<IMFTransform> transform;
    const Bytes frame = {1, 2, 3};
    std::optional<CodecCall> lastCall;
    std::function<int()> codec = [] { return kFrameSuccess; };
};

}  // namespace vexa::test
