#include <doctest/doctest.h>

#include <algorithm>
#include <span>
#include <string>

#include "tests/common/frame_buffer.h"
#include "tests/transform/clip_frame.h"
#include "tests/transform/registered_decoder.h"
#include "transform/identifiers.h"

namespace vexa::test {
namespace {

bool IsListedByMFTEnum(MFT_REGISTER_TYPE_INFO input, MFT_REGISTER_TYPE_INFO output) {
    UniqueTaskMemory<CLSID> classes;
    UINT32 count = 0;
    Must(MFTEnum(MFT_CATEGORY_VIDEO_DECODER, 0, &input, &output, nullptr, classes.Put(), &count));
    return std::ranges::count(std::span(classes.Get(), count), CLSID_ZQVDecPRAX) == 1;
}

// Null unless the decoder is among those that MFTEnumEx offers.
ComPtr<IMFTransform> ActivateThroughMFTEnumEx(MFT_REGISTER_TYPE_INFO input, MFT_REGISTER_TYPE_INFO output) {
    UniqueTaskMemory<IMFActivate*> offers;
    UINT32 count = 0;
    Must(MFTEnumEx(MFT_CATEGORY_VIDEO_DECODER, MFT_ENUM_FLAG_SYNCMFT, &input, &output, offers.Put(), &count));
    ComPtr<IMFTransform> transform;
    for (IMFActivate* offer : std::span(offers.Get(), count)) {
        const auto activate = ComPtr<IMFActivate>::Adopt(offer);
        CLSID clsid;
        if (FAILED(activate->GetGUID(MFT_TRANSFORM_CLSID_Attribute, &clsid)) || clsid != CLSID_ZQVDecPRAX) continue;
        Must(activate->ActivateObject(__uuidof(IMFTransform), transform.PutVoid()));
    }
    return transform;
}

// How far bottom-up rows are from a picture, in dB.
double PsnrOf(const Bytes& rows, const Picture& picture, uint32_t bitsPerPixel) {
    FrameBuffer frame(picture.width, -picture.height, static_cast<int>(bitsPerPixel));
    REQUIRE(rows.size() == frame.Data().size());
    std::ranges::copy(rows, frame.Data().begin());
    return Psnr(frame.ToPicture(), picture);
}

TEST_CASE_FIXTURE(RegisteredDecoder, "Every subtype is found in the registry and decodes as DecompressFrame does") {
    for (const std::string_view subtype : kSubtypes) {
        for (const uint32_t bits : {24, 32}) {
            INFO(std::string(subtype), " at ", bits, " bits");
            const MFT_REGISTER_TYPE_INFO input = {MFMediaType_Video, Subtype(subtype)};
            const MFT_REGISTER_TYPE_INFO output = {MFMediaType_Video,
                                                   bits == 24 ? MFVideoFormat_RGB24 : MFVideoFormat_RGB32};
            CHECK(IsListedByMFTEnum(input, output));
            const ClipFrame frame =
                MakeClipFrame({.subtype = subtype, .width = 67, .height = 45, .bitsPerPixel = bits});
            CHECK(PsnrOf(frame.rows, MakePicture(67, 45, 3), bits) > 28);
            for (const auto& transform : {Create(), ActivateThroughMFTEnumEx(input, output)}) {
                REQUIRE(transform);
                Negotiate(*transform, frame.format);
                CHECK(Decode(*transform, frame.data) == frame.rows);
            }
        }
    }
    CHECK_FALSE(IsListedByMFTEnum({MFMediaType_Video, MFVideoFormat_MJPG}, {MFMediaType_Video, MFVideoFormat_RGB24}));
}

TEST_CASE_FIXTURE(RegisteredDecoder, "A frame keeps its times and flags, also after a damaged one") {
    const ClipFrame frame = MakeClipFrame({.subtype = "VEXA"});
    const auto transform = Create();
    Negotiate(*transform, frame.format);
    const auto output = MakeOutputSample(frame.format.FrameBytes());
    Must(transform->ProcessInput(0, MakeSample(std::span(frame.data).first(3)).Get(), 0));
    CHECK(PullOutput(*transform, *output) == -4);

    const auto input = MakeSample(frame.data);
    Must(input->SetSampleTime(-5'000'000'000));
    Must(input->SetSampleDuration(400'000));
    Must(input->SetUINT32(MFSampleExtension_Discontinuity, TRUE));
    Must(input->SetUINT32(MFSampleExtension_CleanPoint, FALSE));
    Must(transform->ProcessInput(0, input.Get(), 0));
    MFT_OUTPUT_DATA_BUFFER slot{7, output.Get(), 7, nullptr};
    DWORD status = 7;
    CHECK(transform->ProcessOutput(0, 1, &slot, &status) == S_OK);
    CHECK((slot.dwStatus | status) == 0);

    LONGLONG time = 0;
    LONGLONG duration = 0;
    Must(output->GetSampleTime(&time));
    Must(output->GetSampleDuration(&duration));
    CHECK(time == -5'000'000'000);
    CHECK(duration == 400'000);
    CHECK(MFGetAttributeUINT32(output.Get(), MFSampleExtension_Discontinuity, 7) == TRUE);
    CHECK(MFGetAttributeUINT32(output.Get(), MFSampleExtension_CleanPoint, 7) == FALSE);
    CHECK(ContentOf(*output) == frame.rows);
    CHECK(ContentOf(*input) == frame.data);
}

TEST_CASE_FIXTURE(RegisteredDecoder, "A client that follows the documented contract plays on when the format changes") {
    const VideoFormat formats[] = {
        {.width = 67, .height = 45},
        {.subtype = "VEXA", .width = 33, .height = 20, .bitsPerPixel = 32},
        {.subtype = "dmb1", .width = 150, .height = 98, .bitsPerPixel = 32},
        {.width = 150, .height = 98},
    };
    const auto transform = Create();
    for (const VideoFormat& format : formats) {
        INFO(std::string(format.subtype), " ", format.width, " x ", format.height, " x ", format.bitsPerPixel);
        const ClipFrame frame = MakeClipFrame(format);
        const auto type = MakeInputType(frame.format);
        Must(transform->SetInputType(0, type.Get(), 0));
        CHECK(DecodeByContract(*transform, *type, frame.data) == frame.rows);
    }
}

Bytes EncodePrax(const Picture& picture, int quality, uint32_t flags) {
    const FrameBuffer source = FrameBuffer::FromPicture(picture, 24, true);
    const BitmapInfoHeader header = {sizeof header, picture.width, picture.height, 1, 24, 0, 0, 0, 0, 0, 0};
    Bytes data(2 * source.Data().size());
    uint32_t size = data.size();
    REQUIRE(CompressFrame(source.Data().data(), &header, data.data(), &size, quality, flags, kFormatPRAX, nullptr, 0) ==
            kFrameSuccess);
    data.resize(size);
    return data;
}

TEST_CASE_FIXTURE(RegisteredDecoder, "Frames are dropped until a reported lag is made up") {
    // Without a side header in its type, a PRAX stream is left to the codec to detect.
    const ClipFrame jpeg = MakeClipFrame({});
    const VideoFormat prax = {.subtype = "VEXA", .width = 64, .height = 48};
    const ClipFrame clips[] = {
        jpeg,
        {prax, EncodePrax(MakePicture(64, 48, 3), 10, 0), {}},
    };
    for (const ClipFrame& clip : clips) {
        INFO(std::string(clip.format.subtype));
        const auto transform = Create();
        Negotiate(*transform, clip.format);
        Must(transform->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0));
        DWORD flags = 0;
        Must(Query<IMFQualityAdvise2>(*transform)->NotifyQualityEvent(MakeLagEvent(1'000'000).Get(), &flags));
        CHECK(DropPattern(*transform, clip.data, 6, 333'333) == "kdddkk");
    }
}

TEST_CASE_FIXTURE(RegisteredDecoder,
                  "A PRAX clip from our encoder plays, with the header in the type or in the frames") {
    constexpr int kWidth = 150;
    constexpr int kHeight = 98;
    const std::pair<int, uint32_t> clips[] = {
        {4, kCompressMotion},
        {-5, kCompressMotion},
        {-7, kCompressMotion},
        {10, kCompressMotion | kCompressTwoFields},
        {10, 0},
    };
    const auto transform = Create();
    for (const auto& clip : clips) {
        const auto [quality, flags] = clip;
        INFO("quality ", clip.first, ", flags ", clip.second);
        VideoFormat format = {.subtype = "VEXA", .width = kWidth, .height = kHeight, .bitsPerPixel = 32};
        if (flags & kCompressMotion) {
            REQUIRE(BuildPRAXSideHeader(&format.sideHeader.emplace(), kWidth, kHeight, 24, quality, kFormatPRAX, 0) >=
                    0);
        }
        Negotiate(*transform, format);
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            const Picture picture = MakePicture(kWidth, kHeight, 3, Pattern::Photo, 8, seed);
            CHECK(PsnrOf(Decode(*transform, EncodePrax(picture, quality, flags)), picture, 32) > 25);
        }
    }
}

}  // namespace
}  // namespace vexa::test
