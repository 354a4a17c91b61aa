// libjpeg-turbo as a second opinion. Only native builds have it, and they define VEXA_HAS_PEER. Every function throws
// std::runtime_error with the library's message when it refuses a stream.

#pragma once

#include <span>

#include "tests/common/dct_image.h"

namespace vexa::test {

struct PeerDecoded {
    Picture picture;  // Grey, RGB, or the four channels of CMYK as Adobe stores them.
    int warnings = 0;
};

// Replicates chroma and does not smooth blocks, as our decoder does.
PeerDecoded PeerDecode(std::span<const uint8_t> stream);

// The quantised coefficients of a stream, which WriteJpeg can code again in any other way.
DctImage PeerReadCoefficients(std::span<const uint8_t> stream);

struct PeerOptions {
    int quality = 85;  // On the library's scale, where 100 is best.
    Sampling sampling = k422;
    int restartInterval = 0;
    bool optimizeCodes = false;
    bool progressive = false;
};

// Takes an 8-bit grey or RGB picture. Grey ignores the sampling.
Bytes PeerEncode(const Picture& picture, const PeerOptions& options = {});

// The same coefficients, coded by the library in one sequential scan or in its progressive script.
Bytes PeerTranscode(std::span<const uint8_t> stream, bool progressive);

}  // namespace vexa::test
