// Writes sequential, progressive and lossless JPEG streams as T.81 describes them. It shares nothing with the codec.
//
//     const DctImage image = Quantize(MakePicture(64, 48, 3), k422);
//     const Bytes stream = WriteJpeg(image, {.restartInterval = 4});

#pragma once

#include <vector>

#include "tests/common/dct_image.h"
#include "tests/common/scan_writer.h"
#include "tests/common/segments.h"

namespace vexa::test {

struct CodedScan {
    std::vector<int> components;  // Indexes into the frame's components.
    int ss = 0;
    int se = 63;
    int ah = 0;
    int al = 0;
};
using CodedScans = std::vector<CodedScan>;

CodedScans ScanPerComponent(int components);
// Spectral selection and successive approximation together, with all four kinds of scan.
CodedScans ProgressiveScript(int components);
// Any script that T.81 allows, complete down to the last bit.
CodedScans RandomProgressiveScript(int components, Random& random);

struct JpegOptions {
    // Empty for one interleaved scan. The frame is progressive if any scan leaves out coefficients or bits.
    CodedScans scans{};
    // Progressive, 12-bit and lossless frames get fitted codes in place of the standard ones.
    HuffmanCodes codes = HuffmanCodes::Standard;
    int restartInterval = 0;
    int fillBytes = 0;  // Before every marker but SOI.
    bool omitDht = false;
    bool heightInDnl = false;
    Segments extras{};  // They follow SOI.
};

Segments JpegSegments(const DctImage& image, const JpegOptions& options = {});
Bytes WriteJpeg(const DctImage& image, const JpegOptions& options = {});

struct LosslessOptions {
    int predictor = 1;
    int pointTransform = 0;
    JpegOptions stream{};  // Of its scans, only the components count.
};

// Each channel becomes a component as it is.
Segments LosslessSegments(const Picture& picture, const LosslessOptions& options = {});
Bytes WriteLossless(const Picture& picture, const LosslessOptions& options = {});

}  // namespace vexa::test
