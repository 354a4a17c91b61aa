// Reading JPEG files and writing BMP files, which is all that the example needs beside Media Foundation.
// Both functions throw std::runtime_error with a message for the user.

#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace vexa {

struct FrameSize {
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator==(const FrameSize&) const = default;
};

struct JpegFile {
    std::vector<uint8_t> bytes;
    FrameSize size;
};

JpegFile ReadJpegFile(const std::filesystem::path& path);

// The rows are RGB24 as the decoder delivers them, which is also how a BMP file stores them.
void WriteBmpFile(const std::filesystem::path& path, FrameSize size, std::span<const uint8_t> rows);

}  // namespace vexa
