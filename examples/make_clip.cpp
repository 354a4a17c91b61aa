// make_clip FOLDER
// Draws a short clip, a red sun that crosses a blue sky above green hills, and writes it with CompressFrame as
// FOLDER/frame-01.jpg and so on. Swapped channels or rows upside down would show at a glance.

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "codec/codec.h"

namespace vexa {
namespace {

// Computes every pixel of a short animation from a formula and saves each frame as a JPEG file.
// WriteClip spreads the frames evenly over the time from 0 to 1, DrawFrame asks SceneAt for the
// pixels from the bottom row up, and WriteFrame compresses and stores them. Frames share no state.
// The first failure throws and ends the clip, and files already written stay.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFrameCount = 12;
constexpr int kQuality = 15;

// The order of the members is the byte order of a 24-bit bitmap, because WriteFrame passes the
// pixels on as raw bytes.
struct Pixel {
    uint8_t blue, green, red;
};
// Bitmap rows are padded to a multiple of four bytes. Here a row has 640 * 3 = 1920, so the pixels
// can lie back to back.
static_assert(kWidth * sizeof(Pixel) % 4 == 0, "rows need no padding");

// Fractions are cut off. Values must lie within 0 to 255, as a double outside the range of uint8_t
// has no defined conversion.
Pixel Rgb(double red, double green, double blue) {
    return {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red)};
}

// Both coordinates are in frame heights, from the bottom left. The time runs from 0 to 1.
Pixel SceneAt(double x, double y, double time) {
    // The near hills peak at 0.24 and the far ones never dip below 0.27, so both stay visible.
    const double nearHills = 0.18 + 0.06 * std::sin(4 * x + 3 * time);
    const double farHills = 0.32 + 0.05 * std::sin(7 * x + time + 2);
    const double fromSun = std::hypot(x - 0.2 - 1.4 * time, y - 0.4 - 0.4 * std::sin(std::numbers::pi * time));
    // The tests run from front to back: the first match hides whatever lies behind it.
    if (y < nearHills) return Rgb(30, 90 + 300 * y, 40);
    if (y < farHills) return Rgb(70, 130 + 150 * y, 100);
    if (fromSun < 0.1) return Rgb(240, 120 - 700 * fromSun, 40);
    return Rgb(240 - 190 * y, 240 - 120 * y, 250);
}

std::vector<Pixel> DrawFrame(double time) {
    std::vector<Pixel> pixels;
    pixels.reserve(size_t{kWidth} * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        // Both coordinates are divided by the height, which keeps the sun round.
        for (int x = 0; x < kWidth; ++x) pixels.push_back(SceneAt(x / double{kHeight}, y / double{kHeight}, time));
    }
    return pixels;
}

void WriteFrame(const std::vector<Pixel>& pixels, const std::filesystem::path& path) {
    const BitmapInfoHeader header = {sizeof header, kWidth, kHeight, 1, 24, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> jpeg(pixels.size() * sizeof(Pixel));
    // Goes in as the capacity, 691,200 bytes, and comes back as the length of the stream.
    auto size = static_cast<uint32_t>(jpeg.size());
    const int result = CompressFrame(reinterpret_cast<const uint8_t*>(pixels.data()), &header, jpeg.data(), &size,
                                     kQuality, kCompressMotion, kFormatJpeg422, nullptr, 0);
    if (result != kFrameSuccess) throw std::runtime_error("CompressFrame failed with " + std::to_string(result));

    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(jpeg.data()), size);
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

void WriteClip(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (int index = 0; index < kFrameCount; ++index) {
        std::array<char, 32> name{};
        std::snprintf(name.data(), name.size(), "frame-%02d.jpg", index + 1);
        // The divisor is a double 11, so the first frame is at 0 and the last at exactly 1.
        WriteFrame(DrawFrame(index / (kFrameCount - 1.0)), folder / name.data());
    }
}

}  // namespace
}  // namespace vexa

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: make_clip FOLDER\n", stderr);
        return 2;
    }
    try {
        vexa::WriteClip(argv[1]);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_clip: %s\n", error.what());
        return 1;
    }
}
