#include <doctest/doctest.h>

#include <optional>
#include <string>
#include <string_view>

#include "tests/platform/test_thread.h"
#include "tests/transform/fake_codec.h"
#include "transform/frame_dropper.h"

namespace vexa::test {
namespace {

// In `samples` a 'C' is a clean point and a '.' is not; the result has 'k' for kept and 'd' for dropped.
std::string Decisions(FrameDropper& dropper, std::string_view samples, int64_t duration) {
    std::string decisions;
    for (const char sample : samples) decisions += dropper.ShouldDrop(duration, sample == 'C') ? 'd' : 'k';
    return decisions;
}

TEST_CASE("A slow decoder drops the ends of runs until it has made up the lag") {
    struct Case {
        const char* what;
        int64_t lag, duration, defaultDuration;
        std::string_view samples, expected;
    };
    const Case cases[] = {
        {"three frames late", 1'000'000, 333'333, 0, "CCCCCC", "kdddkk"},
        {"not late", 0, 333'333, 0, "CCCC", "kkkk"},
        {"the decoder is fast enough", 9'000'000, 1'200'000, 0, "CCCC", "kkkk"},
        {"the decoder is just too slow", 3'000'000, 1'199'999, 0, "CCCC", "kddk"},
        {"no run is known", 9'000'000, 333'333, 0, "C....", "kkkkk"},
        {"only the end of a run fits the lag", 700'000, 400'000, 0, "C...C...C.", "kkkkkkddkk"},
        {"a run is dropped to its end", 900'000, 400'000, 0, "CC....C.", "kdddddkk"},
        {"the default duration stands in", 1'000'000, 999, 400'000, "CCCCC", "kddkk"},
        {"no duration is known", 1'000'000, 0, 0, "CCC.C", "kkkkk"},
        {"a negative lag does not wrap", -4'000'000'000, 333'333, 0, "CCCC", "kkkk"},
    };
    for (const Case& test : cases) {
        INFO(std::string(test.what));
        FrameDropper dropper(test.defaultDuration);
        dropper.SetTimeToDrop(test.lag);
        CHECK(Decisions(dropper, test.samples, test.duration) == test.expected);
    }
}

TEST_CASE("A lag counts for at most thirty seconds, and dropping beyond it leaves none") {
    FrameDropper dropper;
    dropper.SetTimeToDrop(INT64_MAX);
    CHECK(Decisions(dropper, std::string(302, 'C'), 1'000'000) == 'k' + std::string(299, 'd') + "kk");

    // These samples last longer than 32 bits can count.
    dropper.SetTimeToDrop(2'000'000);
    CHECK(Decisions(dropper, 'C' + std::string(2200, '.'), 1'000'000) == std::string(2201, 'd'));
    CHECK(Decisions(dropper, "C", 1'000'000) == "k");
}

TEST_CASE("The average decode time moves a sixteenth of the way with each frame") {
    FrameDropper dropper;
    dropper.RecordDecodeTime(8);
    CHECK(dropper.AverageDecodeTime() == 286'250);
    for (int i = 0; i < 300; ++i) dropper.RecordDecodeTime(8);
    CHECK(dropper.AverageDecodeTime() == doctest::Approx(80'000).epsilon(0.005));
}

TEST_CASE_FIXTURE(FakeCodecFixture, "Only a well-formed lag event of the current stream causes drops") {
    const auto quality = Query<IMFQualityAdvise2>(*transform);
    DWORD flags = 1;
    const auto notify = [&](const ComPtr<IMFMediaEvent>& event) {
        return quality->NotifyQualityEvent(event.Get(), &flags);
    };
    Negotiate(*transform, VideoFormat{});
    CHECK(notify(MakeLagEvent(1'000'000)) == S_OK);
    CHECK(flags == 0);
    Must(transform->ProcessMessage(MFT_MESSAGE_NOTIFY_START_OF_STREAM, 0));
    CHECK(notify(MakeLagEvent(1'000'000, VT_UI8)) == E_INVALIDARG);
    CHECK(notify(MakeLagEvent(1'000'000, VT_I8, MEError)) == E_INVALIDARG);
    CHECK(notify(MakeLagEvent(1'000'000, VT_I8, MEQualityNotify, GUID_NULL)) == S_OK);
    CHECK(DropPattern(*transform, frame, 2, 0) == "kk");

    // These samples have no duration of their own, so each counts for a twenty-fifth of a second.
    CHECK(notify(MakeLagEvent(1'000'000)) == S_OK);
    Must(transform->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0));
    CHECK(DropPattern(*transform, frame, 3, 0) == "ddk");

    CHECK(notify(MakeLagEvent(1'000'000)) == S_OK);
    Must(transform->ProcessMessage(MFT_MESSAGE_NOTIFY_END_STREAMING, 0));
    CHECK(DropPattern(*transform, frame, 3, 0) == "kkk");
}

TEST_CASE_FIXTURE(FakeCodecFixture,
                  "A sample without a duration counts for a frame at the current output type's rate") {
    const auto quality = Query<IMFQualityAdvise2>(*transform);
    const auto timeless = MakeInputType({});
    Must(timeless->DeleteItem(MF_MT_FRAME_RATE));
    // The caller's output type states no rate, so that the input's decides.
    for (const auto& [input, expected] : {std::pair{MakeInputType({}), "kddk"}, std::pair{timeless, "kkkk"}}) {
        Must(transform->SetInputType(0, input.Get(), 0));
        Must(transform->SetOutputType(0, MakePartialType(MFVideoFormat_RGB24).Get(), 0));
        Must(transform->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0));
        Must(quality->DropTime(1'000'000));
        CHECK(DropPattern(*transform, frame, 4, 0) == expected);
    }
}

TEST_CASE_FIXTURE(FakeCodecFixture, "A stream whose form the codec detects drops frames as a JPEG one does") {
    const auto quality = Query<IMFQualityAdvise2>(*transform);
    constexpr PRAXSideHeader kBadVersion = {20, 33, 20, 0, 50, 0, 33, 5, 0};
    const VideoFormat formats[] = {
        {.subtype = "mjpg"},
        {.subtype = "VEXA"},
        {.subtype = "VEXA", .sideHeader = kBadVersion},
    };
    for (const VideoFormat& format : formats) {
        INFO(std::string(format.subtype), std::string(format.sideHeader ? " with a side header" : ""));
        Negotiate(*transform, format);
        Must(transform->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0));
        DWORD flags = 0;
        Must(quality->NotifyQualityEvent(MakeLagEvent(1'000'000).Get(), &flags));
        CHECK(DropPattern(*transform, frame, 6, 333'333) == "kdddkk");
        Must(quality->DropTime(1'000'000));
        CHECK(DropPattern(*transform, frame, 4, 333'333) == "dddk");
    }
}

TEST_CASE_FIXTURE(FakeCodecFixture, "A lag reported during a decode waits for it and then takes effect") {
    const auto quality = Query<IMFQualityAdvise>(*transform);
    Negotiate(*transform, VideoFormat{});
    std::optional<TestThread> manager;
    codec = [&] {
        manager.emplace([&] { quality->DropTime(1'000'000); });
        CHECK_FALSE(manager->Wait(50));
        return kFrameSuccess;
    };
    CHECK(DropPattern(*transform, frame, 1, 400'000) == "k");
    manager.reset();
    CHECK(DropPattern(*transform, frame, 2, 400'000) == "dd");
}

TEST_CASE_FIXTURE(FakeCodecFixture, "The drop mode is kept unless it is beyond the last one") {
    const auto quality = Query<IMFQualityAdvise>(*transform);
    MF_QUALITY_DROP_MODE mode = MF_DROP_MODE_NONE;
    CHECK(quality->SetDropMode(MF_DROP_MODE_5) == S_OK);
    CHECK(quality->SetDropMode(MF_NUM_DROP_MODES) == MF_E_NO_MORE_DROP_MODES);
    CHECK(quality->GetDropMode(&mode) == S_OK);
    CHECK(mode == MF_DROP_MODE_5);
}

}  // namespace
}  // namespace vexa::test
