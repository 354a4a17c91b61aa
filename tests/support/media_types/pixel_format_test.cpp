/*
 * Builds media types in memory and checks what is derived from them: the pixel format, palette,
 * strides, sizes, visible picture and acceptance. The helpers fill in a VideoSketch and pass it to
 * MakeVideoType. WithTable then puts a palette or colour masks behind the header, because these
 * can decide the format. Several tests are tables of cases with their expected numbers written
 * out, and a captured value tells which case failed.
 */
#include "support/media_types/pixel_format.h"

#include "support/media_types/color_table.h"
#include "support/media_types/image_size.h"
#include "support/media_types/picture_geometry.h"
#include "support/media_types/type_acceptance.h"
#include "tests/support/media_types/video_types.h"

namespace vexa::test {
namespace {

using enum PixelFormat;

// Appends a table of DWORDs to the block that the sketch describes. The old block size is kept as
// the offset of the table, and the size must grow before the type is built, as MakeVideoType
// allocates the block. The counting bytes it leaves there are then overwritten.
CMediaTypeHolder WithTable(VideoSketch sketch, const std::vector<DWORD>& table) {
    const ULONG tableOffset = sketch.blockSize;
    sketch.blockSize += table.size() * sizeof(DWORD);
    CMediaTypeHolder type = MakeVideoType(sketch);
    std::memcpy(type.pbFormat + tableOffset, table.data(), table.size() * sizeof(DWORD));
    return type;
}

// The header states the number of colours, so a palette may have fewer than the 256 entries that 8
// bits could address.
CMediaTypeHolder MakeRgb8(const std::vector<DWORD>& palette) {
    return WithTable({.subtype = MEDIASUBTYPE_RGB8, .bitCount = 8, .colors = static_cast<DWORD>(palette.size())},
                     palette);
}

// The masks stand where a palette would, but the colour count in the header stays 0, because masks
// are not colours.
CMediaTypeHolder MakeMasked(const GUID& subtype, WORD bitCount, const std::vector<DWORD>& masks) {
    return WithTable({.subtype = subtype, .bitCount = bitCount, .compression = BI_BITFIELDS}, masks);
}

TEST_CASE("Each FOURCC format has its index, bit count, layout and subsampling") {
    // The factors tell how many pixels share one colour sample across and down: {2, 2} is one
    // sample for a block of two by two. VGRY is listed twice, since its bit count decides between
    // two formats. V210 packs six pixels into 16 bytes, which is 21.3 bits each and counts as 22.
    struct Case {
        DWORD fourcc;
        int index;
        WORD bitCount;
        bool planar;
        Pair factors;
    };
    const Case cases[] = {
        {Fourcc("VGRY"), 11, 12, false, {1, 1}}, {Fourcc("VGRY"), 12, 16, false, {1, 1}},
        {Fourcc("YUY2"), 13, 16, false, {2, 1}}, {Fourcc("UYVY"), 14, 16, false, {2, 1}},
        {Fourcc("YV12"), 15, 12, true, {2, 2}},  {Fourcc("YVYU"), 16, 16, false, {2, 1}},
        {Fourcc("IYU2"), 17, 24, false, {1, 1}}, {Fourcc("IYU1"), 18, 12, false, {4, 1}},
        {Fourcc("Y41P"), 19, 12, false, {8, 1}}, {Fourcc("YVU9"), 20, 9, true, {4, 4}},
        {Fourcc("IY41"), 21, 12, false, {8, 1}}, {Fourcc("IUYV"), 22, 16, false, {2, 1}},
        {Fourcc("I420"), 23, 12, true, {2, 2}},  {Fourcc("IYUV"), 24, 12, true, {2, 2}},
        {Fourcc("V210"), 25, 22, false, {6, 1}}, {Fourcc("NV12"), 26, 12, true, {2, 2}},
        {Fourcc("Y800"), 27, 8, false, {1, 1}},  {Fourcc("P010"), 28, 24, true, {2, 2}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.index);
        const PixelFormat format = GetPixelFormatIndex(MakeFourccType(c.fourcc, {8, 8}, c.bitCount));
        CHECK(static_cast<int>(format) == c.index);
        PixelFormatInfo info;
        REQUIRE(GetPixelFormatInfo(format, info) == S_OK);
        CHECK(info.bitCount == c.bitCount);
        CHECK(info.planar == c.planar);
        // Y800 is described as plain RGB in the header, although its subtype is a FOURCC.
        CHECK(info.compression == (format == Y800 ? BI_RGB : c.fourcc));
        Subsampling factors;
        GetSubsampling(format, factors);
        CHECK(Pair{factors.horizontal, factors.vertical} == c.factors);
    }
    CHECK(GetPixelFormatSubtype(Yuy2) == MEDIASUBTYPE_YUY2);
    // The lower-case code and a bit count of 20 instead of 22 lead to the same format, unlike
    // VGRY, where the bit count has to match.
    CHECK(GetPixelFormatIndex(MakeFourccType(Fourcc("v210"), {6, 1}, 20)) == V210);
}

TEST_CASE("Unknown pixel formats are reported and never index the table") {
    CHECK(GetPixelFormatIndex(MakeFourccType(Fourcc("MJPG"), {8, 8}, 24)) == Unknown);
    // VGRY exists with 12 and 16 bits, so 10 fits neither entry.
    CHECK(GetPixelFormatIndex(MakeFourccType(Fourcc("VGRY"), {8, 8}, 10)) == Unknown);
    // Neither value is a valid index: a lookup without a range check would read outside the table.
    for (const PixelFormat format : {Unknown, PixelFormat{-1}}) {
        PixelFormatInfo info{.bitCount = 7, .planar = true};
        CHECK(GetPixelFormatInfo(format, info) == VFW_E_INVALID_MEDIA_TYPE);
        // On failure the planar flag is cleared while the bit count keeps its old 7, so a caller
        // must look at the result before using the structure.
        CHECK((info.bitCount == 7 && !info.planar));
        CHECK(GetPixelFormatSubtype(format) == GUID_NULL);
        FrameGeometry frame;
        CHECK(GetAlignedFrameGeometry(format, 8, 8, Rounding::Up, frame) == E_INVALIDARG);
    }
}

TEST_CASE("A palette is grey when it stays within two levels of an even ramp") {
    // An even ramp of three entries is 0, 127 and 255. The values here are 2, 129 and 253, each
    // exactly two levels away.
    CHECK(GetPixelFormatIndex(MakeRgb8({0x020202, 0x818181, 0xFDFDFD})) == Rgb8Gray);
    // A single entry has no ramp to stray from, so any equal mix such as 0x55 passes.
    CHECK(GetPixelFormatIndex(MakeRgb8({0x555555})) == Rgb8Gray);
    // 0x82 is 130, three levels above the 127 of the ramp.
    CHECK(GetPixelFormatIndex(MakeRgb8({0x000000, 0x828282, 0xFFFFFF})) == Rgb8Color);
    // One level of difference between the components of an entry is already a colour.
    CHECK(GetPixelFormatIndex(MakeRgb8({0x000000, 0xFFFFFE})) == Rgb8Color);
    CHECK_FALSE(IsGreyPalette({}));
}

TEST_CASE("The colour table lies behind the whole bitmap header") {
    CMediaTypeHolder type =
        WithTable({.formatType = FORMAT_VideoInfo2, .blockSize = 120, .bitCount = 1, .headerSize = 48}, {0, 0xFFFFFF});
    // The bitmap header starts at byte 72 of the 112-byte VIDEOINFOHEADER2. With its stated size
    // of 48 it ends at 120, not at 112 as a plain 40-byte header would.
    CHECK(reinterpret_cast<const BYTE*>(GetTypeColorTable(type)) - type.pbFormat == 120);
    // The colour count is 0, which at one bit per pixel means the full table of two entries.
    CHECK(PaletteFits(type));
    CHECK(HasGreyPalette(type));
    // The block has 40 bytes to spare behind its header, so it is the 32-bit depth that rules a
    // palette out, not a lack of room.
    CHECK_FALSE(PaletteFits(MakeVideoType({.blockSize = 128, .bitCount = 32})));
}

TEST_CASE("Strides and sizes follow the layout of the format") {
    struct Case {
        PixelFormat format;
        LONG width, height, stride;
        DWORD size;
    };
    // RGB rows are padded to four bytes: three pixels of 24 bits take 9 and get 12, and 33 pixels
    // of one bit take 5 and get 8. V210 rows come in steps of 128 bytes for 48 pixels, so 1280
    // pixels need 27 steps, or 3456. I420 at 5 by 5 is 25 * 12 / 8 = 37.5, cut to 37. The last
    // case, 131072 * 32767, is just below the limit of a DWORD.
    const Case cases[] = {
        {Rgb24, 3, -2, 12, 24}, {Rgb1Gray, 33, 2, 8, 16},
        {I420, 5, 5, 5, 37},    {Yvu9, 8, 8, 8, 96},
        {V210, 1, 1, 128, 128}, {V210, 1280, 2, 3456, 6912},
        {P010, 10, 2, 20, 60},  {Rgb32, 32768, 32767, 131072, 0xFFFE0000},
    };
    for (const Case& c : cases) {
        CAPTURE(c.size);
        LONG stride = 0;
        DWORD size = 0;
        REQUIRE(GetStrideAndSize(c.format, c.width, c.height, &stride, &size) == S_OK);
        CHECK(stride == c.stride);
        CHECK(size == c.size);
    }
    LONG stride = 0;
    DWORD size = 0;
    // With an unknown format the bit count and the planar flag come from the caller. Nine pixels
    // of 9 bits are 81 bits, which need 11 bytes.
    REQUIRE(CalcStrideAndSize(Unknown, 3, 3, 9, true, stride, &size) == S_OK);
    CHECK(size == 11);
    CHECK(GetStride(Yuy2, 3, 16, false) == 8);
    CHECK(GetStrideAndSize(Rgb24, 1, 1, nullptr, &size) == E_POINTER);
}

TEST_CASE("Sizes that do not fit in 32 bits are refused") {
    LONG stride = 0;
    DWORD size = 0;
    // 131072 * 32768 is exactly 2^32, one more than a DWORD can hold.
    CHECK(GetStrideAndSize(Rgb32, 32768, 32768, &stride, &size) == VFW_E_INVALID_MEDIA_TYPE);
    // The brightness plane of 65536 * 49152 bytes still fits. The colour plane, half as large
    // again, takes the sum past 2^32, so the check has to cover the whole picture.
    CHECK(GetStrideAndSize(Nv12, 65536, 49152, &stride, &size) == VFW_E_INVALID_MEDIA_TYPE);
    CHECK(GetStrideAndSize(Rgb24, -1, 1, &stride, &size) == VFW_E_INVALID_MEDIA_TYPE);
    // GetStride has no result code and reports overflow as 0: 2^30 pixels of four bytes are 2^32.
    CHECK(GetStride(Rgb32, 1 << 30, 32, false) == 0);
    // INT_MIN has no positive counterpart in 32 bits, so it cannot simply be negated to get the
    // number of rows.
    CHECK(GetTypeImageSize(MakeVideoType({.size = {1, INT_MIN}}), size) == VFW_E_INVALID_MEDIA_TYPE);
    VisibleGeometry geometry;
    CHECK(GetTypeVisibleSizeAndStride(MakeVideoType({.size = {65536, 65536}}), geometry) == VFW_E_INVALID_MEDIA_TYPE);
}

TEST_CASE("Frame sides are rounded to the subsampling") {
    FrameGeometry frame;
    REQUIRE(GetAlignedFrameGeometry(Yv12, 5, 3, Rounding::Down, frame) == S_OK);
    CHECK(Pair{frame.width, frame.height} == Pair{4, 2});
    REQUIRE(GetAlignedFrameGeometry(Yv12, 5, -3, Rounding::Up, frame) == S_OK);
    // The amount is rounded and the sign kept: -3 becomes -4, so a top-down picture stays
    // top-down.
    CHECK(Pair{frame.width, frame.height} == Pair{6, -4});
    // A width of 1 is rounded down to 0, which leaves no picture.
    CHECK(GetAlignedFrameGeometry(Yuy2, 1, 8, Rounding::Down, frame) == E_INVALIDARG);
    DWORD size = 0;
    REQUIRE(GetTypeImageSize(MakeFourccType(Fourcc("YV12"), {5, -3}, 12), size) == S_OK);
    // The size of a type is taken after rounding up: 5 by 3 becomes 6 by 4, and 24 * 12 / 8 is 36.
    CHECK(size == 36);
}

TEST_CASE("The picture size and aspect are read from the block") {
    SIZE size{};
    SIZE aspect{};
    REQUIRE(GetPictureSizeAndAspect(MakeVideoType({.size = {6, -4}}), size, aspect) == S_OK);
    // A VIDEOINFOHEADER has no aspect field, so the bitmap's own size is returned, sign included.
    CHECK(PairOf(aspect) == Pair{6, -4});
    REQUIRE(GetPictureSizeAndAspect(MakeVideoInfo2Type({720, 480}, {4, 3}), size, aspect) == S_OK);
    CHECK(PairOf(size) == Pair{720, 480});
    CHECK(PairOf(aspect) == Pair{4, 3});
    // A type without any block and a block of the wrong kind give different errors.
    CHECK(GetPictureSizeAndAspect(CMediaTypeHolder{}, size, aspect) == E_UNEXPECTED);
    CHECK(GetPictureSizeAndAspect(MakeVideoType({.formatType = FORMAT_DvInfo}), size, aspect) == E_INVALIDARG);

    // A positive height in a bitmap header means that the bottom row comes first. The order is
    // reported for RGB types alone, so YUY2 gives false in spite of its positive height.
    CHECK(IsBottomUpRgbType(MakeVideoType({})));
    CHECK_FALSE(IsBottomUpRgbType(MakeVideoType({.size = {6, -4}})));
    CHECK_FALSE(IsBottomUpRgbType(MakeFourccType(Fourcc("YUY2"), {6, 4}, 16)));
}

TEST_CASE("The visible size is the target rectangle within the bitmap") {
    // For a width of 50: P010 uses two bytes per sample, v210 two steps of 128, and NV12 one byte.
    // MJPG is unknown, so the header's 24 bits count: 150 bytes, padded to 152.
    const std::pair<DWORD, LONG> strides[] = {
        {Fourcc("P010"), 100}, {Fourcc("v210"), 256}, {Fourcc("NV12"), 50}, {Fourcc("MJPG"), 152}};
    for (const auto& [fourcc, stride] : strides) {
        const CMediaTypeHolder type = MakeFourccType(fourcc, {50, -40}, 24);
        // The type is const but its block is still writable. The rectangle must be cut to the
        // bitmap before its height is taken, because 100 - INT_MIN overflows. Cut to rows 0 to 40,
        // it leaves 20 by 40.
        BlockAs<VIDEOINFOHEADER>(type).rcTarget = {10, INT_MIN, 30, 100};
        VisibleGeometry geometry;
        REQUIRE(GetTypeVisibleSizeAndStride(type, geometry) == S_OK);
        CHECK(PairOf(geometry.visible) == Pair{20, 40});
        CHECK(Pair{geometry.stride, geometry.fullHeight} == Pair{stride, 40});
    }
}

TEST_CASE("Rectangles are default when they are empty or cover the bitmap") {
    const CMediaTypeHolder type = MakeVideoInfo2Type({200, -200}, {1, 1});
    RECT source;
    RECT target;
    // The source rectangle stays empty and the target covers the bitmap, whose height of -200
    // counts as 200.
    BlockAs<VIDEOINFOHEADER2>(type).rcTarget = {0, 0, 200, 200};
    CHECK_FALSE(HasNonDefaultRects(type, source, target));
    BlockAs<VIDEOINFOHEADER2>(type).rcSource = {0, 0, 100, 100};
    CHECK(HasNonDefaultRects(type, source, target));
    CHECK(EdgesOf(source) == Edges{0, 0, 100, 100});
    CHECK(EdgesOf(target) == Edges{0, 0, 200, 200});
}

TEST_CASE("A video type is accepted by exactly the mask bits that describe it") {
    // A grey palette passes as grey and as colour, hence two bits. Masks decide between 555 and
    // 565: a 565 subtype with 555 masks, or with none, matches no bit. A header whose depth
    // contradicts its subtype is refused too, and so are sides that the subsampling does not
    // divide, such as a YUY2 width of 3.
    const std::pair<CMediaTypeHolder, DWORD> cases[] = {
        {MakeRgb8({0, 0xFFFFFF}), 0x0003},
        {MakeRgb8({0, 0xFF0000}), 0x0002},
        {MakeVideoType({.subtype = MEDIASUBTYPE_ARGB1555, .bitCount = 16}), 0x0004},
        {MakeMasked(MEDIASUBTYPE_RGB555, 16, {0x7C00, 0x03E0, 0x001F}), 0x0004},
        {MakeMasked(MEDIASUBTYPE_RGB565, 16, {0xF800, 0x07E0, 0x001F}), 0x0008},
        {MakeMasked(MEDIASUBTYPE_RGB565, 16, {0x7C00, 0x03E0, 0x001F}), 0},
        {MakeVideoType({.subtype = MEDIASUBTYPE_RGB565, .bitCount = 16}), 0},
        {MakeVideoType({}), 0x0010},
        {MakeVideoType({.bitCount = 32}), 0},
        {MakeMasked(MEDIASUBTYPE_ARGB32, 32, {0xFF0000, 0xFF00, 0xFF}), 0x0020},
        {MakeFourccType(Fourcc("YUY2"), {4, 3}, 16), 0x0040},
        {MakeFourccType(Fourcc("YUY2"), {3, 4}, 16), 0},
        {MakeFourccType(Fourcc("UYVY"), {4, 3}, 16), 0x0080},
        {MakeFourccType(Fourcc("YV12"), {4, -2}, 12), 0x0100},
        {MakeFourccType(Fourcc("YV12"), {4, -3}, 12), 0},
        {MakeFourccType(Fourcc("VGRY"), {3, 3}, 12), 0x0200},
        {MakeFourccType(Fourcc("VGRY"), {3, 3}, 16), 0x0400},
        {MakeFourccType(Fourcc("YUYV"), {4, 3}, 16), 0x0800},
        {MakeFourccType(Fourcc("IYU2"), {3, 3}, 24), 0x1000},
    };
    for (const auto& [type, expected] : cases) {
        DWORD accepted = 0;
        // Tries each of the 32 bits alone, so a type that also matches a wrong bit is caught. The
        // shift of the unsigned value ends at 0 after the highest bit.
        for (DWORD bit = 1; bit != 0; bit <<= 1) {
            if (AcceptVideoTypeByMask(type, bit, FormatMode::Both) == S_OK) accepted |= bit;
        }
        CHECK(accepted == expected);
    }
}

TEST_CASE("Acceptance depends on the kind of block and the major type") {
    CMediaTypeHolder type = MakeVideoInfo2Type({4, 4}, {1, 1});
    CHECK(AcceptVideoTypeByMask(type, kAcceptAllVideo, FormatMode::VideoInfo2Only) == S_OK);
    CHECK(AcceptVideoTypeByMask(type, kAcceptAllVideo, FormatMode::VideoInfoOnly) == VFW_E_TYPE_NOT_ACCEPTED);
    CHECK(AcceptVideoTypeByMask(MakeVideoType({}), kAcceptAllVideo, FormatMode::VideoInfo2Only) ==
          VFW_E_TYPE_NOT_ACCEPTED);
    // The block still describes valid video, so the major type alone causes the refusal.
    type.majortype = MEDIATYPE_Audio;
    CHECK(AcceptVideoTypeByMask(type, kAcceptAllVideo, FormatMode::Both) == VFW_E_TYPE_NOT_ACCEPTED);
}

TEST_CASE("An audio type is PCM when both its subtype and its format tag say so") {
    CMediaTypeHolder type(MEDIATYPE_Audio);
    type.subtype = MEDIASUBTYPE_PCM;
    type.formattype = FORMAT_WaveFormatEx;
    Bytes block(18);
    // The low byte of the format tag comes first in a WAVEFORMATEX, so this sets the tag to 1,
    // PCM.
    block[0] = 1;
    REQUIRE(type.SetFormatBlock(block.data(), 18));
    CHECK(CheckPcmAudioType(type, kAcceptPcmAudio) == S_OK);
    CHECK(CheckPcmAudioType(type, 0) == VFW_E_TYPE_NOT_ACCEPTED);
    // With tag 3 the subtype still says PCM, and the disagreement is enough for a refusal as PCM.
    type.pbFormat[0] = 3;
    CHECK(CheckPcmAudioType(type, kAcceptPcmAudio) == VFW_E_TYPE_NOT_ACCEPTED);
    CHECK(CheckPcmAudioType(type, kAcceptAnyAudio) == S_OK);
    // 16 bytes are less than a whole WAVEFORMATEX of 18, which is refused even where any audio
    // would do.
    type.ResizeFormatBlock(16);
    CHECK(CheckPcmAudioType(type, kAcceptAnyAudio) == VFW_E_TYPE_NOT_ACCEPTED);
}

}  // namespace
}  // namespace vexa::test
