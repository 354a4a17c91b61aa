// Pictures for tests, benchmarks and fuzzers: making them, taking them apart and comparing them.

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexa::test {

using Bytes = std::vector<uint8_t>;

// Gives the same numbers on every platform, which the standard distributions do not.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed) {}

    uint32_t Next() {
        state_ = state_ * 6364136223846793005U + 1442695040888963407U;
        return static_cast<uint32_t>(state_ >> 33);
    }

    // Both ends are included.
    int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<uint32_t>(high - low + 1)); }

private:
    uint64_t state_;
};

// Interleaved samples, top row first. Three channels are red, green and blue.
struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;
    int precision = 8;
    std::vector<uint16_t> samples{};

    uint16_t& At(int x, int y, int channel = 0) { return samples[Index(x, y, channel)]; }
    uint16_t At(int x, int y, int channel = 0) const { return samples[Index(x, y, channel)]; }
    size_t Index(int x, int y, int channel) const { return (static_cast<size_t>(y) * width + x) * channels + channel; }
    int MaxValue() const { return (1 << precision) - 1; }

    bool operator==(const Picture&) const = default;
};

enum class Pattern {
    Photo,       // Gradients, a few edges and a little grain; no two channels, rows or columns are alike.
    Noise,       // The whole range at random: the longest codes and many stuffed bytes.
    Flat,        // Mid-grey, for which a block takes only a few bits.
    FlatBottom,  // A photo whose lower half is flat.
    Edges,       // Stripes and checks of black and white.
};

Picture BlankPicture(int width, int height, int channels, int precision = 8);
Picture MakePicture(int width, int height, int channels, Pattern pattern = Pattern::Photo, int precision = 8,
                    uint32_t seed = 1);

// Rows first, first + step, ... of a picture, `count` of them or as many as there are.
Picture SelectRows(const Picture& picture, int first, int step, int count = INT32_MAX);
inline Picture EvenField(const Picture& frame) {
    return SelectRows(frame, 0, 2);
}
inline Picture OddField(const Picture& frame) {
    return SelectRows(frame, 1, 2);
}
Picture Weave(const Picture& even, const Picture& odd);
Picture Stack(const Picture& top, const Picture& bottom);

// Eight-bit red, green and blue from a picture of one or three channels and at least eight bits.
Picture ToRgb8(const Picture& picture);

// Both throw std::invalid_argument unless the pictures agree in size and channels. Equal pictures have infinite PSNR.
int MaxDifference(const Picture& a, const Picture& b);
double Psnr(const Picture& a, const Picture& b);

}  // namespace vexa::test
