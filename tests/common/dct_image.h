// A picture as quantised DCT coefficients, and the textbook way there and back (T.81 Annex A) in floating point. It
// shares nothing with the codec, and so can judge it.

#pragma once

#include <array>
#include <vector>

#include "tests/common/picture.h"

namespace vexa::test {

// Both are in zigzag order.
using Coefficients = std::array<int16_t, 64>;
using Quantizers = std::array<uint16_t, 64>;

// Where each zigzag index lies in a block's rows.
const std::array<int, 64>& ZigzagPositions();

struct ComponentFactors {
    int h = 1;
    int v = 1;

    bool operator==(const ComponentFactors&) const = default;
};
using Sampling = std::vector<ComponentFactors>;

inline const Sampling kGray = {{1, 1}};
inline const Sampling k444 = {{1, 1}, {1, 1}, {1, 1}};
inline const Sampling k422 = {{2, 1}, {1, 1}, {1, 1}};
inline const Sampling k420 = {{2, 2}, {1, 1}, {1, 1}};

struct DctComponent {
    int id = 0;
    ComponentFactors factors{};
    int quantTable = 0;
    int blocksAcross = 0;  // The blocks fill whole MCUs.
    std::vector<Coefficients> blocks{};

    Coefficients& Block(int x, int y) { return blocks[y * blocksAcross + x]; }
    const Coefficients& Block(int x, int y) const { return blocks[y * blocksAcross + x]; }
};

struct DctImage {
    int width = 0;
    int height = 0;
    int precision = 8;
    std::vector<Quantizers> quantTables{};
    std::vector<DctComponent> components{};

    ComponentFactors MaxFactors() const;
    int McusAcross() const;
    int McusDown() const;
};

// The luminance and chrominance tables of T.81 Annex K times scale / 50, as PRAX derives them from its quality.
std::vector<Quantizers> ScaledQuantTables(int scale);
Quantizers UniformQuantizers(int step);

// All coefficients are zero. Components 1 and 2 use the second table, if there is one.
DctImage BlankDctImage(int width, int height, const Sampling& sampling,
                       const std::vector<Quantizers>& quantTables = ScaledQuantTables(10), int precision = 8);

// Each channel becomes a component as it is.
DctImage QuantizeComponents(const Picture& components, const Sampling& sampling,
                            const std::vector<Quantizers>& quantTables = ScaledQuantTables(10));
// The first three channels of a colour picture become Y, Cb and Cr.
DctImage Quantize(const Picture& picture, const Sampling& sampling,
                  const std::vector<Quantizers>& quantTables = ScaledQuantTables(10));

// The inverses of the two above. Subsampled components are replicated.
Picture ReconstructComponents(const DctImage& image);
Picture Reconstruct(const DctImage& image);

// Converts the first three channels as JFIF does, and leaves grey as it is.
Picture YccToRgb(const Picture& picture);

}  // namespace vexa::test
