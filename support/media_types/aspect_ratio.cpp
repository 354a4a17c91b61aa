/*
 * Fits sizes to picture or pixel shapes, reduces ratios and turns MPEG aspect codes into display
 * shapes. Products are formed in 64 bits, and the functions that change a size write a side back
 * only if it fits in a LONG. MpegAspectToDisplay looks its code up through MpegAspectRatio, then
 * scales the size or returns the bare ratio.
 */
#include "support/media_types/aspect_ratio.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace vexa {
namespace {

constexpr int kFirstMpeg2Code = 2;
constexpr std::array<SIZE, 3> kMpeg2PictureAspects = {{{4, 3}, {16, 9}, {221, 100}}};

// The height of a pixel that is 10000 wide. Code 1 stands for square pixels.
constexpr int kFirstMpeg1Code = 2;
constexpr LONG kMpeg1PixelWidth = 10000;
constexpr std::array<LONG, 13> kMpeg1PixelHeights = {6735, 7031,  7615,  8055,  8437,  8935, 9375,
                                                     9815, 10255, 10695, 11250, 11575, 12015};

bool IsPositive(SIZE ratio) {
    return ratio.cx > 0 && ratio.cy > 0;
}

// Rounds as MulDiv does, but without its -1 for a result that does not fit.
int64_t Scale(int64_t value, LONG numerator, LONG denominator) {
    // Half the denominator, with the sign of the value, makes the truncating division round halves
    // away from zero: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3.
    const int64_t half = value < 0 ? -(denominator / 2) : denominator / 2;
    return (value * numerator + half) / denominator;
}

void AssignIfFits(LONG& side, int64_t value) {
    if (std::in_range<LONG>(value)) side = static_cast<LONG>(value);
}

template <typename Integer>
void Reduce(Integer& x, Integer& y) {
    // Keeps gcd(0, 0), which is 0, from becoming the divisor.
    if (std::min(x, y) <= 1) return;
    const Integer divisor = std::gcd(x, y);
    x /= divisor;
    y /= divisor;
}

}  // namespace

void FitToAspect(SIZE& size, SIZE aspect) {
    if (!IsPositive(aspect)) return;
    const int64_t width = Scale(std::abs(int64_t{size.cy}), aspect.cx, aspect.cy);
    // At 16:9, 720x576 needs a width of 1024 and is widened; at 4:3, 1024x576 needs only 768, so
    // its height grows to 768 instead.
    if (width >= size.cx) {
        AssignIfFits(size.cx, width);
    } else {
        const int64_t height = Scale(size.cx, aspect.cy, aspect.cx);
        AssignIfFits(size.cy, size.cy > 0 ? height : -height);
    }
}

void ReduceRatio(SIZE& ratio) {
    Reduce(ratio.cx, ratio.cy);
}

SIZE ScaleToPixelAspect(SIZE size, SIZE pixelAspect) {
    if (!IsPositive(pixelAspect)) return size;
    if (pixelAspect.cx > pixelAspect.cy) {
        AssignIfFits(size.cx, Scale(size.cx, pixelAspect.cx, pixelAspect.cy));
    } else {
        AssignIfFits(size.cy, Scale(size.cy, pixelAspect.cy, pixelAspect.cx));
    }
    return size;
}

SIZE PixelAspectFromPicture(SIZE size, SIZE pictureAspect) {
    if (size.cx == pictureAspect.cx && size.cy == pictureAspect.cy) return {1, 1};
    int64_t x = std::abs(int64_t{size.cy} * pictureAspect.cx);
    int64_t y = std::abs(int64_t{size.cx} * pictureAspect.cy);
    // For 720x576 shown at 4:3, the terms 576 * 4 = 2304 and 720 * 3 = 2160 reduce to 16:15.
    Reduce(x, y);
    // Terms that are still too large lose their lowest bits, which hardly changes the shape.
    while (!std::in_range<LONG>(std::max(x, y))) {
        // Rounding up keeps a term of 1 from turning into 0.
        x = (x + 1) / 2;
        y = (y + 1) / 2;
    }
    return {static_cast<LONG>(x), static_cast<LONG>(y)};
}

MpegAspect MpegAspectRatio(MpegVersion version, int code) {
    if (version == MpegVersion::Mpeg2) {
        // A code below 2 wraps round to a huge index, so the one bounds test refuses it too.
        const size_t index = static_cast<size_t>(code) - kFirstMpeg2Code;
        return index < kMpeg2PictureAspects.size() ? MpegAspect{false, kMpeg2PictureAspects[index]} : MpegAspect{};
    }
    const size_t index = static_cast<size_t>(code) - kFirstMpeg1Code;
    if (index >= kMpeg1PixelHeights.size()) return {};
    return {true, {kMpeg1PixelWidth, kMpeg1PixelHeights[index]}};
}

SIZE MpegAspectToDisplay(SIZE size, MpegVersion version, int code) {
    const MpegAspect aspect = MpegAspectRatio(version, code);
    return aspect.isPixelAspect ? ScaleToPixelAspect(size, aspect.ratio) : aspect.ratio;
}

}  // namespace vexa
