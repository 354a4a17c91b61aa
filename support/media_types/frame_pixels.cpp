/*
 * Paints frames black in place and copies rows between buffers whose strides may differ in size or
 * sign. The subtype picks the fill: a repeated byte pair, luma followed by chroma, or zeros. Plane
 * sizes come from the bitmap header when the frame can hold them, and otherwise from the frame's
 * length, so a fill stays inside the span.
 */
#include "support/media_types/frame_pixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/hresult.h"
#include "support/media_types/bitmap_header.h"
#include "support/media_types/fourcc.h"
#include "support/trace/trace.h"

namespace vexa {
namespace {

constexpr BYTE kBlackLuma = 16;
constexpr BYTE kNeutralChroma = 128;

void FillPairs(std::span<BYTE> frame, BYTE first, BYTE second) {
    for (size_t i = 0; i + 1 < frame.size(); i += 2) {
        frame[i] = first;
        frame[i + 1] = second;
    }
}

struct PlaneSizes {
    uint64_t luma;
    uint64_t chroma;  // Of each of the two planes.
};

// The planes that the bitmap header describes if the frame can hold them, or else the frame shared out as 4:2:0.
PlaneSizes FindPlaneSizes(const AM_MEDIA_TYPE& type, uint64_t length) {
    // A negative width would turn into a huge unsigned number, so it goes to the split by length
    // instead.
    if (const BITMAPINFOHEADER* header = LocateBitmapHeader(type); header && header->biWidth >= 0) {
        const uint64_t width = header->biWidth;
        const uint64_t height = AbsoluteHeight(*header);
        // Odd sides round up for chroma: 5 x 3 gives 15 luma bytes and 3 * 2 = 6 in each chroma
        // plane.
        const PlaneSizes planes{width * height, (width + 1) / 2 * ((height + 1) / 2)};
        if (length >= planes.luma + 2 * planes.chroma) return planes;
        TraceMessage("\nVSync: warning! ActualLength=%d < (ySize=%d) + (uvSize=%d) * 2)", static_cast<int>(length),
                     static_cast<int>(planes.luma), static_cast<int>(planes.chroma));
    }
    // Two thirds are luma: 100 bytes give 66, and the other 34 make two planes of 17.
    const uint64_t luma = 2 * length / 3;
    return {luma, (length - luma) / 2};
}

void FillPlanes(const AM_MEDIA_TYPE& type, std::span<BYTE> frame) {
    const PlaneSizes planes = FindPlaneSizes(type, frame.size());
    const auto chroma = std::fill_n(frame.begin(), planes.luma, kBlackLuma);
    // Both planes take the same value, so neither their order nor the interleaving of NV12
    // matters.
    std::fill_n(chroma, 2 * planes.chroma, kNeutralChroma);
}

}  // namespace

void FillBlack(const AM_MEDIA_TYPE& type, std::span<BYTE> frame) {
    const bool isFourcc = GetFourccGuidKind(type.subtype) == FourccGuidKind::Standard;
    // BI_RGB is 0 and matches no case, so a GUID that merely starts with one of these codes gets
    // zeros.
    switch (isFourcc ? type.subtype.Data1 : BI_RGB) {
        case Fourcc("YUY2"):
        case Fourcc("YVYU"): FillPairs(frame, kBlackLuma, kNeutralChroma); break;
        case Fourcc("UYVY"): FillPairs(frame, kNeutralChroma, kBlackLuma); break;
        case Fourcc("YV12"):
        case Fourcc("I420"):
        case Fourcc("IYUV"):
        case Fourcc("NV12"): FillPlanes(type, frame); break;
        default: std::ranges::fill(frame, 0);
    }
}

HRESULT FillBlack(const AM_MEDIA_TYPE& type, IMediaSample* sample) {
    if (!sample) return E_POINTER;
    BYTE* pixels = nullptr;
    RETURN_IF_FAILED(sample->GetPointer(&pixels));
    const LONG length = sample->GetActualDataLength();
    if (length > 0) FillBlack(type, {pixels, static_cast<size_t>(length)});
    return S_OK;
}

int CopyRows(const BYTE* source, int sourceStride, BYTE* target, int targetStride, int rows, int rowBytes) {
    if (!source || !target) return -1;
    const auto length = static_cast<size_t>(std::abs(int64_t{rowBytes}));
    if (sourceStride == rowBytes && targetStride == rowBytes && rows > 0) {
        // Bottom-up pointers address the highest row. With 3 rows of -8 bytes the block starts 16
        // bytes lower, and 24 bytes are copied from there.
        const ptrdiff_t lowestRow = rowBytes < 0 ? ptrdiff_t{rows - 1} * rowBytes : 0;
        std::memcpy(target + lowestRow, source + lowestRow, length * rows);
        return 0;
    }
    for (ptrdiff_t row = 0; row < rows; ++row) {
        std::memcpy(target + row * targetStride, source + row * sourceStride, length);
    }
    return 0;
}

void CopyRowsFlipped(BYTE* target, const BYTE* source, int rowBytes, int rows) {
    // Starts at the last source row and walks back: 3 rows of 8 bytes are read at offsets 16, 8
    // and 0.
    if (rows > 0) CopyRows(source + ptrdiff_t{rows - 1} * rowBytes, -rowBytes, target, rowBytes, rows, rowBytes);
}

}  // namespace vexa
