/*
 * Covers how the transform's input and output types depend on each other, with a fake codec behind
 * it. An input type fixes size, depth and rate, and from it comes the one output type on offer. An
 * output type can also be set first, and is then judged again when the input type arrives. Most
 * cases set types in some order, read the current type back and, where it matters, decode a frame
 * to see that the negotiated size is the one in use.
 */
#include <doctest/doctest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "tests/transform/fake_codec.h"

namespace vexa::test {
namespace {

GUID SubtypeOf(const ComPtr<IMFMediaType>& type) {
    GUID subtype;
    Must(type->GetGUID(MF_MT_SUBTYPE, &subtype));
    return subtype;
}

// Leaves the input type set on the transform and the output type as it was, since taking an offer
// does not select it.
ComPtr<IMFMediaType> OfferFor(IMFTransform& transform, IMFMediaType& input) {
    ComPtr<IMFMediaType> offer;
    Must(transform.SetInputType(0, &input, 0));
    Must(transform.GetOutputAvailableType(0, 0, offer.Put()));
    return offer;
}

TEST_CASE_FIXTURE(FakeCodecFixture, "Eleven input types are offered until an output type narrows them to one") {
    ComPtr<IMFMediaType> type;
    for (DWORD index = 0; index < std::size(kSubtypes); ++index) {
        Must(transform->GetInputAvailableType(0, index, type.Put()));
        CHECK(SubtypeOf(type) == Subtype(kSubtypes[index]));
        // The test holds the one reference, so the transform keeps no hold on the type it gave
        // out.
        CHECK(ReferencesOf(*type) == 1);
    }
    CHECK(transform->GetInputAvailableType(0, 11, type.Put()) == MF_E_NO_MORE_TYPES);

    Negotiate(*transform, {.subtype = "dmb1"});
    // With both types set, the list has shrunk to the current input type.
    Must(transform->GetInputAvailableType(0, 0, type.Put()));
    CHECK(SubtypeOf(type) == Subtype("dmb1"));
    CHECK(transform->GetInputAvailableType(0, 1, type.Put()) == MF_E_NO_MORE_TYPES);
}

TEST_CASE_FIXTURE(FakeCodecFixture, "A refused or merely tested input type leaves the current one in place") {
    // This subtype marks the current type, and its presence at the end shows that nothing below
    // replaced it.
    Negotiate(*transform, {.subtype = "dmb1"});
    // Several of these pass a careless check. The depth 0x10018 has 24 in its low 16 bits. 32768 *
    // 32768 * 4 is 2^32, which is 0 in 32 bits, and 0x40000001 * 4 wraps to 4. The height
    // 0xFFFFFFFF is -1 when signed, and 2^31 * 2^31 * 4 is 2^64, which is 0 even in 64 bits.
    const VideoFormat refused[] = {
        {.subtype = "MJPG"},
        {.bitsPerPixel = 16},
        {.bitsPerPixel = 0x10018},
        {.width = 0},
        {.height = 0},
        {.width = 32768, .height = 32768, .bitsPerPixel = 32},
        {.width = 0x40000001, .height = 1, .bitsPerPixel = 32},
        {.width = 1, .height = 0xFFFFFFFF},
        {.width = 0x80000000, .height = 0x80000000, .bitsPerPixel = 32},
    };
    for (const VideoFormat& format : refused) {
        INFO(format.width, " x ", format.height, " x ", format.bitsPerPixel);
        CHECK(transform->SetInputType(0, MakeInputType(format).Get(), 0) == MF_E_INVALIDMEDIATYPE);
    }
    // A subtype by itself is not enough for an input type, which must also state its frame.
    CHECK(transform->SetInputType(0, MakePartialType(Subtype("mjpg")).Get(), 0) == MF_E_INVALIDMEDIATYPE);
    const auto type = MakeInputType({});
    CHECK(transform->SetInputType(0, type.Get(), MFT_SET_TYPE_TEST_ONLY) == S_OK);
    // Asks whether the type could be cleared, without clearing it.
    CHECK(transform->SetInputType(0, nullptr, MFT_SET_TYPE_TEST_ONLY) == S_OK);
    Must(type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio));
    CHECK(transform->SetInputType(0, type.Get(), MFT_SET_TYPE_TEST_ONLY) == MF_E_INVALIDMEDIATYPE);
    // A missing major type is reported as a missing attribute, and a wrong one as an invalid type.
    Must(type->DeleteItem(MF_MT_MAJOR_TYPE));
    CHECK(transform->SetInputType(0, type.Get(), 0) == MF_E_ATTRIBUTENOTFOUND);

    ComPtr<IMFMediaType> current;
    Must(transform->GetInputCurrentType(0, current.Put()));
    CHECK(SubtypeOf(current) == Subtype("dmb1"));
    CHECK(ReferencesOf(*current) == 1);
}

TEST_CASE_FIXTURE(FakeCodecFixture, "The one output type is bottom-up RGB of the input's size, depth and rate") {
    ComPtr<IMFMediaType> none;
    CHECK(transform->GetOutputAvailableType(0, 0, none.Put()) == MF_E_TRANSFORM_TYPE_NOT_SET);
    // Rows are padded to a multiple of 4 bytes: 33 * 3 = 99 becomes 100, while 33 * 4 = 132 needs
    // no padding.
    for (const auto& [bits, stride] : {std::pair{24U, 100}, std::pair{32U, 132}}) {
        const auto offer = OfferFor(*transform, *MakeInputType({.width = 33, .height = 20, .bitsPerPixel = bits}));
        const auto number = [&](const GUID& key) {
            return static_cast<int>(MFGetAttributeUINT32(offer.Get(), key, 0));
        };
        CHECK(SubtypeOf(offer) == (bits == 24 ? MFVideoFormat_RGB24 : MFVideoFormat_RGB32));
        CHECK(MFGetAttributeUINT64(offer.Get(), MF_MT_FRAME_SIZE, 0) == PackSize(33, 20));
        CHECK(MFGetAttributeUINT64(offer.Get(), MF_MT_FRAME_RATE, 0) == PackRatio(25, 1));
        // A negative stride marks rows that are stored from the bottom up.
        CHECK(number(MF_MT_DEFAULT_STRIDE) == -stride);
        CHECK(number(MF_MT_SAMPLE_SIZE) == stride * 20);
        // For 24 bits this is 100 * 20 * 8 * 25 = 400,000 bits per second.
        CHECK(number(MF_MT_AVG_BITRATE) == stride * 20 * 8 * 25);
        CHECK(number(MF_MT_FIXED_SIZE_SAMPLES));
        CHECK(number(MF_MT_ALL_SAMPLES_INDEPENDENT));
        CHECK(ReferencesOf(*offer) == 1);
    }
    CHECK(transform->GetOutputAvailableType(0, 1, none.Put()) == MF_E_NO_MORE_TYPES);
}

TEST_CASE_FIXTURE(FakeCodecFixture, "A bit rate that is unknown or too large is 0") {
    const auto timeless = MakeInputType({});
    Must(timeless->DeleteItem(MF_MT_FRAME_RATE));
    // At 25 frames per second, 8000 x 4000 pixels of 3 bytes make 19.2 billion bits per second,
    // more than the 32 bits of the attribute hold.
    for (const auto& input : {timeless, MakeInputType({.width = 8000, .height = 4000})}) {
        CHECK(MFGetAttributeUINT32(OfferFor(*transform, *input).Get(), MF_MT_AVG_BITRATE, 0) == 0);
    }
}

TEST_CASE_FIXTURE(FakeCodecFixture, "An output type must agree with the input type in whatever it states") {
    const auto type = OfferFor(*transform, *MakeInputType({.width = 33, .height = 20}));
    // The type is the transform's own offer but for the swapped width and height, so the size
    // alone can be the reason for refusal.
    Must(MFSetAttributeSize(type.Get(), MF_MT_FRAME_SIZE, 20, 33));
    for (const auto& refused : {type, MakePartialType(MFVideoFormat_RGB32), MakePartialType(MFVideoFormat_RGB555)}) {
        CHECK(transform->SetOutputType(0, refused.Get(), 0) == MF_E_INVALIDMEDIATYPE);
    }
    ComPtr<IMFMediaType> current;
    const auto partial = MakePartialType(MFVideoFormat_RGB24);
    CHECK(transform->SetOutputType(0, partial.Get(), MFT_SET_TYPE_TEST_ONLY) == S_OK);
    // Testing a type must not select it.
    CHECK(transform->GetOutputCurrentType(0, current.Put()) == MF_E_TRANSFORM_TYPE_NOT_SET);
    CHECK(transform->SetOutputType(0, partial.Get(), 0) == S_OK);
    CHECK(Decode(*transform, frame).size() == 2000);
}

// States the size and the stride only if they are given. The attribute is unsigned, so a negative
// stride keeps its bit pattern: -100 is stored as 0xFFFFFF9C.
ComPtr<IMFMediaType> MakeRgb24Type(std::optional<UINT64> size, std::optional<int32_t> stride) {
    auto type = MakePartialType(MFVideoFormat_RGB24);
    if (size) Must(type->SetUINT64(MF_MT_FRAME_SIZE, *size));
    if (stride) Must(type->SetUINT32(MF_MT_DEFAULT_STRIDE, static_cast<UINT32>(*stride)));
    return type;
}

TEST_CASE_FIXTURE(FakeCodecFixture, "An output type may state no stride or the natural one for bottom-up rows") {
    // A 33 x 20 frame of 24 bits has rows of 100 bytes.
    const auto input = MakeInputType({.width = 33, .height = 20});
    struct Case {
        std::optional<int32_t> stride;
        bool accepted;
    };
    // The natural stride is -100. The others are the same rows from the top down, rows with four
    // more bytes of padding in both directions, rows without padding, and 0.
    const Case cases[] = {
        {std::nullopt, true}, {-100, true}, {100, false}, {-104, false}, {104, false}, {-99, false}, {0, false},
    };
    ComPtr<IMFMediaType> current;
    // In the second round no input type is set when the output type arrives, so the stride is
    // judged by the size that the output type itself states.
    for (const bool inputFirst : {true, false}) {
        for (const Case& test : cases) {
            // The 1 stands for a type without a stride, as no case uses that value.
            INFO(std::string(inputFirst ? "after" : "before"), " the input type, stride ", test.stride.value_or(1));
            Must(transform->SetInputType(0, inputFirst ? input.Get() : nullptr, 0));
            // Clears what the round before left, so that the current type at the end can come from
            // this round alone.
            Must(transform->SetOutputType(0, nullptr, 0));
            const auto type = MakeRgb24Type(PackSize(33, 20), test.stride);
            const HRESULT expected = test.accepted ? S_OK : MF_E_INVALIDMEDIATYPE;
            CHECK(transform->SetOutputType(0, type.Get(), MFT_SET_TYPE_TEST_ONLY) == expected);
            CHECK(transform->SetOutputType(0, type.Get(), 0) == expected);
            // Setting the input type, for the first time or again, must keep an accepted output
            // type and must not bring back a refused one.
            Must(transform->SetInputType(0, input.Get(), 0));
            CHECK((transform->GetOutputCurrentType(0, current.Put()) == S_OK) == test.accepted);
        }
    }

    // Without a size, only the input type can tell whether a stride fits.
    Must(transform->SetInputType(0, nullptr, 0));
    // A positive stride means rows from the top down, which is refused whatever the width.
    CHECK(transform->SetOutputType(0, MakeRgb24Type(std::nullopt, 100).Get(), 0) == MF_E_INVALIDMEDIATYPE);
    // A stride of -104 might suit some other width, so it is accepted for now. The input type then
    // asks for -100, and the output type is dropped while the input type is accepted.
    CHECK(transform->SetOutputType(0, MakeRgb24Type(std::nullopt, -104).Get(), 0) == S_OK);
    Must(transform->SetInputType(0, input.Get(), 0));
    CHECK(transform->GetOutputCurrentType(0, current.Put()) == MF_E_TRANSFORM_TYPE_NOT_SET);
}

TEST_CASE_FIXTURE(FakeCodecFixture, "The current output type is the offer, with what the caller's type states") {
    const auto input = MakeInputType({.width = 33, .height = 20});
    const auto offer = OfferFor(*transform, *input);
    // States a rate of 5 frames per second against the input's 25, the one difference from the
    // offer that a request may have here.
    const auto slower = MakeRgb24Type(std::nullopt, std::nullopt);
    Must(MFSetAttributeRatio(slower.Get(), MF_MT_FRAME_RATE, 5, 1));
    const ComPtr<IMFMediaType> requests[] = {
        offer,
        MakeRgb24Type(std::nullopt, std::nullopt),
        MakeRgb24Type(PackSize(33, 20), std::nullopt),
        MakeRgb24Type(std::nullopt, -100),
        slower,
    };
    ComPtr<IMFMediaType> current;
    for (const bool inputFirst : {true, false}) {
        for (size_t i = 0; i < std::size(requests); ++i) {
            INFO(std::string(inputFirst ? "after" : "before"), " the input type, request ", i);
            // The input type is set or cleared first, then the output type is set, and then the
            // input type comes again. Both orders must end in the same current type.
            Must(transform->SetInputType(0, inputFirst ? input.Get() : nullptr, 0));
            Must(transform->SetOutputType(0, requests[i].Get(), 0));
            Must(transform->SetInputType(0, input.Get(), 0));
            Must(transform->GetOutputCurrentType(0, current.Put()));
            CHECK(static_cast<int32_t>(MFGetAttributeUINT32(current.Get(), MF_MT_DEFAULT_STRIDE, 0)) == -100);
            // The caller's rate wins over the offer's, and a request without a rate gets the
            // input's.
            CHECK(MFGetAttributeUINT64(current.Get(), MF_MT_FRAME_RATE, 0) ==
                  (requests[i].Get() == slower.Get() ? PackRatio(5, 1) : PackRatio(25, 1)));
            // Evens out the rate that may differ, so that the comparison with the offer covers the
            // remaining attributes. MF_ATTRIBUTES_MATCH_ALL_ITEMS demands the same set of
            // attributes with the same values on both sides.
            Must(current->SetUINT64(MF_MT_FRAME_RATE, PackRatio(25, 1)));
            BOOL same = FALSE;
            Must(offer->Compare(current.Get(), MF_ATTRIBUTES_MATCH_ALL_ITEMS, &same));
            CHECK(same);
            CHECK(ReferencesOf(*current) == 1);
        }
    }
}

// The three calls by which a client moves frames, which all say so while a type is missing.
std::array<HRESULT, 3> MoveFrame(IMFTransform& transform, IMFSample& sample) {
    DWORD status = 0;
    // The elements of a braced list are evaluated from left to right, so the status is asked
    // first, then the sample goes in, then output is pulled.
    return {transform.GetInputStatus(0, &status), transform.ProcessInput(0, &sample, 0),
            PullOutput(transform, *MakeOutputSample(10000))};
}

constexpr std::array<HRESULT, 3> kTypeMissing = {MF_E_TRANSFORM_TYPE_NOT_SET, MF_E_TRANSFORM_TYPE_NOT_SET,
                                                 MF_E_TRANSFORM_TYPE_NOT_SET};

TEST_CASE_FIXTURE(FakeCodecFixture, "A new input type clears an output type that no longer describes its frames") {
    struct Change {
        VideoFormat format;
        bool kept;
    };
    // Another subtype leaves size and depth alone, so the output type still holds. A change of
    // width, height or depth makes it wrong.
    const Change changes[] = {
        {{.subtype = "AVRn"}, true}, {{.subtype = "VEXA"}, true},   {{.width = 64}, false},
        {{.height = 21}, false},     {{.bitsPerPixel = 32}, false},
    };
    ComPtr<IMFMediaType> type;
    for (const Change& change : changes) {
        const VideoFormat& format = change.format;
        INFO(std::string(format.subtype), " ", format.width, " x ", format.height, " x ", format.bitsPerPixel);
        // Goes back to the same two types in each round, so that a change is measured against them
        // and not against the change before.
        Negotiate(*transform, VideoFormat{});
        Must(transform->SetInputType(0, MakeInputType(format).Get(), 0));
        CHECK((transform->GetOutputCurrentType(0, type.Put()) == S_OK) == change.kept);
        if (change.kept) {
            CHECK(Decode(*transform, frame).size() == 2000);
            continue;
        }
        // The input was refused, so no sample is held, and the output type can be set below.
        CHECK(MoveFrame(*transform, *MakeSample(frame)) == kTypeMissing);
        Must(transform->GetOutputAvailableType(0, 0, type.Put()));
        CHECK(MFGetAttributeUINT64(type.Get(), MF_MT_FRAME_SIZE, 0) == PackSize(format.width, format.height));
        // Taking the new offer is enough to go on, and the input type need not be set again.
        Must(transform->SetOutputType(0, type.Get(), 0));
        CHECK(Decode(*transform, frame).size() == format.FrameBytes());
    }
}

TEST_CASE_FIXTURE(FakeCodecFixture, "Without both types no frame moves, and clearing one type keeps the other") {
    const auto sample = MakeSample(frame);
    ComPtr<IMFMediaType> current;
    CHECK(MoveFrame(*transform, *sample) == kTypeMissing);
    Negotiate(*transform, VideoFormat{});
    CHECK(transform->SetInputType(0, nullptr, 0) == S_OK);
    CHECK(transform->GetInputCurrentType(0, current.Put()) == MF_E_TRANSFORM_TYPE_NOT_SET);
    // The output type outlives the input type it was made for, although no frame moves until there
    // is an input type again.
    CHECK(transform->GetOutputCurrentType(0, current.Put()) == S_OK);
    CHECK(MoveFrame(*transform, *sample) == kTypeMissing);

    // The new type has the same size and depth, so the output type that was kept fits it and
    // decoding works without another negotiation.
    Must(transform->SetInputType(0, MakeInputType({.subtype = "AVRn"}).Get(), 0));
    CHECK(Decode(*transform, frame).size() == 2000);
    CHECK(transform->SetOutputType(0, nullptr, 0) == S_OK);
    CHECK(MoveFrame(*transform, *sample) == kTypeMissing);
    // Samples that were refused are not kept by the transform.
    CHECK(ReferencesOf(*sample) == 1);
}

TEST_CASE_FIXTURE(FakeCodecFixture, "A client that follows the documented contract decodes from the start and on") {
    // The first time nothing is set; then the source's format changes under a client that has decoded a frame.
    const VideoFormat formats[] = {
        {},
        {.width = 64, .height = 48},
        {.width = 64, .height = 48, .bitsPerPixel = 32},
        {.subtype = "AVRn", .width = 64, .height = 48, .bitsPerPixel = 32},
        {.width = 7, .height = 5},
    };
    for (size_t i = 0; i < std::size(formats); ++i) {
        const VideoFormat& format = formats[i];
        INFO(format.width, " x ", format.height, " x ", format.bitsPerPixel);
        const auto type = MakeInputType(format);
        // The first round leaves the input type to DecodeByContract as well. Later rounds set it
        // here, behind the client's back, so that the client meets a transform whose output type
        // may have been cleared.
        if (i != 0) Must(transform->SetInputType(0, type.Get(), 0));
        const std::optional<Bytes> decoded = DecodeByContract(*transform, *type, frame);
        REQUIRE(decoded);
        // For the last format, rows of 7 * 3 = 21 bytes are padded to 24, and 5 of them make 120
        // bytes.
        CHECK(decoded->size() == format.FrameBytes());
        CHECK(std::array{lastCall->width, lastCall->height, lastCall->bitsPerPixel} ==
              std::array<int, 3>{static_cast<int>(format.width), -static_cast<int>(format.height),
                                 static_cast<int>(format.bitsPerPixel)});
    }
}

TEST_CASE_FIXTURE(FakeCodecFixture, "Changing a type object after it was set does not change the frames") {
    const auto type = MakeInputType({.width = 33, .height = 20});
    Negotiate(*transform, *type);
    // The transform must work from what it read when the type was set. If it went back to the
    // client's object, it would now expect frames of 4000 x 4000.
    Must(MFSetAttributeSize(type.Get(), MF_MT_FRAME_SIZE, 4000, 4000));
    CHECK(Decode(*transform, frame).size() == 2000);
    CHECK(lastCall->width == 33);
}

}  // namespace
}  // namespace vexa::test
