// Decodes one image: BeginDecode, then DecodeRows until it reports an empty rectangle, then EndDecode.

#pragma once

#include <cstdint>
#include <span>

#include "codec/band_plan.h"
#include "codec/codec.h"

namespace vexa {

struct DecoderContext;

struct BandProgress {
    BandRect window;       // The crop window, within the image.
    int segmentWidth = 0;  // Of the current cell's data: less than the cell's where a tile's own header says so.
    bool atNewSegment = false;
    int mcuCount = 0;  // Of the current band, like nextMcu.
    int nextMcu = 0;
    bool restartLost = false;
    int skippedMcus = 0;  // Still to be painted.

    int McusLeft() const { return mcuCount - nextMcu; }
};

// Reads the next image's header and nothing more.
Result ReadImageHeader(DecoderContext& context);

// BeginDecode is these two. The first reads the header and plans the image, at a cost that does not depend on its size,
// so that a caller can refuse it or lower its height before the second allocates for it.
Result PlanImage(DecoderContext& context);
Result StartImage(DecoderContext& context);
Result BeginDecode(DecoderContext& context);

// Between PlanImage and StartImage.
void LimitImageHeight(DecoderContext& context, int height);

// Decodes the next region that the crop window shows, and reports it; a progressive image is passed over once for each
// scan. `rows` has an entry for each row of the image, addressing the left edge of that region, cropped or not. After
// RestartLost the caller may call again to go on from the next restart marker.
Result DecodeRows(DecoderContext& context, std::span<uint8_t* const> rows, BandRect& finished);

void EndDecode(DecoderContext& context);

// May be called from any thread while an image with OptionFlag::TrackCompletedRegion is being decoded by workers.
enum class Completion { NothingNew = 0, NewRows = 1, NotTracked = 2 };
Completion GetCompletedRows(DecoderContext& context, BandRect& rows);

}  // namespace vexa
