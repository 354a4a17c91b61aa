// The transform hands the codec the input sample's bytes as they lie in the sample's buffer, and the codec only reads
// them: a buffer in read-only memory decodes as any other.

#include <windows.h>

#include <doctest/doctest.h>

#include "platform/com_object.h"
#include "tests/common/prax_writer.h"
#include "tests/common/read_only_memory.h"
#include "tests/transform/client.h"

namespace vexa::test {
namespace {

// A buffer of the test's own whose bytes lie in pages that a write faults on.
class ReadOnlyBuffer : public ComObject<IMFMediaBuffer> {
public:
    explicit ReadOnlyBuffer(std::span<const uint8_t> content) : copy_(content) {}

    STDMETHODIMP Lock(BYTE** data, DWORD* capacity, DWORD* length) override {
        if (!data) return E_POINTER;
        *data = copy_.Address();
        if (capacity) *capacity = Size();
        if (length) *length = Size();
        return S_OK;
    }
    STDMETHODIMP Unlock() override { return S_OK; }
    STDMETHODIMP GetCurrentLength(DWORD* length) override { return GetMaxLength(length); }
    STDMETHODIMP SetCurrentLength(DWORD length) override { return length == Size() ? S_OK : E_INVALIDARG; }
    STDMETHODIMP GetMaxLength(DWORD* length) override {
        if (!length) return E_POINTER;
        *length = Size();
        return S_OK;
    }

private:
    DWORD Size() const { return static_cast<DWORD>(copy_.Bytes().size()); }

    ReadOnlyCopy copy_;
};

// What DecompressFrame makes of the frame in memory that it may write, as the transform calls it.
Bytes DecodeWritable(const VideoFormat& format, Bytes data) {
    Bytes rows(format.FrameBytes());
    const PRAXSideHeader* side = format.sideHeader ? &*format.sideHeader : nullptr;
    const int result = DecompressFrame(data.data(), static_cast<uint32_t>(data.size()), rows.data(),
                                       side ? kFormatPRAXSide : kFormatDetect, static_cast<int>(format.width),
                                       -static_cast<int>(format.height), static_cast<int>(format.bitsPerPixel), side);
    REQUIRE(result == kFrameSuccess);
    return rows;
}

TEST_CASE("PRAX frames of both forms decode from a buffer in read-only memory") {
    const MediaSession session;
    const DecoderLibrary library;
    for (const PraxForm form : {PraxForm::LongHeader, PraxForm::ShortHeader, PraxForm::Side32}) {
        for (const uint32_t bitsPerPixel : {24U, 32U}) {
            CAPTURE(static_cast<int>(form));
            CAPTURE(bitsPerPixel);
            VideoFormat format{.subtype = "VEXA", .width = 48, .height = 30, .bitsPerPixel = bitsPerPixel};
            const Picture picture = MakePicture(48, 30, 3, Pattern::Photo, 8, bitsPerPixel);
            const PraxFrame frame = WritePrax(picture, {.form = form});
            format.sideHeader = frame.sideHeader;
            const Bytes expected = DecodeWritable(format, frame.data);

            const auto transform = library.CreateTransform();
            Negotiate(*transform, format);
            const auto buffer = MakeComObject<ReadOnlyBuffer>(frame.data);
            ComPtr<IMFSample> input;
            Must(MFCreateSample(input.Put()));
            Must(input->AddBuffer(buffer.Get()));
            // Were the platform to copy the sample into a buffer of its own, the codec would not see these pages.
            ComPtr<IMFMediaBuffer> contiguous;
            Must(input->ConvertToContiguousBuffer(contiguous.Put()));
            REQUIRE(contiguous.Get() == buffer.Get());
            const auto output = MakeOutputSample(format.FrameBytes());
            Must(transform->ProcessInput(0, input.Get(), 0));
            CHECK(PullOutput(*transform, *output) == S_OK);
            CHECK(ContentOf(*output) == expected);
        }
    }
}

}  // namespace
}  // namespace vexa::test
