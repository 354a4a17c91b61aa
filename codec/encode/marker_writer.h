// The headers of a JPEG image (T.81 Annex B).

#pragma once

#include <cstdint>
#include <optional>

#include "codec/context.h"
#include "codec/encode/bit_writer.h"
#include "codec/encode/output_sink.h"
#include "codec/encode/scan_script.h"

namespace vexa {

struct EncoderContext;

// Stream positions in the current image.
struct HeaderPositions {
    std::optional<int64_t> avi1;  // Of the payload, whose sizes are known only at the end.
    int64_t sos = 0;              // Of the latest SOS marker.
};

// SOI and all that comes before the frame header, with the Huffman tables of the first scan.
Result WriteFrameHeaders(EncoderContext& context);

// WriteFrameHeaders, or SOI alone for a further tile; then SOF and the first scan's SOS.
Result WriteImageStart(EncoderContext& context, bool withHeaders);

Result WriteDRI(OutputSink& sink, int interval);
Result WriteDQT(OutputSink& sink, const CJPEGContext& context);

// StreamFlag::NoDHT holds only for 8-bit DCT images, since a reader has default tables for no others.
Result WriteDHT(OutputSink& sink, const CJPEGContext& context, const ScanScriptEntry& scan);

// Describes the current tile, which is the whole of an image without tiles.
Result WriteSOF(OutputSink& sink, const CJPEGContext& context);
Result WriteSOS(EncoderContext& context, const ScanScriptEntry& scan);

// Ends the entropy-coded data.
Result WriteEOI(BitWriter& writer);

}  // namespace vexa
