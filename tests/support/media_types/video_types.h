// Video types for tests, written field by field so that they owe nothing to the code under test.

#pragma once

#include <doctest/doctest.h>

#include <array>
#include <cstring>
#include <vector>

#include "support/media_types/fourcc.h"
#include "support/media_types/video_block.h"

namespace vexa::test {

using Bytes = std::vector<BYTE>;
using Pair = std::array<LONG, 2>;
using Edges = std::array<LONG, 4>;

inline Pair PairOf(SIZE size) {
    return {size.cx, size.cy};
}
inline Edges EdgesOf(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

struct VideoSketch {
    GUID formatType = FORMAT_VideoInfo;
    ULONG blockSize = sizeof(VIDEOINFOHEADER);
    GUID subtype = MEDIASUBTYPE_RGB24;
    SIZE size{320, 240};
    WORD bitCount = 24;
    DWORD compression = BI_RGB;
    DWORD headerSize = sizeof(BITMAPINFOHEADER);
    DWORD colors = 0;
    SIZE aspect{};
};

inline BITMAPINFOHEADER& HeaderOf(const AM_MEDIA_TYPE& type) {
    return StartsWithVideoInfo2(type) ? BlockAs<VIDEOINFOHEADER2>(type).bmiHeader
                                      : BlockAs<VIDEOINFOHEADER>(type).bmiHeader;
}

// The bytes behind the 40 of the bitmap header count up from 1. The block is cut to its size last, so it may be short.
inline CMediaTypeHolder MakeVideoType(const VideoSketch& sketch) {
    CMediaTypeHolder type(MEDIATYPE_Video);
    type.subtype = sketch.subtype;
    type.formattype = sketch.formatType;
    const ULONG room = sketch.blockSize + sizeof(VIDEOINFOHEADER2);
    std::memset(type.ReplaceFormatBlock(room), 0, room);
    BITMAPINFOHEADER& header = HeaderOf(type);
    header = {sketch.headerSize,
              sketch.size.cx,
              sketch.size.cy,
              1,
              sketch.bitCount,
              sketch.compression,
              0,
              0,
              0,
              sketch.colors,
              0};
    if (StartsWithVideoInfo2(type)) {
        StorePictureAspect(BlockAs<VIDEOINFOHEADER2>(type), sketch.aspect.cx, sketch.aspect.cy);
    }
    BYTE value = 0;
    for (auto* byte = reinterpret_cast<BYTE*>(&header + 1); byte < type.pbFormat + room; ++byte) *byte = ++value;
    type.ResizeFormatBlock(sketch.blockSize);
    return type;
}

inline CMediaTypeHolder MakeFourccType(DWORD fourcc, SIZE size, WORD bitCount) {
    return MakeVideoType({.subtype = FourccGuid(fourcc), .size = size, .bitCount = bitCount, .compression = fourcc});
}

inline CMediaTypeHolder MakeVideoInfo2Type(SIZE size, SIZE aspect) {
    return MakeVideoType({.formatType = FORMAT_VideoInfo2, .blockSize = 112, .size = size, .aspect = aspect});
}

// The block from `offset` to its end.
inline Bytes BytesFrom(const AM_MEDIA_TYPE& type, size_t offset = 0) {
    const auto bytes = FormatBytes(type).subspan(offset);
    return {bytes.begin(), bytes.end()};
}

}  // namespace vexa::test
