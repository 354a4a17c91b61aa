#include "tests/transform/fake_codec.h"

#include <doctest/doctest.h>

#include "platform/module_lock.h"
#include "transform/decoder_transform.h"

namespace vexa {
namespace {

test::FakeCodecFixture* currentFixture = nullptr;

}  // namespace

int DecompressFrame(uint8_t* input, uint32_t inputSize, uint8_t* /*output*/, int format, int width, int height,
                    int bitsPerPixel, const PRAXSideHeader* sideHeader) {
    currentFixture->lastCall = {test::Bytes(input, input + inputSize),
                                format,
                                width,
                                height,
                                bitsPerPixel,
                                sideHeader ? std::optional(*sideHeader) : std::nullopt};
    return currentFixture->codec();
}

namespace test {

FakeCodecFixture::FakeCodecFixture() {
    currentFixture = this;
    Must(CMFDecPRAX::CreateInstance(nullptr, __uuidof(IMFTransform), transform.PutVoid()));
}

FakeCodecFixture::~FakeCodecFixture() {
    transform.Reset();
    CHECK(ModuleLockCount == 0);
}

}  // namespace test
}  // namespace vexa
