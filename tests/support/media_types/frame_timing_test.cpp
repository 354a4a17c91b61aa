/*
 * Reads, writes and normalises the frame time of a media type, counted in units of 100 ns, so that
 * 400000 gives 25 frames a second.
 */
#include "support/media_types/frame_timing.h"

#include "tests/support/media_types/video_types.h"

namespace vexa::test {
namespace {

TEST_CASE("The frame time is read and written in every kind of video block") {
    for (const GUID& formatType :
         {FORMAT_VideoInfo, FORMAT_VideoInfo2, FORMAT_MPEG2Video, FORMAT_MPEGVideo, FORMAT_VGRYVideoInfo}) {
        // 144 bytes are the least a grey block needs, and enough for the other kinds too.
        CMediaTypeHolder type = MakeVideoType({.formatType = formatType, .blockSize = 144});
        REQUIRE(SetAvgTimePerFrame(type, 400000) == S_OK);
        CHECK(BlockAs<VIDEOINFOHEADER>(type).AvgTimePerFrame == 400000);
        CHECK(GetFrameRate(type) == 25.0);
    }
}

TEST_CASE("A type without a frame time has the default one") {
    CMediaTypeHolder audio = MakeVideoType({.formatType = FORMAT_WaveFormatEx});
    CHECK(SetAvgTimePerFrame(audio, 400000) == VFW_E_INVALID_MEDIA_TYPE);
    CHECK(GetAvgTimePerFrame(audio) == 333333);
    CHECK(GetFrameRate(audio) == doctest::Approx(30.00003).epsilon(1e-9));
}

TEST_CASE("Only the NTSC frame time that was rounded up is normalised") {
    CMediaTypeHolder type = MakeVideoType({});
    SetAvgTimePerFrame(type, 333667);
    CHECK(NormalizeNtscFrameTime(type));
    CHECK(GetAvgTimePerFrame(type) == 333666);
    CHECK_FALSE(NormalizeNtscFrameTime(type));
    // The low 32 bits are 333667 again, so a comparison that cut the time to 32 bits would wrongly
    // match.
    SetAvgTimePerFrame(type, (1LL << 32) + 333667);
    CHECK_FALSE(NormalizeNtscFrameTime(type));
}

}  // namespace
}  // namespace vexa::test
