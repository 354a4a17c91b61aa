/*
 * Converts video format blocks between the VideoInfo and VideoInfo2 layouts, either into a
 * caller's buffer or by replacing the block of a media type. CopyBlock is the common core: it
 * checks both buffers, copies the shared leading fields, clears the rest and copies as much of the
 * bitmap header as the Extent asks for. The functions that replace a block build the new one in a
 * CBuffer and store it last, because their source still points into the old block. What follows
 * the fixed structure moves along with it.
 */
#include "support/media_types/format_conversion.h"

#include <algorithm>
#include <cstring>

#include "platform/hresult.h"
#include "support/buffers/buffer.h"
#include "support/media_types/aspect_ratio.h"
#include "support/media_types/color_table.h"
#include "support/media_types/image_size.h"
#include "support/media_types/video_block.h"

namespace vexa {
namespace {

constexpr size_t kSequenceHeaderOffset = offsetof(MPEG2VIDEOINFO, dwSequenceHeader);

// How much of a bitmap header and of what follows it is copied.
enum class Extent { BareHeader, WholeHeader, HeaderAndTable };

Extent ExtentFor(ColorTable table, Extent withoutTable) {
    return table == ColorTable::Copy ? Extent::HeaderAndTable : withoutTable;
}

// `header` supplies the numbers and `bitmapInfo` only the limit, so the header may be a copy that
// lies elsewhere.
uint64_t ExtentSize(std::span<const BYTE> bitmapInfo, const BITMAPINFOHEADER& header, Extent extent) {
    if (extent == Extent::BareHeader) return sizeof header;
    if (extent == Extent::WholeHeader) return header.biSize;
    // A compressed format need not declare the palette that it carries.
    const uint64_t declared = header.biSize + DeclaredColorTableSize(header);
    const uint64_t withPalette = header.biSize + uint64_t{GetPaletteEntryCount(header)} * sizeof(RGBQUAD);
    // An undeclared palette counts only if it fits whole. An 8-bit FOURCC header of 40 bytes with
    // biClrUsed 0 declares nothing more, but with 1024 bytes behind it the extent is 1064.
    const bool hasPalette =
        header.biBitCount != 0 && header.biBitCount <= kMaxPaletteBits && withPalette <= bitmapInfo.size();
    // The larger wins because a biClrUsed above 256 declares more than GetPaletteEntryCount
    // admits.
    return hasPalette ? std::max(declared, withPalette) : declared;
}

// Copies the bitmap header, and the fields in front of it that both layouts have. The target's others become 0.
HRESULT CopyBlock(std::span<BYTE> target, size_t targetOffset, std::span<const BYTE> source, size_t sourceOffset,
                  Extent extent) {
    const BITMAPINFOHEADER* header = BitmapHeaderAt(source, sourceOffset);
    if (!header) return VFW_E_INVALID_MEDIA_TYPE;
    const uint64_t size = ExtentSize(source.subspan(sourceOffset), *header, extent);
    // Both ends are checked before the first write, so a refused copy leaves the target as it was.
    if (sourceOffset + size > source.size() || targetOffset + size > target.size()) return VFW_E_INVALID_MEDIA_TYPE;
    // The bitmap header starts at 48 in VideoInfo and at 72 in VideoInfo2. Going to VideoInfo2
    // copies 48 bytes and clears 24; the other way copies 48 and clears none.
    const size_t shared = std::min(sourceOffset, targetOffset);
    std::memcpy(target.data(), source.data(), shared);
    std::memset(target.data() + shared, 0, targetOffset - shared);
    // As with any memcpy, source and target must not overlap, so a block cannot be converted
    // within its own memory.
    std::memcpy(target.data() + targetOffset, header, static_cast<size_t>(size));
    return S_OK;
}

// CopyBlock, after which biClrUsed spells out the length of a palette that was copied.
HRESULT CopyBlockCountingColors(std::span<BYTE> target, size_t targetOffset, std::span<const BYTE> source,
                                size_t sourceOffset, Extent extent) {
    RETURN_IF_FAILED(CopyBlock(target, targetOffset, source, sourceOffset, extent));
    auto& header = *reinterpret_cast<BITMAPINFOHEADER*>(target.data() + targetOffset);
    // Only HeaderAndTable can reach beyond biSize, so a copy without the table leaves biClrUsed
    // alone.
    if (header.biBitCount <= kMaxPaletteBits &&
        ExtentSize(source.subspan(sourceOffset), header, extent) > header.biSize) {
        header.biClrUsed = GetPaletteEntryCount(header);
    }
    return S_OK;
}

// Gives the header the size at which square pixels show the picture aspect.
HRESULT FitHeaderToAspect(BITMAPINFOHEADER& header, SIZE aspect) {
    SIZE size{header.biWidth, header.biHeight};
    FitToAspect(size, aspect);
    LONG stride = 0;
    // The image size has to follow the new sides: 720x576 at 16:9 becomes 1024x576. The sides are
    // stored only once this has succeeded, and the stride is not needed.
    RETURN_IF_FAILED(CalcStrideAndSize(PixelFormat::Unknown, size.cx, size.cy, header.biBitCount, false, stride,
                                       &header.biSizeImage));
    header.biWidth = size.cx;
    header.biHeight = size.cy;
    return S_OK;
}

HRESULT MakeZeroedBlock(CBuffer& block, uint64_t size) {
    // The buffer takes its size as an int, so a larger one is refused before the cast could change
    // it.
    return size <= INT_MAX ? block.Assign(nullptr, static_cast<int>(size)) : E_OUTOFMEMORY;
}

HRESULT StoreBlock(CMediaTypeHolder& type, const GUID& formatType, const CBuffer& block) {
    // The format type changes only after the block is stored, so a failure here does not label the
    // old block with the new type.
    if (!type.SetFormatBlock(block.Data(), block.Size())) return E_OUTOFMEMORY;
    type.SetFormatTypeGuid(formatType);
    return S_OK;
}

HRESULT CheckConvertibleToVideoInfo(const AM_MEDIA_TYPE& type) {
    if (!IsVideoFormatType(type.formattype) || type.formattype == FORMAT_MPEGVideo) return E_INVALIDARG;
    // The two errors differ: E_INVALIDARG is for a type that cannot be converted at all, this one
    // for a block that is missing or malformed.
    return LocateBitmapHeader(type) ? S_OK : VFW_E_INVALID_MEDIA_TYPE;
}

// Whatever follows the structure of a VideoInfo2 or MPEG-2 block follows the VIDEOINFOHEADER in its place.
HRESULT RewriteAsVideoInfo(CMediaTypeHolder& type, PictureAspect aspect) {
    const bool isMpeg2 = type.formattype == FORMAT_MPEG2Video;
    const auto source = FormatBytes(type);
    // For MPEG-2 the tail starts at the sequence header, so the fields between it and the
    // VIDEOINFOHEADER2 are dropped. The callers' check has shown that the block reaches this
    // offset.
    const auto tail = source.subspan(isMpeg2 ? kSequenceHeaderOffset : sizeof(VIDEOINFOHEADER2));
    CBuffer block;
    RETURN_IF_FAILED(MakeZeroedBlock(block, sizeof(VIDEOINFOHEADER) + tail.size()));
    // Only the bare header is written, since a palette or longer header is part of the tail copied
    // next.
    RETURN_IF_FAILED(VideoInfo2ToVideoInfo(block.Bytes(), source, aspect, ColorTable::Omit));
    std::ranges::copy(tail, block.Data() + sizeof(VIDEOINFOHEADER));
    if (isMpeg2) {
        auto& header = reinterpret_cast<VIDEOINFOHEADER*>(block.Data())->bmiHeader;
        // Counts the sequence header as part of the bitmap header: a tail of 20 bytes gives a
        // biSize of 60.
        header.biSize = static_cast<DWORD>(sizeof header + tail.size());
    }
    return StoreBlock(type, FORMAT_VideoInfo, block);
}

}  // namespace

HRESULT VideoInfoToVideoInfo2(std::span<BYTE> target, std::span<const BYTE> source, ColorTable table) {
    RETURN_IF_FAILED(CopyBlockCountingColors(target, kVideoInfo2HeaderOffset, source, kVideoInfoHeaderOffset,
                                             ExtentFor(table, Extent::WholeHeader)));
    auto& info = *reinterpret_cast<VIDEOINFOHEADER2*>(target.data());
    // A VideoInfo block has no aspect of its own, so the bitmap's size becomes the picture aspect,
    // which means square pixels. The other fields that only VideoInfo2 has were cleared by
    // CopyBlock.
    StorePictureAspect(info, info.bmiHeader.biWidth, AbsoluteHeight(info.bmiHeader));
    return S_OK;
}

HRESULT VideoInfo2ToVideoInfo(std::span<BYTE> target, std::span<const BYTE> source, PictureAspect aspect,
                              ColorTable table) {
    // Must precede the reads through `from`, as it proves that the source holds a whole
    // VIDEOINFOHEADER2.
    if (!BitmapHeaderAt(source, kVideoInfo2HeaderOffset)) return VFW_E_INVALID_MEDIA_TYPE;
    const auto& from = *reinterpret_cast<const VIDEOINFOHEADER2*>(source.data());
    const bool fit = aspect == PictureAspect::Fit && from.dwPictAspectRatioX != 0 && from.dwPictAspectRatioY != 0;
    BITMAPINFOHEADER header = from.bmiHeader;
    // Fitting works on a local header before anything is written, so a failure leaves the target
    // untouched.
    if (fit) RETURN_IF_FAILED(FitHeaderToAspect(header, PictureAspectOf(from)));

    RETURN_IF_FAILED(CopyBlock(target, kVideoInfoHeaderOffset, source, kVideoInfo2HeaderOffset,
                               ExtentFor(table, Extent::BareHeader)));
    auto& to = *reinterpret_cast<VIDEOINFOHEADER*>(target.data());
    to.bmiHeader = header;
    // The old rectangles were measured in the unfitted size. Empty ones stand for the whole
    // bitmap.
    if (fit) to.rcSource = to.rcTarget = RECT{};
    return S_OK;
}

HRESULT ConvertTypeToVideoInfo(const AM_MEDIA_TYPE& source, CMediaTypeHolder& target, PictureAspect aspect) {
    if (StartsWithVideoInfo2(source) && !source.pbFormat) return E_POINTER;
    // Comes before Assign, so that an unsuitable source does not cost the target its old contents.
    RETURN_IF_FAILED(CheckConvertibleToVideoInfo(source));
    RETURN_IF_FAILED(target.Assign(source));
    return MakeVideoInfoInPlace(target, aspect);
}

HRESULT MakeVideoInfoInPlace(CMediaTypeHolder& type, PictureAspect aspect) {
    RETURN_IF_FAILED(CheckConvertibleToVideoInfo(type));
    if (StartsWithVideoInfo2(type)) return RewriteAsVideoInfo(type, aspect);
    // VideoInfo and grey blocks both start with a VIDEOINFOHEADER, so a new format type is enough
    // and the bytes stay.
    type.SetFormatTypeGuid(FORMAT_VideoInfo);
    return S_OK;
}

HRESULT MakeVideoInfo2InPlace(CMediaTypeHolder& type) {
    if (!LocateBitmapHeader(type) || type.formattype == FORMAT_MPEGVideo) return VFW_E_INVALID_MEDIA_TYPE;
    // An MPEG-2 type also stops here and keeps both its format type and its block.
    if (StartsWithVideoInfo2(type)) return S_OK;
    const auto source = FormatBytes(type);
    const auto tail =
        source.subspan(type.formattype == FORMAT_VideoInfo ? sizeof(VIDEOINFOHEADER) : kGrayVideoInfoSize);
    CBuffer block;
    RETURN_IF_FAILED(MakeZeroedBlock(block, sizeof(VIDEOINFOHEADER2) + uint64_t{tail.size()}));
    // This keeps the bytes that the header does not account for, such as the private data of some codecs.
    std::ranges::copy(tail, block.Data() + sizeof(VIDEOINFOHEADER2));
    // Written after the tail. For a VideoInfo source the two agree where they overlap, since the
    // bytes behind the 40-byte header start at 72 + 40 = 112 in both. Only biClrUsed may change,
    // to count a palette that was implied.
    RETURN_IF_FAILED(VideoInfoToVideoInfo2(block.Bytes(), source, ColorTable::Copy));
    return StoreBlock(type, FORMAT_VideoInfo2, block);
}

HRESULT CopyFormatAsVideoInfo(const AM_MEDIA_TYPE& type, std::span<BYTE> target, ColorTable table) {
    if (!IsVideoFormatType(type.formattype) || type.formattype == FORMAT_MPEGVideo) return VFW_E_INVALID_MEDIA_TYPE;
    if (!HasWholeVideoBlock(type)) return E_INVALIDARG;
    // What follows the header in an MPEG-2 block is not a colour table, so a request to copy one
    // is overridden.
    if (type.formattype == FORMAT_MPEG2Video) table = ColorTable::Omit;
    // Drop keeps the coded width and height, and the picture aspect is lost.
    if (StartsWithVideoInfo2(type)) return VideoInfo2ToVideoInfo(target, FormatBytes(type), PictureAspect::Drop, table);
    if (type.formattype == FORMAT_VGRYVideoInfo) table = ColorTable::Omit;
    return CopyBlockCountingColors(target, kVideoInfoHeaderOffset, FormatBytes(type), kVideoInfoHeaderOffset,
                                   ExtentFor(table, Extent::BareHeader));
}

HRESULT CopyFormatAsVideoInfo2(const AM_MEDIA_TYPE& type, std::span<BYTE> target, ColorTable table) {
    if (!HasWholeVideoBlock(type) || type.formattype == FORMAT_VGRYVideoInfo) return E_INVALIDARG;
    if (type.formattype == FORMAT_VideoInfo) return VideoInfoToVideoInfo2(target, FormatBytes(type), table);
    if (type.formattype == FORMAT_MPEG2Video) table = ColorTable::Omit;
    // Both sides have the same layout, so all the fields in front of the header are copied and
    // none are cleared.
    return CopyBlockCountingColors(target, kVideoInfo2HeaderOffset, FormatBytes(type), kVideoInfo2HeaderOffset,
                                   ExtentFor(table, Extent::BareHeader));
}

}  // namespace vexa
