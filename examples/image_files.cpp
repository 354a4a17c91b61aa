#include "examples/image_files.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vexa {
namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint32_t kStartOfImage = 0xFFD8;
// From its marker to the end of the width (T.81 B.2.2).
constexpr size_t kFrameHeaderBytes = 9;

// The SOF markers share their range with DHT, JPG and DAC (T.81 table B.1).
bool IsStartOfFrame(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A container would tell the frame size. Loose files have none, so it comes from the frame header.
FrameSize FindFrameSize(std::span<const uint8_t> bytes) {
    const auto word = [&](size_t at) { return uint32_t{bytes[at]} << 8 | bytes[at + 1]; };
    if (bytes.size() < 2 || word(0) != kStartOfImage) throw std::runtime_error("this is not a JPEG file");
    for (size_t at = 2; at + kFrameHeaderBytes <= bytes.size();) {
        const bool atMarker = bytes[at] == kMarkerPrefix && bytes[at + 1] != kMarkerPrefix;
        if (atMarker && IsStartOfFrame(bytes[at + 1])) return {word(at + 7), word(at + 5)};
        at += atMarker ? 2 + word(at + 2) : 1;
    }
    throw std::runtime_error("the file ends before its frame header");
}

}  // namespace

JpegFile ReadJpegFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open this file");
    JpegFile jpeg;
    jpeg.bytes.assign(std::istreambuf_iterator<char>(file), {});
    jpeg.size = FindFrameSize(jpeg.bytes);
    return jpeg;
}

void WriteBmpFile(const std::filesystem::path& path, FrameSize size, std::span<const uint8_t> rows) {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = static_cast<LONG>(size.width);
    info.biHeight = static_cast<LONG>(size.height);
    info.biPlanes = 1;
    info.biBitCount = 24;
    BITMAPFILEHEADER header{};
    header.bfType = MAKEWORD('B', 'M');
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + rows.size();

    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    file.write(reinterpret_cast<const char*>(&info), sizeof info);
    file.write(reinterpret_cast<const char*>(rows.data()), static_cast<std::streamsize>(rows.size()));
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace vexa
