/*
 * Puts samples through the transform with a fake codec in place of the real one and looks at both
 * ends: what the codec was called with, kept in lastCall, and what the client gets back. A case
 * negotiates the types, hands over a sample with ProcessInput and takes the picture with
 * PullOutput. The transform holds one sample at a time, so these two calls alternate unless a
 * flush drops the sample.
 */
#include <doctest/doctest.h>

#include <array>
#include <new>
#include <optional>
#include <stdexcept>

#include "tests/transform/fake_codec.h"

namespace vexa::test {
namespace {

// Fits the default format of the cases below, which change one field of a copy at a time.
constexpr PRAXSideHeader kSideHeader = {20, 33, 20, 0, 50, 0, 32, 5, 0};

// Both types must be set, or the status calls fail. The two answers must be opposites: either
// input is accepted or output is ready.
bool HoldsSample(IMFTransform& transform) {
    DWORD input = 0;
    DWORD output = 0;
    Must(transform.GetInputStatus(0, &input));
    Must(transform.GetOutputStatus(&output));
    CHECK((input == MFT_INPUT_STATUS_ACCEPT_DATA) != (output == MFT_OUTPUT_STATUS_SAMPLE_READY));
    return output != 0;
}

TEST_CASE_FIXTURE(FakeCodecFixture, "One sample is held, and freezes the types, until it is decoded or flushed") {
    const auto input = MakeSample(frame);
    const auto output = MakeOutputSample(2000);
    CHECK(transform->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0) == S_OK);
    CHECK(transform->ProcessInput(0, input.Get(), 0) == MF_E_TRANSFORM_TYPE_NOT_SET);
    Negotiate(*transform, VideoFormat{});
    CHECK(PullOutput(*transform, *output) == MF_E_TRANSFORM_NEED_MORE_INPUT);

    CHECK(transform->ProcessInput(0, input.Get(), 0) == S_OK);
    CHECK(transform->ProcessInput(0, input.Get(), 0) == MF_E_NOTACCEPTING);
    // Even a null type, which would clear the current one, is refused while a sample is held.
    CHECK(transform->SetInputType(0, nullptr, 0) == MF_E_TRANSFORM_CANNOT_CHANGE_MEDIATYPE_WHILE_PROCESSING);
    CHECK(transform->SetOutputType(0, nullptr, 0) == MF_E_TRANSFORM_CANNOT_CHANGE_MEDIATYPE_WHILE_PROCESSING);
    Must(transform->ProcessMessage(MFT_MESSAGE_COMMAND_FLUSH, 0));
    CHECK_FALSE(HoldsSample(*transform));

    CHECK(transform->ProcessInput(0, input.Get(), 0) == S_OK);
    // Neither the end of the stream nor a drain discards the held sample, which can still be
    // pulled.
    Must(transform->ProcessMessage(MFT_MESSAGE_NOTIFY_END_OF_STREAM, 0));
    Must(transform->ProcessMessage(MFT_MESSAGE_COMMAND_DRAIN, 0));
    CHECK(HoldsSample(*transform));
    CHECK(PullOutput(*transform, *output) == S_OK);
    CHECK_FALSE(HoldsSample(*transform));

    Must(input->RemoveAllBuffers());
    // A sample without buffers is turned away on input and does not wait for decoding to fail.
    CHECK(transform->ProcessInput(0, input.Get(), 0) == E_FAIL);
}

TEST_CASE_FIXTURE(FakeCodecFixture, "The codec gets the sample's buffers as one frame, and bottom-up rows") {
    Negotiate(*transform, {.width = 33, .height = 20, .bitsPerPixel = 32});
    const auto input = MakeSample(frame);
    ComPtr<IMFMediaBuffer> more;
    // The helper sample serves to make a buffer. The buffer lives on through its own reference
    // when that sample goes.
    Must(MakeSample(Bytes{4, 5})->GetBufferByIndex(0, more.Put()));
    Must(input->AddBuffer(more.Get()));
    const auto output = MakeOutputSample(5000);
    Must(transform->ProcessInput(0, input.Get(), 0));
    Must(PullOutput(*transform, *output));

    CHECK(lastCall->input == Bytes{1, 2, 3, 4, 5});
    CHECK(std::array{lastCall->width, lastCall->height, lastCall->bitsPerPixel} == std::array{33, -20, 32});
    // Rows of 33 * 4 = 132 bytes, 20 of them, make 2640. The length is that of the frame, not the
    // 5000 bytes of the buffer.
    CHECK(ContentOf(*output).size() == 2640);
    LONGLONG time = 0;
    UINT32 attributeCount = 0;
    Must(output->GetCount(&attributeCount));
    CHECK(attributeCount == 0);
    // Reading a time that was not set fails, while a time of 0 would be read with success.
    CHECK(FAILED(output->GetSampleTime(&time)));
    CHECK(FAILED(output->GetSampleDuration(&time)));
}

TEST_CASE_FIXTURE(FakeCodecFixture, "A recycled output sample has the flags of each new input, and no others") {
    using Flags = std::array<std::optional<UINT32>, 2>;
    constexpr std::array kFlags = {&MFSampleExtension_Discontinuity, &MFSampleExtension_CleanPoint};
    // Empty sets follow full ones, so a flag left over from the previous frame would show. A flag
    // that is absent and one that is FALSE count as different.
    const Flags inputs[] = {{TRUE, TRUE}, {}, {std::nullopt, FALSE}, {FALSE, std::nullopt}, {TRUE, TRUE}, {}};
    Negotiate(*transform, VideoFormat{});
    const auto output = MakeOutputSample(2000);
    for (const Flags& flags : inputs) {
        const auto input = MakeSample(frame);
        for (size_t i = 0; i < kFlags.size(); ++i) {
            if (flags[i]) Must(input->SetUINT32(*kFlags[i], *flags[i]));
        }
        Must(transform->ProcessInput(0, input.Get(), 0));
        Must(PullOutput(*transform, *output));
        Flags delivered;
        for (size_t i = 0; i < kFlags.size(); ++i) {
            if (UINT32 value = 0; SUCCEEDED(output->GetUINT32(*kFlags[i], &value))) delivered[i] = value;
        }
        CHECK(delivered == flags);
    }
}

TEST_CASE_FIXTURE(FakeCodecFixture,
                  "Each new input type fixes the format afresh, PRAX only with a fitting side header") {
    // Negotiates the type, decodes one frame and returns the format code that reached the codec.
    const auto formatFor = [&](IMFMediaType& type) {
        Negotiate(*transform, type);
        Decode(*transform, frame);
        return lastCall->format;
    };
    // The field is a pointer to member, so one lambda can change fields of different types.
    const auto formatWith = [&](auto field, int value) {
        PRAXSideHeader header = kSideHeader;
        header.*field = value;
        return formatFor(*MakeInputType({.subtype = "VEXA", .sideHeader = header}));
    };
    for (const std::string_view subtype : std::span(kSubtypes).subspan(1)) {
        CHECK(formatFor(*MakeInputType({.subtype = subtype})) == -10);
    }
    CHECK(formatWith(&PRAXSideHeader::quality, 77) == -5);
    CHECK(lastCall->sideHeader.value().quality == 77);
    // A header that does not fit leaves the type accepted, but the codec gets format 0 in place of
    // -5. Version 16 still fits where 33 does not, and the width 32 misses the frame's 33 by one.
    CHECK(formatWith(&PRAXSideHeader::version, 33) == 0);
    CHECK(formatWith(&PRAXSideHeader::version, 16) == -5);
    CHECK(formatWith(&PRAXSideHeader::size, 19) == 0);
    CHECK(formatWith(&PRAXSideHeader::width, 32) == 0);
    CHECK(formatWith(&PRAXSideHeader::frameRows, -20) == 0);

    const auto type = MakeInputType({.subtype = "VEXA"});
    CHECK(formatFor(*type) == 0);
    // The blob is one byte short of a side header, and the type then counts as having none.
    Must(type->SetBlob(MF_MT_USER_DATA, reinterpret_cast<const UINT8*>(&kSideHeader), sizeof kSideHeader - 1));
    CHECK(formatFor(*type) == 0);
    CHECK_FALSE(lastCall->sideHeader);
}

TEST_CASE_FIXTURE(FakeCodecFixture, "A frame on which the codec fails or throws is lost, and the next is accepted") {
    // Pairs what the codec does with what the client gets. Running out of memory gives -3 whether
    // returned as -1 or thrown, and other failures give -4, a positive result among them. Success
    // comes last, to show that the failures left the transform usable.
    const std::pair<std::function<int()>, HRESULT> cases[] = {
        {[] { return -1; }, -3},
        {[] { return -9; }, -4},
        {[] { return 2; }, -4},
        {[]() -> int { throw std::bad_alloc(); }, -3},
        {[]() -> int { throw std::logic_error("fault"); }, -4},
        {[] { return 0; }, S_OK},
    };
    Negotiate(*transform, VideoFormat{});
    const auto input = MakeSample(frame);
    const auto output = MakeOutputSample(2000);
    for (const auto& [behavior, expected] : cases) {
        codec = behavior;
        // This would fail with MF_E_NOTACCEPTING if the frame that failed in the round before were
        // still held.
        Must(transform->ProcessInput(0, input.Get(), 0));
        CHECK(PullOutput(*transform, *output) == expected);
        CHECK(ContentOf(*output).size() == (expected == S_OK ? 2000 : 0));
        // The test's own reference is the last one, so the transform has let go of the input after
        // failure and success alike.
        CHECK(ReferencesOf(*input) == 1);
    }
}

TEST_CASE_FIXTURE(FakeCodecFixture, "An output buffer shorter than the frame never reaches the codec") {
    Negotiate(*transform, {.width = 33, .height = 20});
    Must(transform->ProcessInput(0, MakeSample(frame).Get(), 0));
    // The frame needs 20 rows of 100 bytes, one byte more than the buffer has. The sample is given
    // up as well, so a client has to send it again.
    CHECK(PullOutput(*transform, *MakeOutputSample(1999)) == MF_E_BUFFERTOOSMALL);
    CHECK_FALSE(lastCall);
    CHECK_FALSE(HoldsSample(*transform));
}

}  // namespace
}  // namespace vexa::test
