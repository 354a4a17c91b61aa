/*
 * Builds video types with BuildVideoMediaType and compares the resulting blocks with expected
 * fields, palettes and masks. Build prepares the holder and requires success, while the failure
 * cases call the builder directly. The last tests pass a built target through
 * ApplyDisplayGeometry, which changes it to match the display shape of a source type.
 */
#include "support/media_types/video_type_builder.h"

#include "tests/support/import_override.h"
#include "tests/support/media_types/video_types.h"

namespace vexa::test {
namespace {

using enum PixelFormat;

// Takes the place of CoTaskMemAlloc and fails each request.
void* WINAPI NoTaskMemory(SIZE_T) {
    return nullptr;
}

CMediaTypeHolder Build(PixelFormat format, SIZE size, const GUID& formatType = FORMAT_VideoInfo,
                       REFERENCE_TIME frameTime = 333333) {
    CMediaTypeHolder type;
    // The kind of block is an input: the builder reads it from the type, so it must be set before
    // the call.
    type.formattype = formatType;
    REQUIRE(BuildVideoMediaType(type, GetPixelFormatSubtype(format), size.cx, size.cy, frameTime, format) == S_OK);
    return type;
}

TEST_CASE("A built type describes the frame rounded down to its subsampling") {
    const CMediaTypeHolder type = Build(Yuy2, {321, 240});
    CHECK((type.majortype == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_YUY2));
    CHECK(type.GetFixedSampleSize() == 153600);
    // 321 is rounded down to 320, and 320 * 240 * 2 is 153600 bytes. At 333333 units of 100 ns per
    // frame that is 153600 * 8 * 10000000 / 333333 = 36864036.9 bits per second, rounded to
    // 36864037.
    const VIDEOINFOHEADER expected = {{0, 0, 320, 240}, {0, 0, 320, 240},
                                      36864037,         0,
                                      333333,           {40, 320, 240, 1, 16, Fourcc("YUY2"), 153600, 0, 0, 0, 0}};
    REQUIRE(type.cbFormat == sizeof expected);
    // The structure has no padding between its fields, so its bytes can be compared as a whole.
    CHECK(std::memcmp(type.pbFormat, &expected, sizeof expected) == 0);

    const CMediaTypeHolder topDown = Build(Nv12, {7, -5}, FORMAT_VideoInfo2);
    CHECK(HeaderOf(topDown).biHeight == -4);
    // The aspect takes the rounded size without the sign of the height: 7 by -5 gives 6 to 4.
    CHECK(PairOf(PictureAspectOf(BlockAs<VIDEOINFOHEADER2>(topDown))) == Pair{6, 4});
}

TEST_CASE("A built RGB type carries its standard palette or masks") {
    struct Case {
        PixelFormat format;
        DWORD entries;
        size_t index;
        DWORD entry;
    };
    // The 8-bit colour index splits into three bits of red, three of green and two of blue. 3 of
    // 7, 6 of 7 and 1 of 3 scale to 109, 219 and 85, which is 0x6DDB55. Grey levels are spread
    // evenly: entry 3 of 16 is 3 * 17 = 0x33.
    const Case cases[] = {
        {Rgb555, 3, 0, 0x7C00},         {Rgb565, 3, 1, 0x07E0},
        {Rgb8Gray, 256, 200, 0xC8C8C8}, {Rgb8Color, 256, 0b011'110'01, 0x6DDB55},
        {Rgb4Gray, 16, 3, 0x333333},    {Rgb4Color, 16, 1, 0x800000},
        {Rgb4Color, 16, 8, 0xC0C0C0},   {Rgb4Color, 16, 14, 0x00FFFF},
        {Rgb1Gray, 2, 1, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        CAPTURE(c.entry);
        const CMediaTypeHolder type = Build(c.format, {8, 8}, FORMAT_VideoInfo2);
        REQUIRE(type.cbFormat == 112 + 4 * c.entries);
        // Three entries are colour masks, which the header does not count as colours.
        CHECK(HeaderOf(type).biClrUsed == (c.entries == 3 ? 0 : c.entries));
        CHECK(reinterpret_cast<const DWORD*>(type.pbFormat + 112)[c.index] == c.entry);
        // Reading the format back closes the circle: the palette or masks must be recognised as
        // what was asked for.
        CHECK(GetPixelFormatIndex(type) == c.format);
    }
}

TEST_CASE("A bit rate that cannot be computed is 0") {
    // 0 cannot be divided by, and 1 gives 16384 * 8 * 10000000, far above 32 bits. The last time
    // has 333333 in its low 32 bits, so cutting it short would give a believable but wrong rate.
    for (const REFERENCE_TIME frameTime : {0LL, 1LL, -333333LL, (1LL << 32) + 333333}) {
        CHECK(BlockAs<VIDEOINFOHEADER>(Build(Rgb32, {64, 64}, FORMAT_VideoInfo, frameTime)).dwBitRate == 0);
    }
}

TEST_CASE("Building fails for another kind of block, an impossible size and lack of memory") {
    CMediaTypeHolder type;
    type.formattype = FORMAT_MPEG2Video;
    CHECK(BuildVideoMediaType(type, MEDIASUBTYPE_RGB32, 8, 8, 0, Rgb32) == VFW_E_TYPE_NOT_ACCEPTED);
    type.formattype = FORMAT_VideoInfo;
    CHECK(BuildVideoMediaType(type, MEDIASUBTYPE_RGB32, 65536, 65536, 0, Rgb32) == VFW_E_INVALID_MEDIA_TYPE);
    // Set up last, since the calls above should fail for their own reasons.
    const ImportOverride noMemory(CoTaskMemAlloc, NoTaskMemory);
    CHECK(BuildVideoMediaType(type, MEDIASUBTYPE_RGB32, 8, 8, 0, Rgb32) == E_OUTOFMEMORY);
    // A failed build leaves no half-filled type behind: there is neither a block nor a major type.
    CHECK((type.cbFormat == 0 && !type.HasMajorType()));
}

TEST_CASE("A VideoInfo2 target takes over the flags and the aspect of the source") {
    const CMediaTypeHolder source = MakeVideoInfo2Type({720, 480}, {321, 100});
    BlockAs<VIDEOINFOHEADER2>(source).dwInterlaceFlags = AMINTERLACE_IsInterlaced;
    CMediaTypeHolder target = Build(Yuy2, {320, 240}, FORMAT_VideoInfo2);
    // Refers into the target's block and so shows what ApplyDisplayGeometry changes there. It
    // would dangle if the block were replaced.
    const auto& info = BlockAs<VIDEOINFOHEADER2>(target);
    REQUIRE(ApplyDisplayGeometry(target, source) == S_OK);
    CHECK(info.dwInterlaceFlags == AMINTERLACE_IsInterlaced);
    // The 321 of the source is rounded down to the two-pixel step of YUY2.
    CHECK(PairOf(PictureAspectOf(info)) == Pair{320, 100});

    REQUIRE(ApplyDisplayGeometry(target, MakeVideoInfo2Type({640, 480}, {4, 3})) == S_OK);
    // 640 by 480 is 4 to 3 already, so the source has square pixels and the target keeps the
    // aspect it had.
    CHECK(PairOf(PictureAspectOf(info)) == Pair{320, 100});
    CHECK(ApplyDisplayGeometry(target, MakeVideoType({})) == E_UNEXPECTED);
}

TEST_CASE("A VideoInfo target is resized to show the aspect of the source") {
    CMediaTypeHolder target = Build(Yuy2, {720, -480});
    const Bytes before = BytesFrom(target);
    REQUIRE(ApplyDisplayGeometry(target, MakeVideoInfo2Type({640, 480}, {4, 3})) == S_OK);
    // The source has square pixels here too, so not a byte of the target changes.
    CHECK(BytesFrom(target) == before);

    REQUIRE(ApplyDisplayGeometry(target, MakeVideoInfo2Type({720, 480}, {16, 9})) == S_OK);
    // 480 * 16 / 9 is 853.3. The target rectangle keeps 853, while the bitmap needs an even width
    // and gets 852. The height stays negative, so the row order is preserved.
    CHECK(Pair{HeaderOf(target).biWidth, HeaderOf(target).biHeight} == Pair{852, -480});
    CHECK(EdgesOf(BlockAs<VIDEOINFOHEADER>(target).rcTarget) == Edges{0, 0, 853, 480});
    CHECK(target.lSampleSize == 852 * 480 * 2);
}

}  // namespace
}  // namespace vexa::test
