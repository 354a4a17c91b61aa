/*
 * Covers the holder of a media type and the functions that compare, convert, match and build such
 * types. VideoType builds blocks with known fields and counted filler behind the header, so a byte
 * moved or lost shows when two blocks are compared as strings. FormatObject counts references to
 * pUnk, which tells whether copies and conversions took and gave back the right number. Failed
 * allocations are produced by replacing CoTaskMemAlloc for the length of a scope.
 */
#include "support/media_types/media_type_holder.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "support/media_types/audio_type.h"
#include "support/media_types/bitmap_header.h"
#include "support/media_types/convert_to_video_info.h"
#include "support/media_types/equivalence.h"
#include "tests/support/import_override.h"

namespace vexa::test {
namespace {

// A format object that shows how many references the code under test holds.
struct FormatObject final : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID /*id*/, void** /*object*/) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    // Does not delete at 0: the object lives on a test's stack and its count is read after the
    // last holder is gone.
    ULONG STDMETHODCALLTYPE Release() override { return --references; }

    // Gives the type a reference that the type releases when it is cleared. A pUnk already there
    // would be overwritten without a release, so the type must not have one yet.
    void AttachTo(AM_MEDIA_TYPE& type) {
        type.pUnk = this;
        AddRef();
    }

    int references = 0;
};

std::string BlockOf(const AM_MEDIA_TYPE& type) {
    return {FormatBytes(type).begin(), FormatBytes(type).end()};
}

// The const of a holder covers the pointer, not the block behind it, so tests can edit a const
// type through this reference.
VIDEOINFOHEADER& InfoOf(const AM_MEDIA_TYPE& type) {
    return *reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat);
}

VIDEOINFOHEADER2& Info2Of(const AM_MEDIA_TYPE& type) {
    return *reinterpret_cast<VIDEOINFOHEADER2*>(type.pbFormat);
}

constexpr BITMAPINFOHEADER Bitmap(WORD bitCount = 24, DWORD compression = BI_RGB, DWORD colors = 0, DWORD size = 40) {
    return {size, 640, 480, 1, bitCount, compression, 0, 0, 0, colors, 0};
}

// A video type with square pixels. The bytes behind the 40 of the header count up from 1.
CMediaTypeHolder VideoType(const GUID& format, size_t size, const BITMAPINFOHEADER& header = Bitmap()) {
    const bool extended = format == FORMAT_VideoInfo2 || format == FORMAT_MPEG2Video;
    const size_t offset = extended ? 72 : 48;
    // Long enough for the header even if a shorter block is asked for: for 87 bytes of VideoInfo
    // the vector has 88, the header is written whole, and SetFormatBlock then takes the first 87.
    std::vector<BYTE> block(std::max<size_t>(size, offset + 40));
    std::memcpy(&block[offset], &header, sizeof header);
    std::iota(block.data() + offset + 40, block.data() + block.size(), BYTE{1});
    auto& info = *reinterpret_cast<VIDEOINFOHEADER2*>(block.data());
    info.dwBitRate = 12345;
    info.AvgTimePerFrame = 333333;
    // In a VideoInfo block the aspect fields would fall on bytes 56 to 63, where the bitmap header
    // keeps its height, planes and bit count, and overwrite them.
    if (extended) {
        info.dwPictAspectRatioX = 4;
        info.dwPictAspectRatioY = 3;
    }

    CMediaTypeHolder type(MEDIATYPE_Video);
    type.SetSubtypeGuid(MEDIASUBTYPE_RGB24);
    type.SetFormatTypeGuid(format);
    REQUIRE(type.SetFormatBlock(block.data(), static_cast<ULONG>(size)));
    return type;
}

// Signature and calling convention have to be those of CoTaskMemAlloc, whose calls land here
// during the override.
void* WINAPI NoTaskMemory(SIZE_T /*size*/) {
    return nullptr;
}

TEST_CASE("Every copy of a media type has its own block and its own reference") {
    FormatObject object;
    {
        CMediaTypeHolder source = VideoType(FORMAT_VideoInfo, 88);
        object.AttachTo(source);
        CMediaTypeHolder copy = source;
        copy = source;
        copy.CopyFrom(copy);
        // A plain struct that shares the block and pUnk of copy without holding a reference.
        // Assign has to take the new block and reference before it lets go of the old ones, or it
        // would read freed memory.
        const AM_MEDIA_TYPE borrowed = copy;
        CHECK(copy.Assign(borrowed) == S_OK);
        AM_MEDIA_TYPE* plain = MediaTypeNew(copy);
        REQUIRE(plain);

        CHECK(object.references == 3);
        CHECK((copy.pbFormat != source.pbFormat && plain->pbFormat != copy.pbFormat));
        CHECK(BlockOf(*plain) == BlockOf(source));
        MediaTypeDelete(plain);
    }
    CHECK(object.references == 0);
}

TEST_CASE("Out of memory, a copy has no block and a resize keeps the old one") {
    FormatObject object;
    CMediaTypeHolder source = VideoType(FORMAT_VideoInfo2, 112);
    object.AttachTo(source);
    BYTE* const block = source.FormatBlock();
    {
        const ImportOverride noMemory(CoTaskMemAlloc, NoTaskMemory);
        CMediaTypeHolder copy;
        CHECK(copy.Assign(source) == E_OUTOFMEMORY);
        CHECK((copy.cbFormat == 0 && !copy.pbFormat));
        CHECK_FALSE(MediaTypeNew(source));
        CHECK_FALSE(ConvertToVideoInfo(source, copy));
        // A resize that fails returns null, while ReplaceFormatBlock returns the block in use;
        // both leave the 112 bytes and their size in place.
        CHECK(source.ResizeFormatBlock(113) == nullptr);
        CHECK(source.ReplaceFormatBlock(40) == block);
        CHECK(source.cbFormat == 112);
    }
    CHECK(object.references == 1);
}

TEST_CASE("A holder keeps what fits of its block and remembers its sample size") {
    CMediaTypeHolder type;
    type.SetFormatBlock("abcdef", 6);
    type.ResizeFormatBlock(4);
    CHECK(BlockOf(type) == "abcd");
    type.ResizeFormatBlock(9);
    // The new content lies inside the block it replaces, so it must be copied before that block is
    // freed or overwritten: abcd from its second byte gives bcd.
    type.SetFormatBlock(type.FormatBlock() + 1, 3);
    CHECK(BlockOf(type) == "bcd");
    type.SetFormatBlock("xyz", 3);
    CHECK(BlockOf(type) == "xyz");
    CHECK(type.ResizeFormatBlock(0) == nullptr);

    CHECK(type.GetFixedSampleSize() == 1);
    type.SetFixedSampleSize(0);
    CHECK((type.GetFixedSampleSize() == 0 && type.lSampleSize == 1));
}

TEST_CASE("The bitmap header is found in each kind of video block that is long enough") {
    // Finding the header takes the fixed fields ahead of the sequence header, 132 bytes for MPEG-2
    // and 96 for MPEG-1. GetVideoFormatFields wants the whole structure with its padding, 136 and
    // 104. One byte less is refused.
    const struct {
        const GUID& format;
        int offset;
        size_t leastForHeader;
        size_t leastForFields;
    } cases[] = {{FORMAT_VideoInfo, 48, 88, 88},
                 {FORMAT_VideoInfo2, 72, 112, 112},
                 {FORMAT_MPEG2Video, 72, 132, 136},
                 {FORMAT_MPEGVideo, 48, 96, 104},
                 {FORMAT_VGRYVideoInfo, 48, 144, 144}};
    for (const auto& [format, offset, leastForHeader, leastForFields] : cases) {
        const CMediaTypeHolder type = VideoType(format, leastForHeader);
        CHECK(reinterpret_cast<BYTE*>(LocateBitmapHeader(type)) == type.pbFormat + offset);
        CHECK_FALSE(LocateBitmapHeader(VideoType(format, leastForHeader - 1)));
        CHECK(GetVideoFormatFields(VideoType(format, leastForFields)));
        CHECK_FALSE(GetVideoFormatFields(VideoType(format, leastForFields - 1)));
    }
    CHECK_FALSE(LocateBitmapHeader(VideoType(FORMAT_WaveFormatEx, 200)));
}

TEST_CASE("Video types are equivalent when they describe the same pictures") {
    using Info = VIDEOINFOHEADER;
    // An unset value matches the default: a frame time of 0 goes with 333333, and an empty source
    // rectangle with the full 640x480. Times may differ by 1 but not by 2. The sign of the height
    // counts for RGB, where it tells the row order, and not for NV12.
    const struct {
        std::string change;
        DWORD compression;
        void (*apply)(Info&);
        bool equivalent;
    } cases[] = {
        {"bit rate", BI_RGB, [](Info& info) { info.dwBitRate = 1; }, true},
        {"RGB upside down", BI_RGB, [](Info& info) { info.bmiHeader.biHeight = -480; }, false},
        {"NV12 upside down", MAKEFOURCC('N', 'V', '1', '2'), [](Info& info) { info.bmiHeader.biHeight = -480; }, true},
        {"depth", BI_RGB, [](Info& info) { info.bmiHeader.biBitCount = 32; }, false},
        {"no frame time", BI_RGB, [](Info& info) { info.AvgTimePerFrame = 0; }, true},
        {"frame time by 1", BI_RGB, [](Info& info) { info.AvgTimePerFrame = 333334; }, true},
        {"frame time by 2", BI_RGB, [](Info& info) { info.AvgTimePerFrame = 333331; }, false},
        {"whole source", BI_RGB, [](Info& info) { SetRect(&info.rcSource, 0, 0, 640, 480); }, true},
        {"cropped target", BI_RGB, [](Info& info) { SetRect(&info.rcTarget, 0, 0, 640, 479); }, false},
    };
    for (const auto& row : cases) {
        INFO(row.change);
        const CMediaTypeHolder changed = VideoType(FORMAT_VideoInfo, 88, Bitmap(24, row.compression));
        row.apply(InfoOf(changed));
        for (const CMediaTypeHolder& other : {VideoType(FORMAT_VideoInfo, 88, Bitmap(24, row.compression)),
                                              VideoType(FORMAT_VideoInfo, 100, Bitmap(24, row.compression)),
                                              VideoType(FORMAT_VideoInfo2, 112, Bitmap(24, row.compression))}) {
            // The second check swaps the arguments and asks the opposite question, so the result
            // must not depend on their order.
            CHECK(MediaTypesEquivalent(changed, other) == row.equivalent);
            CHECK(MediaTypesDiffer(other, changed) != row.equivalent);
        }
    }
}

TEST_CASE("Grey types compare their header extension, and other types their whole block") {
    const CMediaTypeHolder gray = VideoType(FORMAT_VGRYVideoInfo, 144, Bitmap(8, kGrayVideoFourcc, 0, 96));
    CMediaTypeHolder other = gray;
    // The comparison covers the first 84 bytes of the header: a change at byte 84 goes unnoticed
    // and one at byte 83 counts.
    ++other.pbFormat[48 + 84];
    CHECK(MediaTypesEquivalent(gray, other));
    ++other.pbFormat[48 + 83];
    CHECK(MediaTypesDiffer(gray, other));
    CHECK(MediaTypesDiffer(gray, VideoType(FORMAT_VideoInfo, 88, Bitmap(8, kGrayVideoFourcc))));

    CHECK(MediaTypesEquivalent(VideoType(FORMAT_DvInfo, 90), VideoType(FORMAT_DvInfo, 90)));
    CHECK(MediaTypesDiffer(VideoType(FORMAT_DvInfo, 90), VideoType(FORMAT_DvInfo, 91)));
}

TEST_CASE("Conversion to VideoInfo keeps the header, its extension, the palette and the masks") {
    // What follows the header sets the sizes: 20 bytes of extension in a biSize of 60, 16 or 3
    // entries of 4 bytes, or three masks of 4. The MPEG-2 block loses its sequence header and ends
    // at 88.
    const struct {
        const GUID& format;
        size_t size;
        size_t convertedSize;
        BITMAPINFOHEADER header;
    } cases[] = {{FORMAT_VideoInfo, 88, 88, Bitmap()},
                 {FORMAT_VideoInfo2, 112 + 20, 88 + 20, Bitmap(24, MAKEFOURCC('V', 'E', 'X', 'A'), 0, 60)},
                 {FORMAT_VideoInfo2, 112 + 64, 88 + 64, Bitmap(4)},
                 {FORMAT_VideoInfo2, 112 + 12, 88 + 12, Bitmap(8, BI_RGB, 3)},
                 {FORMAT_VideoInfo2, 112 + 12, 88 + 12, Bitmap(16, BI_BITFIELDS)},
                 {FORMAT_MPEG2Video, 136, 88, Bitmap(0, MAKEFOURCC('M', 'P', 'G', '2'))}};
    FormatObject object;
    for (const auto& [format, size, convertedSize, header] : cases) {
        CMediaTypeHolder source = VideoType(format, size, header);
        CMediaTypeHolder target = VideoType(FORMAT_VideoInfo, 90);
        object.AttachTo(source);
        object.AttachTo(target);

        REQUIRE(ConvertToVideoInfo(source, target));
        CHECK((target.formattype == FORMAT_VideoInfo && target.pbFormat != source.pbFormat));
        CHECK(BlockOf(target) == BlockOf(VideoType(FORMAT_VideoInfo, convertedSize, header)));
        CHECK(BlockOf(source) == BlockOf(VideoType(format, size, header)));
        REQUIRE(ConvertToVideoInfo(source, source));
        CHECK(BlockOf(source) == BlockOf(target));
        // Source and target hold one each, so the target's former reference was released.
        CHECK(object.references == 2);
    }
}

TEST_CASE("A refused conversion changes nothing, and a null block counts as empty") {
    CMediaTypeHolder target = VideoType(FORMAT_VideoInfo, 88);
    CHECK_FALSE(ConvertToVideoInfo(VideoType(FORMAT_MPEGVideo, 104), target));
    // A header of 44 bytes would run from 72 to 116, past the 112 where other MPEG-2 fields begin.
    CHECK_FALSE(ConvertToVideoInfo(VideoType(FORMAT_MPEG2Video, 136, Bitmap(24, BI_RGB, 0, 44)), target));
    CHECK(BlockOf(target) == BlockOf(VideoType(FORMAT_VideoInfo, 88)));

    AM_MEDIA_TYPE nullBlock = {};
    nullBlock.formattype = FORMAT_VideoInfo2;
    nullBlock.cbFormat = 112;
    // Unlike ConvertTypeToVideoInfo, this one succeeds with a null block that claims 112 bytes and
    // leaves the target empty.
    CHECK(ConvertToVideoInfo(nullBlock, target));
    CHECK((target.cbFormat == 0 && !target.pbFormat));
}

TEST_CASE("A pattern matches on the fields it gives, across the two kinds of block if pixels are square") {
    const CMediaTypeHolder plain = VideoType(FORMAT_VideoInfo, 88);
    CMediaTypeHolder pattern(MEDIATYPE_Video);
    CHECK((pattern.IsPartialType() && !plain.IsPartialType()));
    CHECK(plain.MatchesPattern(pattern));
    CHECK(plain.MatchesPattern(plain));
    CHECK_FALSE(plain.MatchesPattern(CMediaTypeHolder(MEDIATYPE_Audio)));
    CHECK_FALSE(plain.MatchesPattern(VideoType(FORMAT_VideoInfo, 88, Bitmap(32))));
    pattern.SetSubtypeGuid(MEDIASUBTYPE_YUY2);
    CHECK_FALSE(plain.MatchesPattern(pattern));

    const CMediaTypeHolder extended = VideoType(FORMAT_VideoInfo2, 112);
    CHECK((plain.MatchesPattern(extended) && extended.MatchesPattern(plain)));
    // A picture of 3:3 on 640x480 no longer has square pixels. A target rectangle 480 wide with no
    // height takes the 480 rows of the bitmap, and 480x480 is 3:3 again.
    Info2Of(extended).dwPictAspectRatioX = 3;
    CHECK_FALSE((plain.MatchesPattern(extended) || MediaTypesEquivalent(plain, extended) || HasSquarePixels(extended)));
    Info2Of(extended).rcTarget = {80, 0, 560, 0};
    CHECK(HasSquarePixels(extended));
}

TEST_CASE("An audio type takes its subtype and block from the wave format") {
    // doctest runs the test from the top for each subcase, so the changes below start from this
    // value again. The cbSize of 22 is what the extensible form adds to the 18 bytes of
    // WAVEFORMATEX.
    WAVEFORMATEXTENSIBLE wave = {{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 22}, {16}, 3, MEDIASUBTYPE_DOLBY_AC3};
    CMediaTypeHolder type;
    const auto bytesOf = [&](size_t size) { return std::string(reinterpret_cast<char*>(&wave), size); };

    SUBCASE("PCM, whose cbSize is not read") {
        REQUIRE(CreateAudioTypeFromWaveFormat(&wave.Format, type, true) == S_OK);
        CHECK((type.majortype == MEDIATYPE_Audio && type.subtype == MEDIASUBTYPE_PCM && type.lSampleSize == 4));
        // The 16 bytes of the PCM form are copied and cbSize is written as 0, although the source
        // says 22.
        CHECK(BlockOf(type) == bytesOf(16) + std::string(2, '\0'));
    }
    SUBCASE("another tag, without the block") {
        wave.Format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        REQUIRE(CreateAudioTypeFromWaveFormat(&wave.Format, type, false) == S_OK);
        CHECK((type.subtype == MEDIASUBTYPE_IEEE_FLOAT && type.cbFormat == 0));
    }
    SUBCASE("extensible") {
        wave.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        REQUIRE(CreateAudioTypeFromWaveFormat(&wave.Format, type, true) == S_OK);
        CHECK((type.subtype == MEDIASUBTYPE_DOLBY_AC3 && BlockOf(type) == bytesOf(40)));
        wave.Format.cbSize = 21;
        CHECK(CreateAudioTypeFromWaveFormat(&wave.Format, type, true) == E_INVALIDARG);
    }
}

}  // namespace
}  // namespace vexa::test
