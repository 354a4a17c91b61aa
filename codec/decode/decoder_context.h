// The working state of the decoder. Each group is declared with the module that changes it.

#pragma once

#include <memory>

#include "codec/context.h"
#include "codec/decode/band_workers.h"
#include "codec/decode/bit_reader.h"
#include "codec/decode/conventions.h"
#include "codec/decode/entropy_state.h"
#include "codec/decode/frame_segments.h"
#include "codec/decode/header_reader.h"
#include "codec/decode/image_decoder.h"
#include "codec/decode/input_source.h"
#include "codec/decode/lossless_decoder.h"
#include "codec/decode/progressive_decoder.h"
#include "codec/decode/reconstruction.h"
#include "codec/decode/scan.h"
#include "codec/decode/scan_tables.h"
#include "codec/decode/stream_tables.h"

namespace vexa {

struct DecoderContext : CJPEGContext {
    // Set by the caller.
    InputSource input;
    HeaderOptions header;
    BandRect cropWindow{0, 0, kNoLimit, kNoLimit};

    // Read from the stream.
    StreamConventions conventions;
    StreamTables streamTables;
    ComponentIds componentIds{};
    ScanHeader scan;
    ScanCoverage coverage;

    // For the image in hand.
    ScanTables scanTables;
    Reconstruction reconstruction;
    BandProgress progress;
    BitReader bits;
    EntropyState entropy;
    HeapArray<Block> batch;
    ProgressiveState progressive;
    LosslessRows lossless;

    // Last, so that the workers have ended before the tables that they read are destroyed.
    std::unique_ptr<BandWorkers> workers;
};

}  // namespace vexa
