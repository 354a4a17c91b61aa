// The three ways in which the codec is attacked. An input is a target's settings, byte for byte, and then the data; any
// value of any setting is allowed. A target returns what the codec answered, and throws if it broke a promise.

#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "codec/band_plan.h"
#include "codec/codec.h"
#include "codec/decode/scan.h"

namespace vexa::fuzz {

using Input = std::span<const uint8_t>;

// Every target runs on this processor and on a portable one without workers, and compares the two.
struct ProcessorChoice {
    uint8_t simdLevel = 2;
    uint8_t instructions = 2;
    uint8_t workers = 0;
    uint8_t unused = 0;
};

struct StreamChoice {
    int16_t format = kFormatDetect;
    uint16_t hasSideHeader = 0;
    PRAXSideHeader sideHeader{};
};

// DecompressFrame.
struct FrameSettings {
    ProcessorChoice processor{};
    StreamChoice stream{};
    uint16_t width = 0;
    int16_t height = 0;
    uint8_t bitsPerPixel = 24;
    std::array<uint8_t, 3> unused{};
};
Result FuzzFrame(Input input);

// What a container knows about the image that it holds.
struct ContainerChoice {
    struct Extent {
        int16_t offset = 0;
        int16_t length = 0;
    };

    uint16_t width = 0;
    uint16_t height = 0;
    Extent tables{};
    uint8_t predefinedQuantIndex = 0;
    uint8_t segmentCount = 0;
    uint16_t memoryLimit = 0;
    std::array<Extent, 5> segments{};
    uint16_t restartInterval = 0;
    int16_t searchWindow = 4000;
};

// BeginDecode and DecodeRows, with all that DecompressFrame leaves switched off.
struct ImageSettings {
    ProcessorChoice processor{};
    StreamChoice stream{};
    uint32_t streamFlags = 0;
    uint32_t optionFlags = 0;
    BandRequest bands{};
    BandRect cropWindow{0, 0, kNoLimit, kNoLimit};
    ContainerChoice container{};
    uint8_t outputFormat = 0;
    uint8_t cmykOutput = 0;
    uint8_t fourChannelPixels = 0;
    uint8_t hasComponentOrder = 0;
    std::array<int8_t, 3> componentOrder{};
    int8_t displayMode = kDisplayWhenComplete;
    uint8_t chunkSize = 0;  // Zero for the memory source.
    uint8_t failingRead = 0;
    uint8_t hasMarkerCallback = 0;
    uint8_t refusedMarker = 0;
};
Result FuzzImage(Input input);

// CompressFrame, and DecompressFrame on what it wrote. The data are repeated until they fill the bitmap.
struct EncoderSettings {
    ProcessorChoice processor{};
    int16_t format = kFormatJpeg422;
    int16_t quality = 10;
    uint32_t flags = 0;
    uint16_t width = 0;
    int16_t height = 0;
    uint32_t compression = 0;
    int32_t pixelsPerMeter = 0;
    uint8_t bitsPerPixel = 24;
    int8_t topRowCount = 0;
    uint16_t capacity = 0;  // Zero for more than enough.
};
Result FuzzEncoder(Input input);

}  // namespace vexa::fuzz
