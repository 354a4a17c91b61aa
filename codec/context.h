// The working state that the decoder and the encoder have in common. DecoderContext and EncoderContext add their own
// groups to it. A context serves one frame and one calling thread.

#pragma once

#include "codec/band_plan.h"
#include "codec/coefficient_store.h"
#include "codec/color_geometry.h"
#include "codec/flags.h"
#include "codec/frame.h"
#include "codec/prax_format.h"
#include "codec/processor.h"
#include "codec/segment_index.h"
#include "codec/tables.h"

namespace vexa {

enum class ImageState { Idle = 0, Compressing = 1, Decoding = 2, OutputPass = 3 };

enum class Container { PRAX = 0, Jpeg = 1 };

struct CJPEGContext {
    Processor processor;
    ImageState state = ImageState::Idle;
    Container container = Container::PRAX;
    StreamFlags flags;
    OptionFlags options;
    FrameDescription frame;
    ColorOptions colorOptions;
    ColorGeometry geometry;
    ComponentTables tables;
    BandRequest bandRequest;
    BandPlan bands;
    SegmentIndex segments;
    CoefficientStore store;
};

// Sets the defaults for images of one ColorType; decoding starts from ColorType::Gray. The processor, the colour
// switches and the options other than AcceptResync and GatherStatistics stay as they are.
void InitCodecContext(CJPEGContext& context, ColorType mode);

// Takes the sampling factors, component count, colour mode and pixel format that go with a ColorType.
void AdoptColorType(ColorType colorType, FrameDescription& frame, ColorGeometry& geometry);

// Frees what these groups hold for one image, and makes the context idle.
void ReleaseImage(CJPEGContext& context);

}  // namespace vexa
