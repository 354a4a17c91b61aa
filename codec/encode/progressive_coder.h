// The scans of a progressive or multi-scan image (T.81 Annex G), coded from the coefficient store. CompressRows fills
// the store and counts the first scan's symbols; running the script is left to the caller, who for each scan goes over
// the bands once to count and once to write.

#pragma once

#include <array>
#include <cstdint>

#include "codec/band_plan.h"
#include "codec/encode/block_source.h"
#include "codec/encode/scan_script.h"
#include "codec/encode/symbol_writer.h"

namespace vexa {

struct EncoderContext;

// The blocks whose bands have ended without an end-of-band symbol so far, and the correction bits that follow it.
struct EOBRun {
    static constexpr int kMaxLength = 32767;
    static constexpr int kBitCapacity = 2000;

    int length = 0;
    int bitCount = 0;
    std::array<uint8_t, kBitCapacity> correctionBits{};
};

constexpr int GetEOBRunCategory(int length) {
    return GetMagnitudeCategory(static_cast<uint32_t>(length)) - 1;
}

Result FlushEOBRun(EOBRun& run, const SymbolWriter& ac);

Result EncodeProgressiveDCFirst(const Block& block, const ScanScriptEntry& scan, int& predictor,
                                const SymbolWriter& dc);
Result EncodeProgressiveDCRefine(const Block& block, const ScanScriptEntry& scan, const SymbolWriter& dc);
Result EncodeProgressiveACFirst(const Block& block, const ScanScriptEntry& scan, EOBRun& run, const SymbolWriter& ac);
Result EncodeProgressiveACRefine(const Block& block, const ScanScriptEntry& scan, EOBRun& run, const SymbolWriter& ac);

// Codes the current scan over `area`, a band clipped to the image. `pixels` are read only while the first scan is
// being counted. A scan of one component needs bands as wide as the image.
Result CompressProgressive(EncoderContext& context, const BandRect& area, const InputBand& pixels);

// Ends a first scan or a refinement scan.
Result FlushScanEOBRun(EncoderContext& context);

}  // namespace vexa
