#include "support/media_types/aspect_ratio.h"

#include "support/media_types/type_aspect.h"
#include "tests/support/media_types/video_types.h"

namespace vexa::test {
namespace {

using enum MpegVersion;

Pair Fitted(SIZE size, SIZE aspect) {
    FitToAspect(size, aspect);
    return PairOf(size);
}

Pair Reduced(SIZE ratio) {
    ReduceRatio(ratio);
    return PairOf(ratio);
}

Pair PixelAspectOf(const AM_MEDIA_TYPE& type) {
    SIZE aspect{};
    REQUIRE(GetPixelAspectRatio(type, aspect) == S_OK);
    return PairOf(aspect);
}

TEST_CASE("Fitting enlarges one side, and changes nothing when it cannot") {
    CHECK(Fitted({720, -480}, {4, 3}) == Pair{720, -540});
    CHECK(Fitted({720, 480}, {16, 9}) == Pair{853, 480});
    for (const SIZE aspect : {SIZE{0, 3}, SIZE{4, 0}, SIZE{INT_MAX, 1}, SIZE{1, INT_MAX}}) {
        CHECK(Fitted({720, 480}, aspect) == Pair{720, 480});
    }
}

TEST_CASE("Ratios are reduced by their greatest common divisor") {
    CHECK(Reduced({1920, 1080}) == Pair{16, 9});
    CHECK(Reduced({480, 960}) == Pair{1, 2});
    CHECK(Reduced({0, 5}) == Pair{0, 5});
}

TEST_CASE("The pixel aspect is positive in either row order and does not wrap") {
    CHECK(PixelAspectOf(MakeVideoInfo2Type({720, 480}, {4, 3})) == Pair{8, 9});
    CHECK(PixelAspectOf(MakeVideoInfo2Type({720, -480}, {4, 3})) == Pair{8, 9});
    CHECK(PixelAspectOf(MakeVideoType({.size = {720, -480}})) == Pair{1, 1});
    CHECK(PixelAspectOf(MakeVideoInfo2Type({720, 480}, {40'000'000, 30'000'000})) == Pair{8, 9});
}

TEST_CASE("MPEG aspect codes give the shape of a pixel or of the picture") {
    CHECK(PairOf(MpegAspectToDisplay({352, 288}, Mpeg1, 3)) == Pair{501, 288});
    CHECK(PairOf(MpegAspectToDisplay({352, 240}, Mpeg1, 14)) == Pair{352, 288});
    CHECK(PairOf(MpegAspectToDisplay({352, 288}, Mpeg2, 3)) == Pair{16, 9});
    CHECK_FALSE(MpegAspectRatio(Mpeg2, 4).isPixelAspect);
    CHECK(PairOf(MpegAspectRatio(Mpeg1, 8).ratio) == Pair{10000, 9375});
    for (const auto& [version, code] : {std::pair{Mpeg1, 1}, {Mpeg1, 15}, {Mpeg1, -1}, {Mpeg2, 1}, {Mpeg2, 5}}) {
        CHECK(MpegAspectRatio(version, code).isPixelAspect);
        CHECK(PairOf(MpegAspectToDisplay({352, 288}, version, code)) == Pair{352, 288});
    }
}

TEST_CASE("Setting a picture aspect converts the block only when the bitmap has another shape") {
    CMediaTypeHolder type = MakeVideoType({.size = {640, -480}});
    REQUIRE(SetPictureAspectRatio(type, {4, 3}) == S_OK);
    CHECK(type.formattype == FORMAT_VideoInfo);
    REQUIRE(SetPictureAspectRatio(type, {16, 9}) == S_OK);
    REQUIRE(type.formattype == FORMAT_VideoInfo2);
    CHECK(PairOf(PictureAspectOf(BlockAs<VIDEOINFOHEADER2>(type))) == Pair{16, 9});

    type.ClearFormatBlock();
    CHECK(SetPictureAspectRatio(type, {4, 3}) == E_POINTER);
    type.formattype = FORMAT_WaveFormatEx;
    CHECK(SetPictureAspectRatio(type, {4, 3}) == VFW_E_INVALIDMEDIATYPE);
}

}  // namespace
}  // namespace vexa::test
