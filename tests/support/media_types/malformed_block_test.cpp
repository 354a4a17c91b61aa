// Runs every function of the library that takes a media type over blocks that are short or lie about their content.
// Each block ends at a page that cannot be touched, so one byte too many ends the program.

#include <algorithm>
#include <functional>

#include "support/filter_graph/reconnection.h"
#include "support/media_types/color_table.h"
#include "support/media_types/convert_to_video_info.h"
#include "support/media_types/equivalence.h"
#include "support/media_types/format_conversion.h"
#include "support/media_types/frame_pixels.h"
#include "support/media_types/frame_timing.h"
#include "support/media_types/image_size.h"
#include "support/media_types/picture_geometry.h"
#include "support/media_types/type_acceptance.h"
#include "support/media_types/type_aspect.h"
#include "support/media_types/video_type_builder.h"
#include "tests/support/media_types/video_types.h"

namespace vexa::test {
namespace {

// A copy of a type whose block lies against a guard page. The holder must never come to free that block.
class GuardedType {
public:
    // Commits the first of two reserved pages and puts the block at its end, so the byte behind
    // the block falls on the second page, which stays inaccessible. A block of 160 bytes starts at
    // 4096 - 160 = 3936. A block must not be longer than one page, or it would start before the
    // reservation.
    explicit GuardedType(const CMediaTypeHolder& original) : type_(original) {
        constexpr size_t kPageSize = 4096;
        pages_ = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * kPageSize, MEM_RESERVE, PAGE_NOACCESS));
        REQUIRE(VirtualAlloc(pages_, kPageSize, MEM_COMMIT, PAGE_READWRITE));
        // The member initialiser gave type_ a block of its own, which has to be freed before the
        // pointer is replaced, or it would leak.
        type_.ClearFormatBlock();
        type_.cbFormat = original.cbFormat;
        type_.pbFormat = pages_ + kPageSize - original.cbFormat;
        std::memcpy(type_.pbFormat, original.pbFormat, original.cbFormat);
    }
    ~GuardedType() {
        // The member is destroyed after this body, so it must have forgotten the block by then.
        // ClearFormatBlock would not do, because these bytes came from VirtualAlloc and the
        // holder's way of freeing does not apply to them.
        type_.InitEmpty();
        VirtualFree(pages_, 0, MEM_RELEASE);
    }
    GuardedType(const GuardedType&) = delete;
    GuardedType& operator=(const GuardedType&) = delete;

    CMediaTypeHolder& Type() { return type_; }

private:
    CMediaTypeHolder type_;
    BYTE* pages_;
};

const VideoSketch kPaletted{.blockSize = 88 + 1024, .subtype = MEDIASUBTYPE_RGB8, .bitCount = 8};

// The block from where its kind keeps the bitmap header, for the functions that are handed a header and what follows.
std::span<BYTE> FromHeaderOn(const AM_MEDIA_TYPE& type) {
    const auto block = FormatBytes(type);
    const size_t offset = StartsWithVideoInfo2(type) ? kVideoInfo2HeaderOffset : kVideoInfoHeaderOffset;
    // A subspan must not start past the end: blocks of 1 or 47 bytes are shorter than the offset
    // and give an empty span.
    return block.subspan(std::min(offset, block.size()));
}

// Combines five layouts with fourteen flaws into 70 sketches, layout by layout. The last number of
// a layout is the shortest block its kind accepts, so shortest - 1 misses by one byte.
std::vector<VideoSketch> MalformedBlocks() {
    struct Layout {
        GUID formatType;
        ULONG headerOffset;
        ULONG shortestSize;
    };
    const Layout layouts[] = {{FORMAT_VideoInfo, 48, 88},
                              {FORMAT_VideoInfo2, 72, 112},
                              {FORMAT_MPEG2Video, 72, 132},
                              {FORMAT_MPEGVideo, 48, 96},
                              {FORMAT_VGRYVideoInfo, 48, 144}};
    std::vector<VideoSketch> blocks;
    for (const auto& [formatType, offset, shortest] : layouts) {
        constexpr ULONG kSize = 160;
        // Bytes from the start of the header to the end of a 160-byte block: 112 for offset 48 and
        // 88 for offset 72. A header size of room + 1 is one byte too long.
        const ULONG room = kSize - offset;
        // Several sizes miss by little. With (room - 40) / 4 colours, 18 at offset 48, the palette
        // alone would end with the block, but 12 bytes of masks come first. Then 11 bytes are one
        // short of three masks, 1023 one short of 256 entries, and a header of room - 7 leaves 7
        // bytes where two entries need 8. A count of 200 asks for 800 bytes.
        const VideoSketch flaws[] = {
            {.blockSize = 1},
            {.blockSize = 47},
            {.blockSize = offset + 4},
            {.blockSize = shortest - 1},
            {.blockSize = kSize, .headerSize = 0},
            {.blockSize = kSize, .headerSize = room + 1},
            {.blockSize = kSize, .headerSize = 0 - offset},  // The end of the header wraps round to 0.
            {.blockSize = kSize,
             .subtype = FourccGuid(kGrayVideoFourcc),
             .bitCount = 16,
             .compression = kGrayVideoFourcc,
             .headerSize = room + 1},
            {.blockSize = kSize,
             .subtype = MEDIASUBTYPE_RGB565,
             .bitCount = 16,
             .compression = BI_BITFIELDS,
             .colors = (room - 40) / 4},
            {.blockSize = offset + 40 + 11,
             .subtype = MEDIASUBTYPE_RGB565,
             .bitCount = 16,
             .compression = BI_BITFIELDS},
            {.blockSize = offset + 40 + 1023, .subtype = MEDIASUBTYPE_RGB8, .bitCount = 8},
            {.blockSize = kSize, .subtype = MEDIASUBTYPE_RGB1, .bitCount = 1, .headerSize = room - 7},
            {.blockSize = kSize, .subtype = MEDIASUBTYPE_RGB8, .bitCount = 8, .colors = 200},
            {.blockSize = kSize,
             .subtype = MEDIASUBTYPE_RGB8,
             .bitCount = 8,
             .colors = 0x40000001},  // Its size wraps to 4.
        };
        for (VideoSketch flaw : flaws) {
            flaw.formatType = formatType;
            blocks.push_back(flaw);
        }
    }
    return blocks;
}

// Calls `check` with each malformed type, which must come back as it was.
void ForEachMalformedType(const std::function<void(CMediaTypeHolder&)>& check) {
    // Identifies the failing sketch: divided by 14 it gives the layout, and the remainder the
    // flaw. Row 20 is the second layout with the header size that wraps.
    int row = 0;
    for (const VideoSketch& sketch : MalformedBlocks()) {
        CAPTURE(row);
        const CMediaTypeHolder original = MakeVideoType(sketch);
        GuardedType guarded(original);
        check(guarded.Type());
        CHECK(guarded.Type().formattype == original.formattype);
        CHECK(BytesFrom(guarded.Type()) == BytesFrom(original));
        ++row;
    }
}

TEST_CASE("Nothing is looked up in a malformed format block") {
    ForEachMalformedType([](CMediaTypeHolder& type) {
        SIZE size;
        SIZE aspect;
        RECT source;
        RECT target;
        DWORD imageSize = 0;
        VisibleGeometry geometry;
        CHECK_FALSE(LocateBitmapHeader(type));
        CHECK_FALSE(GetVideoFormatFields(type));
        CHECK_FALSE(HasSquarePixels(type));
        CHECK_FALSE(IsSquarePixelVideoInfo2(type));
        CHECK(GetPixelFormatIndex(type) == PixelFormat::Unknown);
        CHECK(GetTypeImageSize(type, imageSize) == VFW_E_INVALID_MEDIA_TYPE);
        CHECK(GetPictureSizeAndAspect(type, size, aspect) == VFW_E_INVALID_MEDIA_TYPE);
        CHECK(GetPixelAspectRatio(type, aspect) == VFW_E_INVALID_MEDIA_TYPE);
        CHECK(FAILED(GetTypeVisibleSizeAndStride(type, geometry)));
        CHECK_FALSE(HasNonDefaultRects(type, source, target));
        CHECK_FALSE(IsBottomUpRgbType(type));
        CHECK_FALSE(GetTypeColorTable(type));
        CHECK_FALSE(PaletteFits(type));
        CHECK_FALSE(HasGreyPalette(type));
        CHECK_FALSE(IsGreyPaletteVideoInfo(FormatBytes(type)));
        CHECK_FALSE(IsGreyPaletteVideoInfo2(FormatBytes(type)));
        CHECK(FAILED(AcceptVideoTypeByMask(type, kAcceptAllVideo, FormatMode::Both)));
        CHECK(FAILED(CheckPcmAudioType(type, kAcceptPcmAudio)));
    });
}

TEST_CASE("A malformed format block matches nothing, not even its own copy") {
    ForEachMalformedType([](CMediaTypeHolder& type) {
        // The copy has a block without a guard page that holds the same bytes. Comparing bytes
        // would call the two equal, so a block must be checked before it is compared.
        const CMediaTypeHolder copy(type);
        CHECK(BytesFrom(copy) == BytesFrom(type));
        for (CMediaTypeHolder other : {copy, MakeVideoType({}), MakeVideoInfo2Type({320, 240}, {4, 3})}) {
            // With equal subtypes, a mismatch has to come from the format.
            other.subtype = type.subtype;
            CHECK(MediaTypesDiffer(type, other));
            CHECK(MediaTypesDiffer(other, type));
            CHECK_FALSE(VideoFormatsEquivalent(type, other));
            CHECK_FALSE(type.MatchesPattern(other));
            CHECK_FALSE(other.MatchesPattern(type));
        }
    });
}

TEST_CASE("A malformed format block is neither converted nor copied from") {
    ForEachMalformedType([](CMediaTypeHolder& type) {
        CMediaTypeHolder target = MakeVideoType(kPaletted);
        CHECK_FALSE(ConvertToVideoInfo(type, target));
        CHECK(FAILED(ConvertTypeToVideoInfo(type, target, PictureAspect::Fit)));
        CHECK(FAILED(CopyFormatAsVideoInfo(type, FormatBytes(target), ColorTable::Copy)));
        CHECK(FAILED(CopyFormatAsVideoInfo2(type, FormatBytes(target), ColorTable::Copy)));
        CHECK(FAILED(CopyPaletteBetweenTypes(target, type)));
        // A block that is short only for its kind may hold a whole header, which has no palette to give.
        const bool wholeHeader = BitmapHeaderAt(FromHeaderOn(type), 0);
        // A grey block of 143 bytes is one short for its kind, yet holds 95 from offset 48, enough
        // for the 40 of a header. The call then succeeds without writing, which the last
        // comparison of the target confirms.
        CHECK(CopyPalette(BitmapInfoBytes(target), FromHeaderOn(type)) ==
              (wholeHeader ? S_OK : VFW_E_INVALID_MEDIA_TYPE));
        CHECK(FAILED(ApplyDisplayGeometry(target, type)));
        if (type.formattype == FORMAT_VideoInfo) {
            CHECK(FAILED(VideoInfoToVideoInfo2(FormatBytes(target), FormatBytes(type), ColorTable::Copy)));
        } else if (type.formattype == FORMAT_VideoInfo2) {
            CHECK(FAILED(
                VideoInfo2ToVideoInfo(FormatBytes(target), FormatBytes(type), PictureAspect::Fit, ColorTable::Copy)));
            CHECK_FALSE(CopyVideoInfo2AsVideoInfo(FormatBytes(target), FormatBytes(type), true));
        }
        CHECK(BytesFrom(target) == BytesFrom(MakeVideoType(kPaletted)));
    });
}

TEST_CASE("A malformed format block is neither changed nor handed to a pin") {
    ForEachMalformedType([](CMediaTypeHolder& type) {
        CHECK(FAILED(MakeVideoInfoInPlace(type, PictureAspect::Fit)));
        CHECK(FAILED(MakeVideoInfo2InPlace(type)));
        CHECK(FAILED(SetPictureAspectRatio(type, {16, 9})));
        CHECK(FAILED(CopyPaletteBetweenTypes(type, MakeVideoType(kPaletted))));
        // The roles are now swapped: as a target, a whole header without a palette is refused as
        // well. The temporary type lives until the call has returned, so its bytes may be passed
        // on.
        CHECK(CopyPalette(FromHeaderOn(type), BitmapInfoBytes(MakeVideoType(kPaletted))) == VFW_E_INVALID_MEDIA_TYPE);
        CHECK(FAILED(ApplyDisplayGeometry(type, MakeVideoInfo2Type({720, 480}, {16, 9}))));
        // With null for the other arguments the answer is still the code for the type, so the type
        // is checked first.
        CHECK(ReconnectFilterPins(nullptr, nullptr, &type) == VFW_E_INVALID_MEDIA_TYPE);
        CHECK(ReconnectSnapshot(nullptr, &type, {}) == VFW_E_INVALID_MEDIA_TYPE);
    });
}

TEST_CASE("What needs no bitmap header still works on a malformed block, and stays within it") {
    ForEachMalformedType([](CMediaTypeHolder& type) {
        // AvgTimePerFrame takes bytes 40 to 47, ahead of the header in both layouts. The blocks of
        // 1 and 47 bytes therefore have no frame time: setting it fails and the default 333333 is
        // read. In the others 333667 is stored, then normalised to 333666.
        const bool hasFrameTime = type.cbFormat >= 48;
        CHECK(SUCCEEDED(SetAvgTimePerFrame(type, 333667)) == hasFrameTime);
        CHECK(NormalizeNtscFrameTime(type) == hasFrameTime);
        CHECK(GetAvgTimePerFrame(type) == (hasFrameTime ? 333666 : 333333));
        // ForEachMalformedType compares the block afterwards, and the sketches leave the frame
        // time at 0. The subtype changed below is not compared and needs no such care.
        SetAvgTimePerFrame(type, 0);

        type.subtype = MEDIASUBTYPE_NV12;
        // The header gives no usable size, so the 6 bytes are split as 4:2:0 into 4 of luma and 2
        // of chroma.
        Bytes frame(6);
        FillBlack(type, frame);
        CHECK(frame == Bytes{16, 16, 16, 16, 128, 128});
    });
}

TEST_CASE("A null format block is refused whatever size it declares") {
    for (const GUID& formatType : {FORMAT_VideoInfo, FORMAT_VideoInfo2, FORMAT_MPEG2Video, FORMAT_VGRYVideoInfo}) {
        CMediaTypeHolder type = MakeVideoType({.formatType = formatType});
        type.ClearFormatBlock();
        // 160 is more than the shortest block of these four kinds, so the size alone would pass
        // and the pointer has to be tested too.
        type.cbFormat = 160;
        CMediaTypeHolder sound = MakeVideoInfo2Type({720, 480}, {16, 9});
        SIZE aspect;
        CHECK(FAILED(GetPixelAspectRatio(type, aspect)));
        CHECK(FAILED(SetPictureAspectRatio(type, {4, 3})));
        CHECK(FAILED(SetAvgTimePerFrame(type, 1)));
        CHECK(FAILED(MakeVideoInfo2InPlace(type)));
        CHECK(FAILED(ConvertTypeToVideoInfo(type, sound, PictureAspect::Drop)));
        CHECK(FAILED(CopyFormatAsVideoInfo(type, FormatBytes(sound), ColorTable::Copy)));
        CHECK(FAILED(ApplyDisplayGeometry(type, sound)));
        CHECK(FAILED(ApplyDisplayGeometry(sound, type)));
        CHECK(MediaTypesDiffer(type, sound));
    }
}

}  // namespace
}  // namespace vexa::test
