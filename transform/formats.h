// The video formats that the transform takes and gives, and what it reads from their media types.

#pragma once

#include <windows.h>

#include <strmif.h>

#include <array>
#include <cstdint>
#include <optional>

#include "codec/codec.h"
#include "platform/media_foundation.h"
#include "support/media_types/fourcc.h"

namespace vexa {

inline constexpr std::array InputSubtypeTable = {
    FourccGuid(Fourcc("VEXA")),       FourccGuid(Fourcc("dmb1")), FourccGuid(Fourcc("JPEG")),
    FourccGuid(Fourcc("jpeg")),       FourccGuid(Fourcc("Vjpg")), FourccGuid(Fourcc("mjpa")),
    IsoMediaTypeGuid(Fourcc("mjpa")), FourccGuid(Fourcc("mjpb")), IsoMediaTypeGuid(Fourcc("mjpb")),
    FourccGuid(Fourcc("mjpg")),       FourccGuid(Fourcc("AVRn")),
};

struct OutputSubtype {
    const GUID& subtype;
    uint32_t bitsPerPixel;
};

inline constexpr std::array OutputSubtypeTable = {
    OutputSubtype{MFVideoFormat_RGB32, 32},
    OutputSubtype{MFVideoFormat_RGB24, 24},
};

// Both return null for a format that the transform does not deliver.
const OutputSubtype* FindOutputSubtype(const GUID& subtype);
const OutputSubtype* FindOutputSubtype(uint32_t bitsPerPixel);

// The decoded frame: bottom-up rows, each padded to a multiple of four bytes. All zero while there is no input type.
struct FrameLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t frameBytes = 0;
};

// MF_E_INVALIDMEDIATYPE unless the type has a frame size that is not empty and whose bytes, at a depth that the
// transform delivers, can be counted in 32 bits.
HRESULT GetFrameLayout(IMFMediaType& type, uint32_t bitsPerPixel, FrameLayout& layout);

// What an output type asks of the decoded frame. A partial type leaves the size and the stride open.
struct OutputRequest {
    uint32_t bitsPerPixel = 0;
    std::optional<UINT64> frameSize;
    // From one row to the next in memory, negative for bottom-up rows: the frame is always written bottom-up, without
    // padding beyond the bitmap's four-byte alignment.
    std::optional<int32_t> stride;

    bool IsMetBy(const FrameLayout& layout) const;
    // Whether some input type could meet it, for a type set before the input type.
    bool CanBeMet() const;
};

HRESULT GetOutputRequest(IMFMediaType& type, OutputRequest& request);

// How the codec is to read the stream; the values are its format codes.
enum class FormatKind { Detect = kFormatDetect, PRAX = kFormatPRAXSide, Jpeg = kFormatMotionJpeg };

// What the type's bitmap header says; Detect for an unknown compression or a header that does not add up.
FormatKind GetFormatKind(const AM_MEDIA_TYPE& type);

// The bytes behind the bitmap header, or null when the format block does not hold a whole side header there.
const PRAXSideHeader* GetSideHeader(const AM_MEDIA_TYPE& type);

// The subtype of a video type; MF_E_INVALIDMEDIATYPE for another major type.
HRESULT GetVideoSubtype(IMFMediaType& type, GUID& subtype);

HRESULT GetMediaTypeBitCount(IMFMediaType* type, uint32_t& bitCount);
HRESULT CloneMediaType(IMFMediaType* source, IMFMediaType** clone);
// Sets every item of the source on the target, over what the target has under the same key.
HRESULT CopyItemsOver(IMFAttributes& source, IMFAttributes& target);

}  // namespace vexa
