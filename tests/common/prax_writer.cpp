/*
 * Builds a frame by splitting the picture into one or two images and coding each as a masked JPEG
 * payload behind its own head. The head is either a full header in the stream or a short prefix
 * that accompanies a separate side header. WritePrax drives this, and the same options feed the
 * quantiser and the header fields, so that both state the same quality and sampling. Each
 * quantised image is also kept, for comparison with what a decoder recovers.
 */
#include "tests/common/prax_writer.h"

#include <stdexcept>

namespace vexa::test {
namespace {

constexpr size_t kPaletteSize = 768;
constexpr uint8_t kBlockFiller = 0xFF;

// EvenOnly drops the odd rows, while OneImage keeps the full height and only reorders them: rows 0
// to 4 become 0, 2, 4, 1, 3.
std::vector<Picture> SplitIntoImages(const Picture& picture, PraxFields fields) {
    switch (fields) {
        case PraxFields::EvenOnly: return {EvenField(picture)};
        case PraxFields::EvenFirst: return {EvenField(picture), OddField(picture)};
        case PraxFields::OddFirst: return {OddField(picture), EvenField(picture)};
        case PraxFields::OneImage: return {Stack(EvenField(picture), OddField(picture))};
        default: return {picture};
    }
}

// OneImage does not count, because its single image has all the rows of the frame.
bool HoldsFieldImages(const PraxOptions& options) {
    return options.fields != PraxFields::None && options.fields != PraxFields::OneImage;
}

// The top bit marks field images and the lower bits give the sampling, so k420 with EvenFirst
// yields 0x90.
uint8_t SamplingByte(const PraxOptions& options) {
    const uint8_t interlaced = HoldsFieldImages(options) ? 0x80 : 0;
    if (options.sampling == k422) return interlaced;
    if (options.sampling == k420) return interlaced | 0x10;
    if (options.sampling == k444) return interlaced | 0x20;
    if (options.sampling == kGray) return interlaced | 0x60;
    throw std::invalid_argument("PRAX has no such sampling.");
}

// EvenOnly gets 0 just as None does; the top bit of SamplingByte tells them apart.
uint8_t FieldFlags(PraxFields fields) {
    switch (fields) {
        case PraxFields::EvenFirst: return 0x02;
        case PraxFields::OddFirst: return 0x04;
        case PraxFields::OneImage: return 0x06;
        default: return 0;
    }
}

bool HasSideHeader(const PraxOptions& options) {
    return options.form == PraxForm::Side16 || options.form == PraxForm::Side32;
}

// No form has an SOI, and one with a side header has no EOI either.
Bytes Payload(const DctImage& image, const PraxOptions& options) {
    Segments segments = JpegSegments(image, options.tables.value_or(JpegOptions{}));
    Remove(segments, code::kSoi);
    const Bytes ending = HasSideHeader(options) ? Bytes() : Bytes{0xFF, code::kEoi};
    // With tables, the payload has all the segments but SOI. Without them it is only the data of
    // the SOS segment, and the ending is masked along with it.
    return MaskPayload(options.tables ? Join(segments) : Concatenate({Find(segments, code::kSos)->data, ending}));
}

Bytes OptionalBlocks(const PraxOptions& options) {
    constexpr uint8_t kWidth = 5;
    constexpr uint8_t kHeight = 3;
    Bytes blocks;
    if (options.thumbnailBits > 0) {
        // Three bytes of size and depth come first, then the filler. At 24 bits that is 5 * 3 * 3
        // = 45 bytes; at 8 bits it is 15 indexes plus 768 for the thumbnail's own palette.
        const size_t size =
            kWidth * kHeight * (options.thumbnailBits / 8) + (options.thumbnailBits == 8 ? kPaletteSize : 0);
        blocks = Concatenate({{kWidth, kHeight}, LittleEndian(options.thumbnailBits, 1), Bytes(size, kBlockFiller)});
    }
    return Concatenate({blocks, Bytes(options.palette ? kPaletteSize : 0, kBlockFiller)});
}

// Adds 4 + 6 + 4 + 8 = 22 bytes, which bring the 24 of the short header to kPraxLongHeaderSize.
Bytes HeaderExtension(size_t payloadOffset, const PraxOptions& options) {
    // A first scan that ends at coefficient 0 is taken as the sign of a progressive script. Such
    // tables set both flags, 0x0C.
    const bool progressive = options.tables && !options.tables->scans.empty() && options.tables->scans[0].se == 0;
    const uint32_t flags = (options.tables ? 0x08 : 0) | (progressive ? 0x04 : 0);
    return Concatenate({LittleEndian(flags, 4), Bytes(6), LittleEndian(payloadOffset, 4), Bytes(8)});
}

Bytes InStreamHeader(const DctImage& image, int frameRows, const PraxOptions& options) {
    const bool isLong = options.form == PraxForm::LongHeader;
    const uint8_t blockFlags = (options.thumbnailBits > 0 ? 0x10 : 0) | (options.palette ? 0x01 : 0);
    const uint8_t depth = options.sampling == kGray ? 8 : 24;
    const Bytes blocks = OptionalBlocks(options);
    return Concatenate({Text(isLong ? "Vexa" : "VEXA"),
                        {0, blockFlags, SamplingByte(options)},
                        Bytes(9),
                        LittleEndian(image.width, 2),
                        LittleEndian(isLong ? frameRows : image.height, 2),
                        {depth, 0x20},
                        LittleEndian(options.quality, 2),
                        isLong ? HeaderExtension(kPraxLongHeaderSize + blocks.size(), options) : Bytes(),
                        blocks});
}

// The length counts the prefix itself, so a payload of 100 bytes is written as 104 for Side16 and
// 108 for Side32. Side16 has no room for field flags.
Bytes Prefix(size_t payloadSize, const PraxOptions& options) {
    if (options.form == PraxForm::Side16) return LittleEndian(payloadSize + 4, 4);
    return Concatenate({LittleEndian(payloadSize + 8, 4),
                        {FieldFlags(options.fields), SamplingByte(options)},
                        LittleEndian(options.quality, 2)});
}

// The height is that of the whole frame, even if each image holds only one field.
PRAXSideHeader SideHeader(const Picture& picture, const PraxOptions& options) {
    return {.size = sizeof(PRAXSideHeader),
            .width = picture.width,
            .frameRows = picture.height,
            .reserved = 0,
            .quality = static_cast<uint16_t>(options.quality),
            .sampling = SamplingByte(options),
            .version = static_cast<uint8_t>(options.form == PraxForm::Side16 ? 16 : 32),
            .format = kFormatPRAX,
            .extra = 0};
}

}  // namespace

// XOR with a constant is its own inverse, so a second call restores the bytes; 0xFF becomes 0xA5
// and back.
Bytes MaskPayload(Bytes bytes) {
    for (uint8_t& byte : bytes) byte ^= 0x5A;
    return bytes;
}

PraxFrame WritePrax(const Picture& picture, const PraxOptions& options) {
    PraxFrame frame;
    // This has to precede the loop, which picks the kind of head by whether sideHeader is set.
    if (HasSideHeader(options)) {
        frame.format = kFormatPRAXSide;
        frame.sideHeader = SideHeader(picture, options);
    }
    for (const Picture& part : SplitIntoImages(picture, options.fields)) {
        const DctImage image = Quantize(part, options.sampling, ScaledQuantTables(options.quality));
        const Bytes payload = Payload(image, options);
        const Bytes head =
            frame.sideHeader ? Prefix(payload.size(), options) : InStreamHeader(image, picture.height, options);
        frame.data = Concatenate({frame.data, head, payload});
        frame.images.push_back(image);
    }
    return frame;
}

}  // namespace vexa::test
