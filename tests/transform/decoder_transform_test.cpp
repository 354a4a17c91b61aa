#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <list>
#include <random>

#include "tests/platform/test_thread.h"
#include "tests/transform/fake_codec.h"
#include "transform/identifiers.h"

namespace vexa::test {
namespace {

TEST_CASE_FIXTURE(FakeCodecFixture, "All faces share one identity and one reference count") {
    const auto quality = Query<IMFQualityAdvise2>(*transform);
    const auto dispatch = Query<IZQVDecPRAX>(*quality);
    CHECK(ReferencesOf(*transform) == 3);
    CHECK(Query<IUnknown>(*dispatch).Get() == transform.Get());
    CHECK(Query<IUnknown>(*quality).Get() == transform.Get());
    CHECK(Query<IMFQualityAdvise>(*dispatch).Get() == quality.Get());
    CHECK(Query<IDispatch>(*transform).Get() == dispatch.Get());

    void* out = this;
    CHECK(transform->QueryInterface(IID_IClassFactory, &out) == E_NOINTERFACE);
    CHECK(out == nullptr);
}

TEST_CASE_FIXTURE(FakeCodecFixture, "There is one stream each way, and its sample size follows the types") {
    std::array<DWORD, 6> counts{};
    CHECK(transform->GetStreamLimits(&counts[0], &counts[1], &counts[2], &counts[3]) == S_OK);
    CHECK(transform->GetStreamCount(&counts[4], &counts[5]) == S_OK);
    CHECK(counts == std::array<DWORD, 6>{1, 1, 1, 1, 1, 1});

    const auto checkSizes = [&](DWORD inputSize, DWORD outputSize) {
        MFT_INPUT_STREAM_INFO input{};
        MFT_OUTPUT_STREAM_INFO output{};
        Must(transform->GetInputStreamInfo(0, &input));
        Must(transform->GetOutputStreamInfo(0, &output));
        CHECK(std::array{input.dwFlags, input.cbSize} == std::array<DWORD, 2>{3, inputSize});
        CHECK(std::array{output.dwFlags, output.cbSize} == std::array<DWORD, 2>{7, outputSize});
    };
    checkSizes(0, 0);
    Must(transform->SetInputType(0, MakeInputType({.width = 33, .height = 20}).Get(), 0));
    checkSizes(2000, 0);
    Negotiate(*transform, {.width = 33, .height = 20, .bitsPerPixel = 32});
    checkSizes(2640, 2640);
    Must(transform->SetInputType(0, nullptr, 0));
    checkSizes(0, 0);
}

TEST_CASE_FIXTURE(FakeCodecFixture, "Null arguments are reported ahead of a wrong stream") {
    const auto quality = Query<IMFQualityAdvise2>(*transform);
    const auto dispatch = Query<IDispatch>(*transform);
    MFT_OUTPUT_DATA_BUFFER output{};
    DWORD value = 0;
    const std::array nullPointers = {
        transform->QueryInterface(IID_IUnknown, nullptr),
        transform->GetStreamLimits(&value, &value, &value, nullptr),
        transform->GetStreamCount(nullptr, &value),
        transform->GetInputStreamInfo(1, nullptr),
        transform->GetOutputStreamInfo(1, nullptr),
        transform->GetAttributes(nullptr),
        transform->GetInputCurrentType(1, nullptr),
        transform->GetOutputCurrentType(1, nullptr),
        transform->GetInputStatus(1, nullptr),
        transform->GetOutputStatus(nullptr),
        transform->ProcessInput(1, nullptr, 1),
        transform->ProcessOutput(0, 2, nullptr, &value),
        transform->ProcessOutput(0, 2, &output, nullptr),
        quality->GetDropMode(nullptr),
        quality->NotifyQualityEvent(MakeLagEvent(0).Get(), nullptr),
        dispatch->GetTypeInfoCount(nullptr),
        dispatch->GetTypeInfo(0, 0, nullptr),
        dispatch->GetIDsOfNames(IID_NULL, nullptr, 1, 0, nullptr),
        dispatch->Invoke(0, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
    };
    for (size_t i = 0; i < nullPointers.size(); ++i) CHECK_MESSAGE(nullPointers[i] == E_POINTER, "call ", i);
    CHECK(transform->GetInputAvailableType(1, 0, nullptr) == E_INVALIDARG);
    CHECK(transform->GetOutputAvailableType(1, 0, nullptr) == E_INVALIDARG);
    CHECK(quality->NotifyQualityEvent(nullptr, nullptr) == E_INVALIDARG);
}

TEST_CASE_FIXTURE(FakeCodecFixture, "Other streams, unknown flags and attributes are refused") {
    MFT_INPUT_STREAM_INFO inputInfo{};
    MFT_OUTPUT_STREAM_INFO outputInfo{};
    ComPtr<IMFMediaType> type;
    DWORD value = 0;
    const auto sample = MakeSample(frame);
    const std::array wrongStreams = {
        transform->GetInputStreamInfo(1, &inputInfo),
        transform->GetOutputStreamInfo(1, &outputInfo),
        transform->GetInputAvailableType(1, 0, type.Put()),
        transform->GetOutputAvailableType(1, 0, type.Put()),
        transform->GetInputCurrentType(1, type.Put()),
        transform->GetOutputCurrentType(1, type.Put()),
        transform->SetInputType(1, nullptr, 2),
        transform->SetOutputType(1, nullptr, 2),
        transform->GetInputStatus(1, &value),
        transform->ProcessInput(1, sample.Get(), 1),
    };
    for (size_t i = 0; i < wrongStreams.size(); ++i) {
        CHECK_MESSAGE(wrongStreams[i] == MF_E_INVALIDSTREAMNUMBER, "call ", i);
    }

    MFT_OUTPUT_DATA_BUFFER noSample{};
    MFT_OUTPUT_DATA_BUFFER output{0, sample.Get(), 0, nullptr};
    CHECK(transform->SetInputType(0, nullptr, 2) == E_INVALIDARG);
    CHECK(transform->SetOutputType(0, nullptr, 3) == E_INVALIDARG);
    CHECK(transform->ProcessInput(0, sample.Get(), 1) == E_INVALIDARG);
    CHECK(transform->ProcessOutput(1, 1, nullptr, nullptr) == E_INVALIDARG);
    CHECK(transform->ProcessOutput(0, 2, &output, &value) == E_INVALIDARG);
    CHECK(transform->ProcessOutput(0, 1, &noSample, &value) == E_INVALIDARG);

    ComPtr<IMFAttributes> attributes;
    CHECK(transform->GetAttributes(attributes.Put()) == E_NOTIMPL);
    CHECK(transform->ProcessMessage(MFT_MESSAGE_SET_D3D_MANAGER, 0) == E_NOTIMPL);
}

// Makes the calls in a random order, and counts the results that no order of calls can explain.
int CountOddResults(std::span<const std::function<HRESULT()>> calls, unsigned seed) {
    constexpr std::array kExplained = {S_OK,
                                       MF_E_NOTACCEPTING,
                                       MF_E_INVALIDMEDIATYPE,
                                       MF_E_TRANSFORM_TYPE_NOT_SET,
                                       MF_E_TRANSFORM_NEED_MORE_INPUT,
                                       MF_E_TRANSFORM_CANNOT_CHANGE_MEDIATYPE_WHILE_PROCESSING};
    std::minstd_rand random(seed);
    int odd = 0;
    for (int i = 0; i < 3000; ++i) odd += std::ranges::count(kExplained, calls[random() % calls.size()]()) == 0;
    return odd;
}

TEST_CASE_FIXTURE(FakeCodecFixture, "Calls in any order from several threads give listed codes and leak no reference") {
    const auto quality = Query<IMFQualityAdvise>(*transform);
    const auto narrow = MakeInputType({.width = 8});
    const auto deep = MakeInputType({.subtype = "VEXA", .bitsPerPixel = 32});
    const auto rgb = MakePartialType(MFVideoFormat_RGB24);
    const auto input = MakeSample(frame);
    const auto output = MakeOutputSample(4000);
    Must(input->SetUINT32(MFSampleExtension_CleanPoint, TRUE));
    const std::function<HRESULT()> calls[] = {
        [&] { return transform->SetInputType(0, narrow.Get(), 0); },
        [&] { return transform->SetInputType(0, deep.Get(), 0); },
        [&] { return transform->SetInputType(0, nullptr, 0); },
        [&] { return transform->SetOutputType(0, rgb.Get(), 0); },
        [&] { return transform->SetOutputType(0, nullptr, 0); },
        [&] { return transform->GetInputAvailableType(0, 0, ComPtr<IMFMediaType>().Put()); },
        [&] { return transform->GetOutputAvailableType(0, 0, ComPtr<IMFMediaType>().Put()); },
        [&] { return transform->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0); },
        [&] { return transform->ProcessMessage(MFT_MESSAGE_NOTIFY_END_STREAMING, 0); },
        [&] { return transform->ProcessMessage(MFT_MESSAGE_COMMAND_FLUSH, 0); },
        [&] { return transform->ProcessInput(0, input.Get(), 0); },
        [&] { return PullOutput(*transform, *output); },
        [&] { return quality->DropTime(1'000'000); },
    };
    std::atomic<int> oddResults = 0;
    {
        std::list<TestThread> threads;
        for (unsigned seed = 1; seed <= 4; ++seed) {
            threads.emplace_back([&, seed] { oddResults += CountOddResults(calls, seed); });
        }
    }
    CHECK(oddResults == 0);
    CHECK(lastCall);

    Must(transform->ProcessMessage(MFT_MESSAGE_COMMAND_FLUSH, 0));
    Must(transform->SetInputType(0, nullptr, 0));
    Must(transform->SetOutputType(0, nullptr, 0));
    for (IUnknown* object : std::array<IUnknown*, 5>{narrow.Get(), deep.Get(), rgb.Get(), input.Get(), output.Get()}) {
        CHECK(ReferencesOf(*object) == 1);
    }
}

TEST_CASE_FIXTURE(FakeCodecFixture, "The last release lets go of the types and the pending sample") {
    const auto type = MakeInputType({});
    const auto sample = MakeSample(frame);
    Negotiate(*transform, *type);
    Must(transform->ProcessInput(0, sample.Get(), 0));
    transform.Reset();
    CHECK(ReferencesOf(*type) == 1);
    CHECK(ReferencesOf(*sample) == 1);
}

}  // namespace
}  // namespace vexa::test
