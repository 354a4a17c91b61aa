// The working state of the encoder for one frame.

#pragma once

#include "codec/context.h"
#include "codec/encode/app_segments.h"
#include "codec/encode/block_source.h"
#include "codec/encode/encoder_tables.h"
#include "codec/encode/lossless_coder.h"
#include "codec/encode/marker_writer.h"
#include "codec/encode/optimal_tables.h"
#include "codec/encode/output_sink.h"
#include "codec/encode/progressive_coder.h"
#include "codec/encode/scan_script.h"
#include "codec/encode/symbol_writer.h"

namespace vexa {

// The caller describes the image in the groups of CJPEGContext and in the first four here; BeginCompress sets the rest.
struct EncoderContext : CJPEGContext {
    OutputSink sink;
    HeaderRequest headerRequest;
    ComponentTables requestedTables;  // Unscaled; null where the layout's default will do.
    ScanScript script;

    EncoderTables ownedTables;
    BlockSource source;
    HeaderPositions headerPositions;
    EntropyCoder entropy;
    EOBRun eobRun;
    LosslessState lossless;
    HuffStatTables statistics;
};

}  // namespace vexa
