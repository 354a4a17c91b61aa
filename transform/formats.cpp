#include "transform/formats.h"

#include <algorithm>
#include <limits>
#include <span>

#include "platform/bitmap_stride.h"
#include "platform/com_ptr.h"
#include "platform/hresult.h"
#include "platform/media_type_conversion.h"
#include "support/media_types/bitmap_header.h"
#include "support/media_types/media_type_holder.h"

namespace vexa {
namespace {

constexpr std::array kJpegCompressions = {
    Fourcc("dmb1"), Fourcc("JPEG"), Fourcc("jpeg"), Fourcc("MJPG"), Fourcc("mjpg"),
    Fourcc("mjpa"), Fourcc("mjpb"), Fourcc("Vjpg"), Fourcc("AVRn"),
};
constexpr DWORD kPRAXCompression = Fourcc("VEXA");
constexpr size_t kPRAXBitmapHeaderBytes = sizeof(BITMAPINFOHEADER) + sizeof(PRAXSideHeader);

bool SideHeaderAgrees(const PRAXSideHeader& side, const BITMAPINFOHEADER& bitmap) {
    return bitmap.biSize == kPRAXBitmapHeaderBytes && side.size >= sizeof side && side.width == bitmap.biWidth &&
           side.frameRows == AbsoluteHeight(bitmap) && side.version <= kPRAXSideHeaderVersion;
}

}  // namespace

const OutputSubtype* FindOutputSubtype(const GUID& subtype) {
    const auto* found = std::ranges::find_if(OutputSubtypeTable, [&](auto& entry) { return entry.subtype == subtype; });
    return found != OutputSubtypeTable.end() ? found : nullptr;
}

const OutputSubtype* FindOutputSubtype(uint32_t bitsPerPixel) {
    const auto* found = std::ranges::find(OutputSubtypeTable, bitsPerPixel, &OutputSubtype::bitsPerPixel);
    return found != OutputSubtypeTable.end() ? found : nullptr;
}

HRESULT GetFrameLayout(IMFMediaType& type, uint32_t bitsPerPixel, FrameLayout& layout) {
    const UINT64 size = MFGetAttributeUINT64(&type, MF_MT_FRAME_SIZE, 0);
    const uint32_t width = HI32(size);
    const uint32_t height = LO32(size);
    if (width == 0 || height == 0 || !FindOutputSubtype(bitsPerPixel)) return MF_E_INVALIDMEDIATYPE;
    const int64_t rowBytes = BitmapStride(width, bitsPerPixel);
    if (rowBytes > std::numeric_limits<uint32_t>::max() / height) return MF_E_INVALIDMEDIATYPE;
    layout = {width, height, bitsPerPixel, static_cast<uint32_t>(rowBytes * height)};
    return S_OK;
}

bool OutputRequest::IsMetBy(const FrameLayout& layout) const {
    if (bitsPerPixel != layout.bitsPerPixel) return false;
    if (frameSize && frameSize != PackSize(layout.width, layout.height)) return false;
    return !stride || *stride == -BitmapStride(layout.width, layout.bitsPerPixel);
}

bool OutputRequest::CanBeMet() const {
    if (!stride) return true;
    return *stride < 0 && (!frameSize || *stride == -BitmapStride(HI32(*frameSize), bitsPerPixel));
}

HRESULT GetOutputRequest(IMFMediaType& type, OutputRequest& request) {
    GUID subtype;
    RETURN_IF_FAILED(GetVideoSubtype(type, subtype));
    const OutputSubtype* output = FindOutputSubtype(subtype);
    if (!output) return MF_E_INVALIDMEDIATYPE;
    request = {output->bitsPerPixel, std::nullopt, std::nullopt};
    if (UINT64 size = 0; SUCCEEDED(type.GetUINT64(MF_MT_FRAME_SIZE, &size))) request.frameSize = size;
    UINT32 stride = 0;
    const HRESULT strideResult = type.GetUINT32(MF_MT_DEFAULT_STRIDE, &stride);
    if (SUCCEEDED(strideResult)) request.stride = static_cast<int32_t>(stride);
    // A stride that cannot be read cannot be met either.
    return SUCCEEDED(strideResult) || strideResult == MF_E_ATTRIBUTENOTFOUND ? S_OK : MF_E_INVALIDMEDIATYPE;
}

FormatKind GetFormatKind(const AM_MEDIA_TYPE& type) {
    const BITMAPINFOHEADER* bitmap = LocateBitmapHeader(type);
    if (!bitmap) return FormatKind::Detect;
    if (std::ranges::count(kJpegCompressions, bitmap->biCompression) != 0) return FormatKind::Jpeg;
    const PRAXSideHeader* side = GetSideHeader(type);
    if (bitmap->biCompression == kPRAXCompression && side && SideHeaderAgrees(*side, *bitmap)) return FormatKind::PRAX;
    return FormatKind::Detect;
}

const PRAXSideHeader* GetSideHeader(const AM_MEDIA_TYPE& type) {
    const BITMAPINFOHEADER* bitmap = LocateBitmapHeader(type);
    if (!bitmap) return nullptr;
    const std::span<const BYTE> rest = FormatBytes(type).subspan(reinterpret_cast<const BYTE*>(bitmap) - type.pbFormat);
    return rest.size() >= kPRAXBitmapHeaderBytes ? reinterpret_cast<const PRAXSideHeader*>(bitmap + 1) : nullptr;
}

HRESULT GetVideoSubtype(IMFMediaType& type, GUID& subtype) {
    GUID majorType;
    RETURN_IF_FAILED(type.GetGUID(MF_MT_MAJOR_TYPE, &majorType));
    if (majorType != MFMediaType_Video) return MF_E_INVALIDMEDIATYPE;
    return type.GetGUID(MF_MT_SUBTYPE, &subtype);
}

HRESULT GetMediaTypeBitCount(IMFMediaType* type, uint32_t& bitCount) {
    if (!type) return E_POINTER;
    CMediaTypeHolder converted;
    RETURN_IF_FAILED(InitAMMediaType(*type, converted));
    const BITMAPINFOHEADER* bitmap = LocateBitmapHeader(converted);
    if (!bitmap) return MF_E_INVALIDMEDIATYPE;
    bitCount = bitmap->biBitCount;
    return S_OK;
}

HRESULT CloneMediaType(IMFMediaType* source, IMFMediaType** clone) {
    if (!source || !clone) return E_POINTER;
    ComPtr<IMFMediaType> type;
    RETURN_IF_FAILED(MFCreateMediaType(type.Put()));
    RETURN_IF_FAILED(source->CopyAllItems(type.Get()));
    *clone = type.Detach();
    return S_OK;
}

HRESULT CopyItemsOver(IMFAttributes& source, IMFAttributes& target) {
    UINT32 count = 0;
    RETURN_IF_FAILED(source.GetCount(&count));
    for (UINT32 index = 0; index < count; ++index) {
        GUID key;
        PROPVARIANT value{};
        RETURN_IF_FAILED(source.GetItemByIndex(index, &key, &value));
        const HRESULT result = target.SetItem(key, value);
        PropVariantClear(&value);
        RETURN_IF_FAILED(result);
    }
    return S_OK;
}

}  // namespace vexa
