/*
 * Draws synthetic pictures from a seed, rearranges their rows and measures how far two pictures
 * differ. Patterns are computed per sample in 16 bits and shifted down to the wanted precision.
 * The row functions start from a picture of height 0 or a copy and grow it through AppendRow,
 * which keeps height and samples in step. The comparisons check the shapes first and then walk
 * both sample arrays in parallel.
 */
#include "tests/common/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace vexa::test {
namespace {

// The patterns are drawn in 16 bits and then cut to the picture's precision.
constexpr int kWhite = 0xFFFF;
constexpr int kMidGray = 0x8000;

// Falls from 20000 at the start of a period to nearly 0 in its middle and rises again. With period
// 61, position 0 gives 20000, position 30 gives 327 and position 61 gives 20000. Positions must
// not be negative.
int Triangle(int position, int period) {
    return std::abs(position % period * 2 - period) * 20000 / period;
}

// The sum stays between 7100 and 57900, so it fits 16 bits without clamping. The second period, 83
// - 12 * channel, is positive only up to channel 6.
int PhotoSample(int x, int y, int channel, int shift, Random& random) {
    const int shade = Triangle(x + shift + 11 * channel, 61 + 14 * channel) + Triangle(y + x / 4, 83 - 12 * channel);
    const int tile = ((x + shift) / 13 + y / 11) % 3 == 0 ? 9000 : 0;
    return 8000 + shade + tile + random.Between(-900, 900);
}

// Stripe width is 1, 2 or 4 pixels, changing every 8 rows. In even 16-pixel columns the second
// term is even and leaves vertical stripes; in odd ones it flips with y and makes checks.
int EdgeSample(int x, int y) {
    const int period = 1 << (y / 8 % 3);
    return (x / period + x / 16 * y) % 2 == 0 ? kWhite : 0;
}

void RequireSameShape(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height || a.channels != b.channels) {
        throw std::invalid_argument("The pictures differ in size or channels.");
    }
}

// The source must be another picture with the same width and channels, since inserting a vector's
// own elements into it is not allowed.
void AppendRow(Picture& target, const Picture& source, int y) {
    const uint16_t* samples = source.samples.data();
    target.samples.insert(target.samples.end(), samples + source.Index(0, y, 0), samples + source.Index(0, y + 1, 0));
    ++target.height;
}

}  // namespace

Picture BlankPicture(int width, int height, int channels, int precision) {
    return {width, height, channels, precision, std::vector<uint16_t>(static_cast<size_t>(width) * height * channels)};
}

Picture MakePicture(int width, int height, int channels, Pattern pattern, int precision, uint32_t seed) {
    Random random(seed);
    const int shift = random.Between(0, 999);
    const auto sample = [&](int x, int y, int channel) {
        if (pattern == Pattern::Noise) return random.Between(0, kWhite);
        if (pattern == Pattern::Edges) return EdgeSample(x, y);
        if (pattern == Pattern::Flat || (pattern == Pattern::FlatBottom && y >= height / 2)) return kMidGray;
        return PhotoSample(x, y, channel, shift, random);
    };
    Picture picture = BlankPicture(width, height, channels, precision);
    // Photo and Noise draw a random number per sample, so changing this loop order would change
    // the picture for a given seed.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) picture.At(x, y, c) = sample(x, y, c) >> (16 - precision);
        }
    }
    return picture;
}

Picture SelectRows(const Picture& picture, int first, int step, int count) {
    Picture rows = BlankPicture(picture.width, 0, picture.channels, picture.precision);
    // A height of 5 with first 1 and step 2 gives rows 1 and 3. A negative first gives no rows.
    for (int y = first; y >= 0 && y < picture.height && rows.height < count; y += step) AppendRow(rows, picture, y);
    return rows;
}

Picture Weave(const Picture& even, const Picture& odd) {
    Picture frame = BlankPicture(even.width, 0, even.channels, even.precision);
    for (int y = 0; y < even.height; ++y) {
        AppendRow(frame, even, y);
        // A frame of 5 rows has 3 even and 2 odd ones, so the last even row may have no partner.
        if (y < odd.height) AppendRow(frame, odd, y);
    }
    return frame;
}

Picture Stack(const Picture& top, const Picture& bottom) {
    Picture both = top;
    for (int y = 0; y < bottom.height; ++y) AppendRow(both, bottom, y);
    return both;
}

Picture ToRgb8(const Picture& picture) {
    const int shift = picture.precision - 8;
    const size_t copies = picture.channels == 1 ? 3 : 1;
    Picture rgb = BlankPicture(picture.width, picture.height, 3);
    uint16_t* out = rgb.samples.data();
    for (const int sample : picture.samples) {
        // Rounds to nearest and then clamps: from 12 bits, 4095 becomes (4095 + 8) >> 4 = 256,
        // hence the limit of 255. At 8 bits the rounding term is 0.
        out = std::fill_n(out, copies, std::min((sample + (1 << shift >> 1)) >> shift, 255));
    }
    return rgb;
}

int MaxDifference(const Picture& a, const Picture& b) {
    RequireSameShape(a, b);
    int largest = 0;
    for (size_t i = 0; i < a.samples.size(); ++i) largest = std::max(largest, std::abs(a.samples[i] - b.samples[i]));
    return largest;
}

double Psnr(const Picture& a, const Picture& b) {
    RequireSameShape(a, b);
    int64_t squares = 0;
    for (size_t i = 0; i < a.samples.size(); ++i) {
        // The 64-bit type matters, because the square of a 16-bit difference can exceed an int.
        const int64_t difference = a.samples[i] - b.samples[i];
        squares += difference * difference;
    }
    // Also catches pictures without samples, before the division by their count.
    if (squares == 0) return std::numeric_limits<double>::infinity();
    const double meanSquare = static_cast<double>(squares) / static_cast<double>(a.samples.size());
    return 20 * std::log10(a.MaxValue()) - 10 * std::log10(meanSquare);
}

}  // namespace vexa::test
