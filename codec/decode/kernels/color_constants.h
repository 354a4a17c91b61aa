// The numbers behind the two YCbCr arithmetics. Both add chroma terms to the luminance in units of 1/64 level.

#pragma once

namespace vexa {

inline constexpr int kLevelShift = 6;
inline constexpr int kLevelRounding = 1 << (kLevelShift - 1);
inline constexpr int kSampleToLevelShift = 2;
inline constexpr int kMidLevel = 128 << kLevelShift;

// The table arithmetic first cuts chroma to quarter levels, -512 to 511.
inline constexpr int kChromaIndexShift = 6;

// A term is the quarter levels times 16 times the JFIF coefficient, rounded towards zero; but negative terms within
// `flooredSteps` quarter levels of neutral are rounded down.
struct ChromaFactor {
    int millionths;
    int flooredSteps;
};

inline constexpr int kMillion = 1'000'000;
inline constexpr ChromaFactor kCbToBlue{16 * 1'772'000, 1};
inline constexpr ChromaFactor kCbToGreen{16 * -344'136, 2};
inline constexpr ChromaFactor kCrToGreen{16 * -714'136, 1};
inline constexpr ChromaFactor kCrToRed{16 * 1'402'000, 1};

// In the MMX arithmetic a term is the high half of the whole chroma sample times one of these. Green's are subtracted.
inline constexpr int kMmxCbToBlue = 29028;
inline constexpr int kMmxCbToGreen = 5638;
inline constexpr int kMmxCrToGreen = 11700;
inline constexpr int kMmxCrToRed = 22890;

}  // namespace vexa
