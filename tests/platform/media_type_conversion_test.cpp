/*
 * Converts Media Foundation video types to DirectShow's AM_MEDIA_TYPE and back, and checks the
 * fields in between as well as the round trip. MakeVideoType supplies the smallest useful type,
 * and each test adds the attributes it is about. Converted does the first conversion in its
 * constructor and owns the format block; Back does the second from the same block, so a test can
 * alter the header between the two.
 */
#include "platform/media_type_conversion.h"

#include <amvideo.h>
#include <doctest/doctest.h>
#include <uuids.h>

#include <array>
#include <cstring>

#include "platform/com_ptr.h"
#include "platform/unique_handle.h"

namespace vexa::test {
namespace {

// At 33 pixels a row of 24-bit RGB takes 99 bytes and is padded to 100, so the stride differs from
// the plain row size.
ComPtr<IMFMediaType> MakeVideoType(const GUID& subtype) {
    ComPtr<IMFMediaType> type;
    REQUIRE(MFCreateMediaType(type.Put()) == S_OK);
    type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    type->SetGUID(MF_MT_SUBTYPE, subtype);
    MFSetAttributeSize(type.Get(), MF_MT_FRAME_SIZE, 33, 20);
    return type;
}

struct Converted : AM_MEDIA_TYPE {
    // The base is zeroed before the conversion fills it. `info` then takes over the format block,
    // while pbFormat goes on pointing to it for Back and for the tests.
    explicit Converted(IMFMediaType& type) : AM_MEDIA_TYPE() {
        REQUIRE(InitAMMediaType(type, *this) == S_OK);
        info.Reset(reinterpret_cast<VIDEOINFOHEADER*>(pbFormat));
    }

    ComPtr<IMFMediaType> Back() const {
        // The subtype starts out as GUID_NULL, so the right one can come only from the conversion.
        auto type = MakeVideoType(GUID_NULL);
        REQUIRE(InitMFMediaType(*this, *type) == S_OK);
        return type;
    }

    UniqueTaskMemory<VIDEOINFOHEADER> info;
};

TEST_CASE("A compressed type keeps its code, depth, rates and user data in both directions") {
    const std::array<UINT8, 5> userData = {1, 2, 3, 4, 5};
    const auto type = MakeVideoType(MFVideoFormat_MJPG);
    // With no bit count in the type, the header says 24.
    CHECK(Converted(*type).info->bmiHeader.biBitCount == 24);
    type->SetUINT32(MF_MT_BITCOUNT, 32);
    type->SetUINT32(MF_MT_AVG_BITRATE, 5000);
    type->SetUINT32(MF_MT_SAMPLE_SIZE, 700);
    type->SetUINT32(MF_MT_FIXED_SIZE_SAMPLES, TRUE);
    type->SetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, TRUE);
    type->SetBlob(MF_MT_USER_DATA, userData.data(), userData.size());
    MFSetAttributeRatio(type.Get(), MF_MT_FRAME_RATE, 25, 1);

    const Converted converted(*type);
    const BITMAPINFOHEADER& bitmap = converted.info->bmiHeader;
    CHECK(converted.formattype == FORMAT_VideoInfo);
    // The 88 bytes of VIDEOINFOHEADER plus 5 of user data. Required, because the comparison at
    // offset 88 below reads that far.
    REQUIRE(converted.cbFormat == 93);
    CHECK(converted.lSampleSize == 700);
    CHECK_FALSE(converted.bTemporalCompression);
    // Frame times are in units of 100 ns: 10,000,000 / 25 = 400,000.
    CHECK(converted.info->AvgTimePerFrame == 400000);
    CHECK(converted.info->dwBitRate == 5000);
    // The user data counts as part of the bitmap header: 40 + 5.
    CHECK(bitmap.biSize == 45);
    CHECK(bitmap.biWidth == 33);
    CHECK(bitmap.biHeight == 20);
    CHECK(bitmap.biBitCount == 32);
    CHECK(std::memcmp(&bitmap.biCompression, "MJPG", 4) == 0);
    CHECK(std::memcmp(converted.pbFormat + 88, userData.data(), userData.size()) == 0);

    BOOL same = FALSE;
    // Each attribute of the first type must come back with its value, while the returned type may
    // hold more.
    CHECK(type->Compare(converted.Back().Get(), MF_ATTRIBUTES_MATCH_OUR_ITEMS, &same) == S_OK);
    CHECK(same);
}

TEST_CASE("A negative stride stands for bottom-up RGB rows") {
    for (const int stride : {-100, 100}) {
        const auto type = MakeVideoType(MFVideoFormat_RGB24);
        type->SetUINT32(MF_MT_DEFAULT_STRIDE, stride);
        const Converted converted(*type);
        CHECK(converted.info->bmiHeader.biCompression == BI_RGB);
        // In a bitmap header a positive height means bottom-up rows and a negative one top-down
        // rows.
        CHECK(converted.info->bmiHeader.biHeight == (stride < 0 ? 20 : -20));
        CHECK(static_cast<int>(MFGetAttributeUINT32(converted.Back().Get(), MF_MT_DEFAULT_STRIDE, 0)) == stride);
    }
}

TEST_CASE("Frame rates survive the rounding to a frame time") {
    // At 30 frames a second the time is rounded to 333,333 units, and dividing back does not give
    // exactly 30. The way back must therefore find the intended ratio.
    for (const UINT64 rate : {PackRatio(30, 1), PackRatio(30000, 1001), PackRatio(24000, 1001), PackRatio(60, 1),
                              PackRatio(15, 1), PackRatio(25, 2), PackRatio(1, 10)}) {
        const auto type = MakeVideoType(MFVideoFormat_MJPG);
        type->SetUINT64(MF_MT_FRAME_RATE, rate);
        CHECK(MFGetAttributeUINT64(Converted(*type).Back().Get(), MF_MT_FRAME_RATE, 0) == rate);
    }
}

TEST_CASE("A header that claims more than its block holds is refused") {
    const auto type = MakeVideoType(MFVideoFormat_MJPG);
    const Converted converted(*type);
    // The bitmap header starts at byte 48, so 41 bytes would end at 89, one past the block's 88.
    converted.info->bmiHeader.biSize = 41;
    CHECK(FAILED(InitMFMediaType(converted, *type)));
}

}  // namespace
}  // namespace vexa::test
