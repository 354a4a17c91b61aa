/*
 * Converts video types between the two VideoInfo layouts in place, into another holder or into a
 * caller's bytes, and compares the outcome with a block built from a sketch of the expected type.
 * The bitmap header lies at byte 48 in one layout and at 72 in the other, so what follows it moves
 * by 24 bytes while its content stays. Several refusals are also checked for having changed
 * nothing.
 */
#include "support/media_types/format_conversion.h"

#include "support/media_types/color_table.h"
#include "tests/support/media_types/video_types.h"

namespace vexa::test {
namespace {

// VideoInfo blocks with each kind of content behind the 40 bytes of the bitmap header.
const VideoSketch kTails[] = {
    {.blockSize = 108, .headerSize = 60},
    {.blockSize = 100, .bitCount = 16, .compression = BI_BITFIELDS},
    {.blockSize = 104, .bitCount = 8, .headerSize = 48, .colors = 2},
};

// Describes the block that a VideoInfo sketch should turn into: 24 bytes longer, so 108 becomes
// 132, with the bitmap size as picture aspect, which means square pixels. The sketch is taken by
// value, so the caller still has the original for the way back.
VideoSketch AsVideoInfo2(VideoSketch sketch) {
    sketch.formatType = FORMAT_VideoInfo2;
    sketch.blockSize += 24;
    sketch.aspect = sketch.size;
    return sketch;
}

CMediaTypeHolder MakeMpeg2Type() {
    return MakeVideoType({.formatType = FORMAT_MPEG2Video, .blockSize = 152, .bitCount = 0, .aspect = {16, 9}});
}

TEST_CASE("Conversions in place keep header extensions, masks, palettes and private data") {
    std::vector<VideoSketch> sketches(std::begin(kTails), std::end(kTails));
    // The structure takes 88 bytes and leaves 7 of private data, which move to a block of 119 and
    // back.
    sketches.push_back({.blockSize = 95});
    for (const VideoSketch& sketch : sketches) {
        CAPTURE(sketch.blockSize);
        CMediaTypeHolder type = MakeVideoType(sketch);
        REQUIRE(MakeVideoInfo2InPlace(type) == S_OK);
        CHECK(type.formattype == FORMAT_VideoInfo2);
        CHECK(BytesFrom(type) == BytesFrom(MakeVideoType(AsVideoInfo2(sketch))));
        REQUIRE(MakeVideoInfoInPlace(type, PictureAspect::Drop) == S_OK);
        CHECK(type.formattype == FORMAT_VideoInfo);
        CHECK(BytesFrom(type) == BytesFrom(MakeVideoType(sketch)));
    }
}

TEST_CASE("A format is copied whole to a target with room, and not at all to one a byte short") {
    for (const VideoSketch& sketch : kTails) {
        CAPTURE(sketch.blockSize);
        const CMediaTypeHolder one = MakeVideoType(sketch);
        const CMediaTypeHolder two = MakeVideoType(AsVideoInfo2(sketch));
        for (const auto& [copy, expected] :
             {std::pair{&CopyFormatAsVideoInfo, BytesFrom(one)}, {&CopyFormatAsVideoInfo2, BytesFrom(two)}}) {
            for (const CMediaTypeHolder* source : {&one, &two}) {
                Bytes target(expected.size(), 0xEE);
                // The refusal must come before the first write: the whole buffer is compared with
                // its filler afterwards, so even a partial copy would show.
                CHECK(copy(*source, std::span{target}.first(target.size() - 1), ColorTable::Copy) ==
                      VFW_E_INVALID_MEDIA_TYPE);
                CHECK(target == Bytes(expected.size(), 0xEE));
                CHECK(copy(*source, target, ColorTable::Copy) == S_OK);
                CHECK(target == expected);
            }
        }
    }
}

TEST_CASE("Without its colour table a format fits the bare structure") {
    // A 4-bit type has 16 palette entries of 4 bytes, hence 88 + 64 = 152. With them the copy
    // needs 112 + 64 = 176 bytes, without them 112. The aspect drops the sign of the height, so -6
    // gives 8:6.
    const CMediaTypeHolder type = MakeVideoType({.blockSize = 152, .size = {8, -6}, .bitCount = 4});
    Bytes target(112);
    REQUIRE(CopyFormatAsVideoInfo2(type, target, ColorTable::Omit) == S_OK);
    CHECK(PairOf(PictureAspectOf(*reinterpret_cast<VIDEOINFOHEADER2*>(target.data()))) == Pair{8, 6});
    target.resize(176);
    REQUIRE(CopyFormatAsVideoInfo2(type, target, ColorTable::Copy) == S_OK);
    CHECK(reinterpret_cast<VIDEOINFOHEADER2*>(target.data())->bmiHeader.biClrUsed == 16);
}

TEST_CASE("Fitting the picture aspect enlarges the bitmap and clears the rectangles") {
    const CMediaTypeHolder source = MakeVideoInfo2Type({720, 480}, {4, 3});
    BlockAs<VIDEOINFOHEADER2>(source).rcSource = {0, 0, 720, 480};
    BlockAs<VIDEOINFOHEADER2>(source).AvgTimePerFrame = 400000;
    CMediaTypeHolder target;
    REQUIRE(ConvertTypeToVideoInfo(source, target, PictureAspect::Fit) == S_OK);
    const auto& info = BlockAs<VIDEOINFOHEADER>(target);
    // The width stays and the height grows to 720 * 3 / 4 = 540, which makes the pixels square.
    CHECK(Pair{info.bmiHeader.biWidth, info.bmiHeader.biHeight} == Pair{720, 540});
    CHECK(info.bmiHeader.biSizeImage == 720 * 540 * 3);
    CHECK(info.AvgTimePerFrame == 400000);
    CHECK(EdgesOf(info.rcSource) == Edges{});

    // Keeping 480 rows at 100000:1 would take 48,000,000 columns, at 3 bytes a pixel far more than
    // the 32 bits of biSizeImage can count.
    CHECK(ConvertTypeToVideoInfo(MakeVideoInfo2Type({720, 480}, {100000, 1}), target, PictureAspect::Fit) ==
          VFW_E_INVALID_MEDIA_TYPE);
}

TEST_CASE("An MPEG-2 block gives its sequence header to the bitmap header, or its start as it stands") {
    const CMediaTypeHolder source = MakeMpeg2Type();
    CMediaTypeHolder target;
    REQUIRE(ConvertTypeToVideoInfo(source, target, PictureAspect::Drop) == S_OK);
    // The sequence header starts at byte 132, so the source holds 20 bytes of it. They go behind
    // the 40 of the bitmap header, giving biSize 60 and 88 + 20 = 108 bytes.
    CHECK(target.cbFormat == 108);
    CHECK(HeaderOf(target).biSize == 60);
    CHECK(BytesFrom(target, 88) == BytesFrom(source, 132));

    Bytes copy(112);
    REQUIRE(CopyFormatAsVideoInfo2(source, copy, ColorTable::Copy) == S_OK);
    CHECK(copy == Bytes(source.pbFormat, source.pbFormat + 112));
}

TEST_CASE("A grey block converts unless its header extension would be cut off") {
    const VideoSketch gray{.formatType = FORMAT_VGRYVideoInfo, .blockSize = 144, .bitCount = 16};
    CMediaTypeHolder type = MakeVideoType(gray);
    REQUIRE(MakeVideoInfoInPlace(type, PictureAspect::Fit) == S_OK);
    // Both layouts start the header at 48, so nothing moves. The inner parentheses give doctest a
    // single bool, as it cannot take joined conditions apart.
    CHECK((type.formattype == FORMAT_VideoInfo && type.cbFormat == 144));
    type = MakeVideoType(gray);
    REQUIRE(MakeVideoInfo2InPlace(type) == S_OK);
    // 72 + 40: the 56 bytes behind the header are dropped, which is allowed while biSize does not
    // count them. A biSize of 84 claims 44 of them, and the type is then refused unchanged.
    CHECK(type.cbFormat == 112);

    type = MakeVideoType(gray);
    HeaderOf(type).biSize = 84;
    CHECK(MakeVideoInfo2InPlace(type) == VFW_E_INVALID_MEDIA_TYPE);
    CHECK((type.formattype == FORMAT_VGRYVideoInfo && type.cbFormat == 144));
}

TEST_CASE("Conversions tell a foreign format type from a short block") {
    CMediaTypeHolder foreign = MakeVideoType({.formatType = FORMAT_MPEGVideo, .blockSize = 104});
    CMediaTypeHolder cut = MakeVideoType({.formatType = FORMAT_VideoInfo2, .blockSize = 111});
    Bytes target(112);
    // The codes do not mean the same in both directions: here E_INVALIDARG stands for the foreign
    // type, in CopyFormatAsVideoInfo for the short block.
    CHECK(MakeVideoInfoInPlace(foreign, PictureAspect::Drop) == E_INVALIDARG);
    CHECK(MakeVideoInfoInPlace(cut, PictureAspect::Drop) == VFW_E_INVALID_MEDIA_TYPE);
    CHECK(MakeVideoInfo2InPlace(foreign) == VFW_E_INVALID_MEDIA_TYPE);
    CHECK(CopyFormatAsVideoInfo(foreign, target, ColorTable::Omit) == VFW_E_INVALID_MEDIA_TYPE);
    CHECK(CopyFormatAsVideoInfo(cut, target, ColorTable::Omit) == E_INVALIDARG);
    CHECK(CopyFormatAsVideoInfo2(foreign, target, ColorTable::Omit) == E_INVALIDARG);
    cut.ClearFormatBlock();
    CHECK(ConvertTypeToVideoInfo(cut, foreign, PictureAspect::Drop) == E_POINTER);
}

TEST_CASE("A palette is copied between types of one depth when the target has room") {
    const CMediaTypeHolder source = MakeVideoType({.blockSize = 104, .bitCount = 8, .colors = 4});
    CMediaTypeHolder target = MakeVideoType(
        {.formatType = FORMAT_VideoInfo2, .blockSize = 132, .bitCount = 8, .headerSize = 44, .colors = 1});
    REQUIRE(CopyPaletteBetweenTypes(target, source) == S_OK);
    // The target's header of 44 bytes puts its palette at 72 + 44 = 116, where 16 bytes remain,
    // just enough for 4 entries. The block of 103 further down has 15 and is refused.
    CHECK(BytesFrom(target, 116) == BytesFrom(source, 88));
    CHECK(HeaderOf(target).biClrUsed == 4);

    target = MakeVideoType({.blockSize = 103, .bitCount = 8, .colors = 1});
    CHECK(CopyPaletteBetweenTypes(target, source) == VFW_E_INVALID_MEDIA_TYPE);
    target = MakeVideoType({.blockSize = 152, .bitCount = 4});
    CHECK(CopyPaletteBetweenTypes(target, source) == E_INVALIDARG);
}

}  // namespace
}  // namespace vexa::test
