// Writes PRAX frames in all their forms, byte by byte and without the codec's own structures for them.

#pragma once

#include <optional>
#include <vector>

#include "codec/codec.h"
#include "tests/common/jpeg_writer.h"

namespace vexa::test {

inline constexpr size_t kPraxLongHeaderSize = 46;

enum class PraxForm {
    ShortHeader,  // 24 bytes in the stream.
    LongHeader,   // 46 bytes in the stream.
    Side16,       // A side header, and a prefix of 4 bytes.
    Side32,       // A side header, and a prefix of 8 bytes.
};

enum class PraxFields {
    None,
    EvenOnly,   // The decoder interpolates the odd rows.
    EvenFirst,  // Two images.
    OddFirst,   // Two images; only Side32 can say this.
    OneImage,   // The even rows above the odd rows; only Side32 can say this.
};

struct PraxOptions {
    PraxForm form = PraxForm::LongHeader;
    Sampling sampling = k422;  // kGray, k444, k422 or k420.
    int quality = 10;
    PraxFields fields = PraxFields::None;
    int thumbnailBits = 0;  // Other than 0, a header in the stream is followed by a thumbnail of this depth.
    bool palette = false;
    std::optional<JpegOptions> tables{};  // With these, a long header is followed by JPEG segments.
};

struct PraxFrame {
    Bytes data{};
    int format = kFormatPRAX;
    std::optional<PRAXSideHeader> sideHeader{};
    std::vector<DctImage> images{};  // What the frame codes, in the order of the stream.
};

// Applies the payload transform, or undoes it.
Bytes MaskPayload(Bytes bytes);

PraxFrame WritePrax(const Picture& picture, const PraxOptions& options = {});

}  // namespace vexa::test
