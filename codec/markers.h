// The marker codes of T.81 Table B.1.

#pragma once

#include <cstdint>

namespace vexa {

inline constexpr uint8_t kMarkerPrefix = 0xFF;
inline constexpr int kMarkerSize = 2;
inline constexpr int kSegmentLengthSize = 2;
inline constexpr int kRestartMarkerCount = 8;

enum class Marker : uint8_t {
    Stuffing = 0x00,
    SOF0 = 0xC0,
    SOF1 = 0xC1,
    SOF2 = 0xC2,
    SOF3 = 0xC3,
    DHT = 0xC4,
    SOF15 = 0xCF,
    RST0 = 0xD0,
    RST7 = 0xD7,
    SOI = 0xD8,
    EOI = 0xD9,
    SOS = 0xDA,
    DQT = 0xDB,
    DNL = 0xDC,
    DRI = 0xDD,
    EXP = 0xDF,
    APP0 = 0xE0,
    APP1 = 0xE1,
    APP6 = 0xE6,
    APP14 = 0xEE,
    APP15 = 0xEF,
    JPG0 = 0xF0,
    SOF55 = 0xF7,  // JPEG-LS, as is LSE.
    LSE = 0xF8,
    JPG13 = 0xFD,
    COM = 0xFE,
    Fill = 0xFF,
};

constexpr bool IsBetween(Marker marker, Marker first, Marker last) {
    return marker >= first && marker <= last;
}

// Of the four processes that use Huffman codes and no hierarchy.
constexpr bool IsFrameHeader(Marker marker) {
    return IsBetween(marker, Marker::SOF0, Marker::SOF3);
}

constexpr bool IsApplicationSegment(Marker marker) {
    return IsBetween(marker, Marker::APP0, Marker::APP15);
}

constexpr bool IsRestartMarker(Marker marker) {
    return IsBetween(marker, Marker::RST0, Marker::RST7);
}

// RSTn, SOI and EOI have no length field.
constexpr bool IsStandaloneMarker(Marker marker) {
    return IsBetween(marker, Marker::RST0, Marker::EOI);
}

constexpr int RestartNumber(Marker marker) {
    return static_cast<int>(marker) - static_cast<int>(Marker::RST0);
}

constexpr Marker RestartMarker(int number) {
    return static_cast<Marker>(static_cast<int>(Marker::RST0) + number);
}

}  // namespace vexa
