// What the readers and the writers of application segments and comments agree on. Offsets count from the start
// of the payload.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexa {

inline constexpr std::string_view kJFIFName{"JFIF\0", 5};
inline constexpr std::string_view kJFXXName{"JFXX\0", 5};
inline constexpr std::string_view kAVI1Name = "AVI1";

// The kind of thumbnail in a JFXX segment.
inline constexpr uint8_t kJFXXJpeg = 0x10;
inline constexpr uint8_t kJFXXPalette = 0x11;
inline constexpr uint8_t kJFXXRGB = 0x13;

// The name is followed by the polarity, a reserved byte, and the image's size with its padding and without.
inline constexpr size_t kAVI1PolarityOffset = 4;
inline constexpr size_t kAVI1PaddedSizeOffset = 6;
inline constexpr size_t kAVI1SizeOffset = 10;
inline constexpr size_t kAVI1PayloadSize = 14;

inline constexpr uint8_t kAVI1WholeFrame = 0;
inline constexpr uint8_t kAVI1EvenField = 1;
inline constexpr uint8_t kAVI1OddField = 2;

// The colour transform in an Adobe segment.
inline constexpr uint8_t kAdobeNoTransform = 0;
inline constexpr uint8_t kAdobeYCC = 1;
inline constexpr uint8_t kAdobeYcck = 2;

// The comment by which the decoder knows the streams of its maker, its terminating zero included.
inline constexpr std::string_view kMakerSignatureText{"VEXA Technologies Inc. V1.00\0", 29};

}  // namespace vexa
