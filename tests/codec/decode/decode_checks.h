// What the black-box tests of DecompressFrame check after every call.

#pragma once

#include <doctest/doctest.h>

#include <algorithm>
#include <span>

#include "tests/common/decode.h"
#include "tests/common/jpeg_writer.h"

template <>
struct doctest::StringMaker<vexa::test::Sampling> {
    static String convert(const vexa::test::Sampling& sampling) {
        String text;
        for (const auto [h, v] : sampling) text += toString(h) + "x" + toString(v) + " ";
        return text;
    }
};

namespace vexa::test {

// How far the decoder's fast arithmetic may be from an accurate decoder's, in levels of eight and of twelve bits.
inline constexpr int kTolerance = 4;

inline constexpr SimdLevel kSimdLevels[] = {SimdLevel::Plain, SimdLevel::Mmx, SimdLevel::Sse};

// A frame for a Picture, a DctImage or a CorpusFile. It is decoded without workers, which are costly under Wine.
template <typename Sized>
DecodeOptions FrameFor(const Sized& sized, int bitsPerPixel = 24, Processor processor = ProcessorWith(SimdLevel::Sse)) {
    return {.width = sized.width, .height = sized.height, .bitsPerPixel = bitsPerPixel, .processor = processor};
}

inline Result ResultOf(std::span<const uint8_t> stream, const DecodeOptions& options) {
    return Decode(stream, options).result;
}

inline FrameBuffer DecodeFrame(std::span<const uint8_t> stream, const DecodeOptions& options) {
    Decoded decoded = Decode(stream, options);
    CHECK(decoded.result == Result::Ok);
    return std::move(decoded.frame);
}

// For frames in which nothing but the pixels may be written.
inline Picture DecodePicture(std::span<const uint8_t> stream, const DecodeOptions& options) {
    const FrameBuffer frame = DecodeFrame(stream, options);
    CHECK(frame.PaddingIsIntact());
    return frame.ToPicture();
}

// The picture of these coefficients in a plain sequential stream, which every other coding of them must give exactly.
inline Picture PlainPicture(const DctImage& image, int bitsPerPixel = 24) {
    return DecodePicture(WriteJpeg(image), FrameFor(image, bitsPerPixel));
}

inline Picture TopRows(const Picture& picture, int count) {
    return SelectRows(picture, 0, 1, count);
}

// The position of the first byte behind the header of a scan.
inline size_t ScanDataOffset(Segments segments, int scan = 0) {
    const auto header = Find(segments, code::kSos, scan);
    return Join({segments.begin(), header + 1}).size() - header->data.size();
}

// The way from Adobe's inverted inks to red, green and blue.
inline Picture InksToRgb(const Picture& inverted) {
    Picture rgb = BlankPicture(inverted.width, inverted.height, 3);
    for (size_t i = 0; i < rgb.samples.size(); ++i) {
        const uint16_t* inks = &inverted.samples[i / 3 * 4];
        rgb.samples[i] = std::max(inks[i % 3] + inks[3] - 255, 0);
    }
    return rgb;
}

}  // namespace vexa::test
