/*
 * Paints frames black by subtype and size, and copies pixel rows under signed strides. Buffers are
 * a few bytes long and start as 0xEE or zero, so the checks show both what was written and where
 * writing stopped. The sample test does the same through a DirectShow allocator.
 */
#include "support/media_types/frame_pixels.h"

#include "platform/com_ptr.h"
#include "tests/support/debugger_output.h"
#include "tests/support/media_types/video_types.h"

namespace vexa::test {
namespace {

constexpr BYTE kUntouched = 0xEE;

Bytes Blackened(DWORD fourcc, SIZE size, size_t length) {
    Bytes frame(length, kUntouched);
    FillBlack(MakeFourccType(fourcc, size, 16), frame);
    return frame;
}

TEST_CASE("Black has luma 16 and neutral chroma wherever the format keeps them") {
    CHECK(Blackened(Fourcc("YUY2"), {2, 1}, 7) == Bytes{16, 128, 16, 128, 16, 128, kUntouched});
    CHECK(Blackened(Fourcc("YVYU"), {2, 1}, 4) == Bytes{16, 128, 16, 128});
    CHECK(Blackened(Fourcc("UYVY"), {2, 1}, 4) == Bytes{128, 16, 128, 16});
    // A chroma plane of a 3x1 frame is rounded up to 2x1, so 3 bytes of luma and 2 + 2 of chroma
    // use 7 of the 8 bytes.
    CHECK(Blackened(Fourcc("I420"), {3, -1}, 8) == Bytes{16, 16, 16, 128, 128, 128, 128, kUntouched});
    CHECK(Blackened(Fourcc("MJPG"), {2, 1}, 3) == Bytes{0, 0, 0});
}

TEST_CASE("A planar frame that is too short for its header is shared out as 4:2:0") {
    const Bytes expected = {16, 16, 16, 16, 128, 128, kUntouched};
    DebuggerOutput output;
    CHECK(Blackened(Fourcc("NV12"), {4, 2}, 7) == expected);
    CHECK(output.Take().find("VSync: warning! ActualLength=7 < (ySize=8) + (uvSize=2) * 2)") != std::string::npos);
    // 131072 * 131072 is 2^34, which is 0 in 32 bits and would pass for a frame that fits. The 7
    // bytes are shared out as 4 of luma and 2 of chroma instead, with one left over.
    CHECK(Blackened(Fourcc("YV12"), {131072, 131072}, 7) == expected);
    CHECK(Blackened(Fourcc("IYUV"), {-2, 2}, 7) == expected);
}

TEST_CASE("A media sample is blackened over its actual length") {
    REQUIRE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    {
        ComPtr<IMemAllocator> allocator;
        REQUIRE(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(allocator.Put())) ==
                S_OK);
        ALLOCATOR_PROPERTIES properties{1, 6, 1, 0};
        REQUIRE(allocator->SetProperties(&properties, &properties) == S_OK);
        REQUIRE(allocator->Commit() == S_OK);
        ComPtr<IMediaSample> sample;
        REQUIRE(allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0) == S_OK);
        BYTE* pixels = nullptr;
        REQUIRE(sample->GetPointer(&pixels) == S_OK);
        std::memset(pixels, kUntouched, 6);
        sample->SetActualDataLength(4);

        const CMediaTypeHolder type = MakeFourccType(Fourcc("UYVY"), {2, 1}, 16);
        CHECK(FillBlack(type, sample.Get()) == S_OK);
        CHECK(Bytes(pixels, pixels + 6) == Bytes{128, 16, 128, 16, kUntouched, kUntouched});
        CHECK(FillBlack(type, nullptr) == E_POINTER);
    }
    // COM may be closed now that the block above has released the sample and the allocator.
    CoUninitialize();
}

TEST_CASE("Rows are copied in either direction and with any strides") {
    const Bytes source = {1, 2, 3, 4, 5, 6};
    Bytes target(6);
    SUBCASE("bottom-up and contiguous") {
        // The rows lie at offsets 4 and 2, so the first two bytes stay 0; the last argument counts
        // by its magnitude.
        CHECK(CopyRows(&source[4], -2, &target[4], -2, 2, -2) == 0);
        CHECK(target == Bytes{0, 0, 3, 4, 5, 6});
    }
    SUBCASE("with padding") {
        CHECK(CopyRows(source.data(), 2, target.data(), 3, 2, 2) == 0);
        CHECK(target == Bytes{1, 2, 0, 3, 4, 0});
    }
    SUBCASE("flipped") {
        CopyRowsFlipped(target.data(), source.data(), 2, 3);
        CHECK(target == Bytes{5, 6, 3, 4, 1, 2});
    }
    CHECK(CopyRows(nullptr, 2, target.data(), 2, 1, 2) == -1);
}

}  // namespace
}  // namespace vexa::test
