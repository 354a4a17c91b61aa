// Compressed frames for the tests of the DLL, each with the rows that DecompressFrame makes of it.

#pragma once

#include "tests/common/jpeg_writer.h"
#include "tests/transform/client.h"

namespace vexa::test {

struct ClipFrame {
    VideoFormat format;
    Bytes data;
    Bytes rows;
};

// Calls DecompressFrame directly, on rows that start as zeros. Gives nothing when it fails.
Bytes DecodeDirectly(const VideoFormat& format, Bytes data);

// PRAX with a side header for the subtype "VEXA", otherwise JPEG. Each seed gives another picture.
ClipFrame MakeClipFrame(const VideoFormat& format, uint32_t seed = 1, const JpegOptions& options = {.omitDht = true});

}  // namespace vexa::test
