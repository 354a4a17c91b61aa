#include "tests/transform/clip_frame.h"

#include <stdexcept>

#include "tests/common/prax_writer.h"

namespace vexa::test {

Bytes DecodeDirectly(const VideoFormat& format, Bytes data) {
    Bytes rows(format.FrameBytes());
    const PRAXSideHeader* sideHeader = format.sideHeader ? &*format.sideHeader : nullptr;
    const int result =
        DecompressFrame(data.data(), data.size(), rows.data(), sideHeader ? kFormatPRAXSide : kFormatMotionJpeg,
                        static_cast<int>(format.width), -static_cast<int>(format.height),
                        static_cast<int>(format.bitsPerPixel), sideHeader);
    return result == kFrameSuccess ? rows : Bytes();
}

ClipFrame MakeClipFrame(const VideoFormat& format, uint32_t seed, const JpegOptions& options) {
    const Picture picture =
        MakePicture(static_cast<int>(format.width), static_cast<int>(format.height), 3, Pattern::Photo, 8, seed);
    ClipFrame frame = {format, {}, {}};
    if (format.subtype == "VEXA") {
        const PraxFrame prax = WritePrax(picture, {.form = PraxForm::Side32});
        frame.data = prax.data;
        frame.format.sideHeader = prax.sideHeader;
    } else {
        frame.data = WriteJpeg(Quantize(picture, k422), options);
    }
    frame.rows = DecodeDirectly(frame.format, frame.data);
    if (frame.rows.empty()) throw std::runtime_error("DecompressFrame refuses a test frame");
    return frame;
}

}  // namespace vexa::test
