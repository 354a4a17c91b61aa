/*
 * Builds a media source from encoded frames, lets a Source Reader play it as RGB, and compares the
 * delivered pictures with those that came with the frames. The fixture registers the decoder
 * first, because the reader is given no transform and has to find one itself.
 */
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "tests/transform/clip_frame.h"
#include "tests/transform/media_source.h"
#include "tests/transform/registered_decoder.h"

// This needs the declarations above.
#include <mfreadwrite.h>

namespace vexa::test {
namespace {

// Plays the frames through a Source Reader that is told nothing but the wish for RGB.
std::vector<Bytes> ReadAsRgb(const VideoFormat& format, const std::vector<Bytes>& frames) {
    const auto source = MakeMediaSource(*MakeInputType(format), frames);
    const auto rgb = MakePartialType(format.bitsPerPixel == 24 ? MFVideoFormat_RGB24 : MFVideoFormat_RGB32);
    ComPtr<IMFSourceReader> reader;
    Must(MFCreateSourceReaderFromMediaSource(source.Get(), nullptr, reader.Put()));
    Must(reader->SetCurrentMediaType(0, nullptr, rgb.Get()));

    std::vector<Bytes> pictures;
    // A successful read may bring flags and no sample, as at the end of the stream, so the flags
    // end the loop and a missing sample is skipped.
    for (DWORD flags = 0; !(flags & MF_SOURCE_READERF_ENDOFSTREAM);) {
        ComPtr<IMFSample> sample;
        LONGLONG time = 0;
        Must(reader->ReadSample(0, 0, nullptr, &flags, &time, sample.Put()));
        if (!sample) continue;
        CHECK(time == static_cast<LONGLONG>(pictures.size()) * kSourceFrameDuration);
        pictures.push_back(ContentOf(*sample));
    }
    return pictures;
}

TEST_CASE_FIXTURE(RegisteredDecoder, "The system's Source Reader picks the decoder by itself and delivers RGB") {
    for (VideoFormat format : {VideoFormat{"mjpg", 64, 48, 24}, VideoFormat{"VEXA", 64, 48, 32}}) {
        INFO(std::string(format.subtype));
        std::vector<Bytes> frames;
        std::vector<Bytes> expected;
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            const ClipFrame frame = MakeClipFrame(format, seed);
            // The format returned with a frame replaces the plain one, so that the reader's input
            // type is built from what the frames state.
            format = frame.format;
            frames.push_back(frame.data);
            expected.push_back(frame.rows);
        }
        CHECK(ReadAsRgb(format, frames) == expected);
    }
}

}  // namespace
}  // namespace vexa::test
