#include <windows.h>

#include <doctest/doctest.h>
#include <ocidl.h>
#include <servprov.h>

#include <cstring>

#include "platform/directshow_ids.h"
#include "support/filter_graph/filter_identity.h"
#include "support/filter_graph/object_queries.h"
#include "support/filter_graph/sample_copy.h"
#include "support/filter_graph/stream_timing.h"
#include "tests/support/filter_graph/test_graph.h"
#include "tests/support/registry/private_registry.h"

namespace vexa::test {
namespace {

struct OwnName : ComObject<IFilterName> {
    STDMETHODIMP GetName(BSTR* name) override {
        *name = SysAllocString(L"Own name");
        return S_OK;
    }
};

// Shows which provider was asked by the result that it gives.
struct Provider : ComObject<IServiceProvider> {
    explicit Provider(HRESULT result) : answer(result) {}
    STDMETHODIMP QueryService(REFGUID, REFIID, void**) override { return answer; }
    HRESULT answer;
};

struct Sited : ComObject<IObjectWithSite> {
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        return own && iid == IID_IServiceProvider ? own->QueryInterface(iid, out) : ComObject::QueryInterface(iid, out);
    }
    STDMETHODIMP SetSite(IUnknown*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSite(REFIID iid, void** out) override { return site ? site->QueryInterface(iid, out) : E_FAIL; }
    ComPtr<Provider> own;
    ComPtr<Provider> site;
};

TEST_CASE_FIXTURE(TestGraph, "A friendly name is the filter's own, its class's, the graph's or the default") {
    const PrivateRegistry registry;
    TestFilter& filter = Add(nullptr, 0, 1);
    char name[32] = "";
    CHECK(GetFilterFriendlyName(&filter, name));
    CHECK(std::string(name) == "VEXA Multimedia Component");

    const auto check = [&](const std::string& expected) {
        CHECK(GetObjectFriendlyName(&filter, name) == S_OK);
        CHECK(name == expected);
        CHECK_FALSE(GetFilterFriendlyName(&filter, std::span(name, 4)));
        CHECK(name == expected.substr(0, 3));
    };
    filter.clsid = kSiblingFilterClasses[0];
    graph->AddFilter(&filter, L"Graph name");
    check("Graph name");
    PutStrings(HKEY_CLASSES_ROOT, "CLSID\\{7C4E194D-0B6D-4F83-9E25-4A1D6C8B3F70}", {{"", "Class name"}});
    check("Class name");
    filter.ownName = ComPtr<IFilterName>::Adopt(new OwnName);
    check("Own name");
    CHECK(GetObjectFriendlyName(&filter.outputs[0], name) == E_NOINTERFACE);
}

TEST_CASE_FIXTURE(TestGraph, "A pin tells the name, class and kind of its filter") {
    TestFilter& filter = Add(L"Renderer", 1, 0);
    TestPin* pin = &filter.inputs[0];
    CHECK(std::wstring(UniqueBstr(GetPinFilterName(pin)).Get()) == L"Renderer");
    CHECK(PinFilterNameEquals(pin, L"Renderer"));
    CHECK_FALSE(PinFilterNameEquals(pin, L"renderer"));
    int kind = 0;
    for (const CLSID& clsid : {CLSID_FilterGraph, CLSID_VideoMixingRenderer, CLSID_EnhancedVideoRenderer,
                               CLSID_OverlayMixer, CLSID_VideoRenderer}) {
        filter.clsid = clsid;
        CHECK(static_cast<int>(GetRendererKind(pin)) == kind++);
    }

    pin->hidesOwner = true;
    CLSID clsid{};
    CHECK(GetPinFilterClassId(pin, clsid) == E_POINTER);
    CHECK_FALSE(GetPinFilterName(pin));
    CHECK_FALSE(PinFilterNameEquals(pin, L""));
}

TEST_CASE_FIXTURE(TestGraph, "A graph is searched for classes and for the library's other filters") {
    TestFilter& filter = Add(L"First", 0, 0);
    Add(L"Second", 0, 0).clsid = CLSID_VideoRenderer;
    CHECK(GraphHasFilterOfClass(graph.Get(), CLSID_VideoRenderer));
    for (IFilterGraph* without : {graph.Get(), static_cast<IGraphBuilder*>(nullptr)}) {
        CHECK_FALSE(GraphHasSiblingFilter(without));
        CHECK_FALSE(GraphHasSiblingSourceFilter(without));
    }
    filter.clsid = kSiblingFilterClasses[1];
    Add(kSiblingSourceFilterName, 0, 0);
    CHECK(GraphHasSiblingFilter(graph.Get()));
    CHECK(GraphHasSiblingSourceFilter(graph.Get()));
}

TEST_CASE_FIXTURE(TestGraph, "A frame time of 0 sends the search for a frame rate upstream, along video only") {
    TestFilter& source = Add(L"Source", 0, 4);
    TestFilter& mixer = Add(L"Mixer", 4, 1);
    TestPin* input = &Add(L"Sink", 1, 0).inputs[0];
    double rate = -1;
    CHECK(FAILED(GetUpstreamFrameRate(input, &rate)));
    CHECK(GetConnectionKind(input) == ConnectionKind::None);

    Connect(mixer.outputs[0], *input, VideoWithFrameTime(0));
    Connect(source.outputs[0], mixer.inputs[0], CMediaTypeHolder(MEDIATYPE_Audio));
    Connect(source.outputs[1], mixer.inputs[1], CMediaTypeHolder(MEDIATYPE_Text));
    Connect(source.outputs[2], mixer.inputs[2], VideoWithFrameTime(0));
    CHECK(GetConnectionKind(&mixer.inputs[0]) == ConnectionKind::Audio);
    CHECK(GetConnectionKind(&mixer.inputs[1]) == ConnectionKind::Other);
    CHECK(GetUpstreamFrameRate(input, &rate) == S_FALSE);
    CHECK(rate == 0);

    Connect(source.outputs[3], mixer.inputs[3], VideoWithFrameTime(400'000));
    CHECK(GetUpstreamFrameRate(input, &rate) == S_OK);
    CHECK(rate == 25);
}

TEST_CASE_FIXTURE(TestGraph, "A media time becomes a frame number through the object's seeking interface") {
    struct Seeking : ComObject<IMediaSeeking> {
        STDMETHODIMP ConvertTimeFormat(LONGLONG* out, const GUID* to, LONGLONG time, const GUID* from) override {
            *out = time / 400'000;
            return time >= 0 && *to == TIME_FORMAT_FRAME && *from == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
        }
        STDMETHODIMP GetCapabilities(DWORD*) override { return E_NOTIMPL; }
        STDMETHODIMP CheckCapabilities(DWORD*) override { return E_NOTIMPL; }
        STDMETHODIMP IsFormatSupported(const GUID*) override { return E_NOTIMPL; }
        STDMETHODIMP QueryPreferredFormat(GUID*) override { return E_NOTIMPL; }
        STDMETHODIMP GetTimeFormat(GUID*) override { return E_NOTIMPL; }
        STDMETHODIMP IsUsingTimeFormat(const GUID*) override { return E_NOTIMPL; }
        STDMETHODIMP SetTimeFormat(const GUID*) override { return E_NOTIMPL; }
        STDMETHODIMP GetDuration(LONGLONG*) override { return E_NOTIMPL; }
        STDMETHODIMP GetStopPosition(LONGLONG*) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentPosition(LONGLONG*) override { return E_NOTIMPL; }
        STDMETHODIMP SetPositions(LONGLONG*, DWORD, LONGLONG*, DWORD) override { return E_NOTIMPL; }
        STDMETHODIMP GetPositions(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
        STDMETHODIMP GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
        STDMETHODIMP SetRate(double) override { return E_NOTIMPL; }
        STDMETHODIMP GetRate(double*) override { return E_NOTIMPL; }
        STDMETHODIMP GetPreroll(LONGLONG*) override { return E_NOTIMPL; }
    };
    const auto seeking = MakeComObject<Seeking>();
    LONG frame = 0;
    CHECK(MediaTimeToFrame(seeking.Get(), 20'000'000, frame) == S_OK);
    CHECK(MediaTimeToFrame(seeking.Get(), -1, frame) == E_INVALIDARG);
    CHECK(MediaTimeToFrame(&Add(nullptr, 0, 0), 0, frame) == E_NOINTERFACE);
    CHECK(MediaTimeToFrame(nullptr, 0, frame) == E_UNEXPECTED);
    CHECK(frame == 50);
}

TEST_CASE("A service comes from the site before the object itself") {
    const auto object = MakeComObject<Sited>();
    void* service = nullptr;
    const auto query = [&] { return QueryServiceViaSite(object.Get(), GUID_NULL, IID_IUnknown, &service); };
    CHECK(query() == E_NOINTERFACE);
    object->own = MakeComObject<Provider>(E_ABORT);
    CHECK(query() == E_ABORT);
    object->site = MakeComObject<Provider>(E_PENDING);
    CHECK(query() == E_PENDING);
    CHECK(GetRefCount(object.Get()) == 2);
    CHECK(GetRefCount(object->site.Get()) == 2);
}

TEST_CASE_FIXTURE(TestGraph, "Only the chosen properties of a sample are copied, and only data that fit") {
    const auto source = MakeSample(16);
    LONGLONG times[] = {1, 2, 3, 4};
    CMediaTypeHolder type(MEDIATYPE_Audio);
    BYTE* data = nullptr;
    source->SetTime(&times[0], &times[1]);
    source->SetMediaTime(&times[2], &times[3]);
    source->SetMediaType(&type);
    source->SetPreroll(TRUE);
    source->SetDiscontinuity(TRUE);
    source->SetSyncPoint(TRUE);
    source->GetPointer(&data);
    std::memcpy(data, "12345678", 8);
    source->SetActualDataLength(8);

    for (const uint32_t flags : {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x7F}) {
        const auto target = MakeSample(8);
        target->SetActualDataLength(0);
        CHECK(CopySampleProperties(*source, *target, flags) == S_OK);
        LONGLONG start = 0;
        LONGLONG stop = 0;
        AM_MEDIA_TYPE* copiedType = nullptr;
        target->GetPointer(&data);
        const bool copied[] = {target->GetTime(&start, &stop) == S_OK && start == 1 && stop == 2,
                               target->GetMediaTime(&start, &stop) == S_OK && start == 3 && stop == 4,
                               target->GetMediaType(&copiedType) == S_OK && copiedType->majortype == MEDIATYPE_Audio,
                               target->IsPreroll() == S_OK,
                               target->IsDiscontinuity() == S_OK,
                               target->IsSyncPoint() == S_OK,
                               target->GetActualDataLength() == 8 && std::memcmp(data, "12345678", 8) == 0};
        MediaTypeDelete(copiedType);
        for (size_t bit = 0; bit < std::size(copied); ++bit) CHECK(copied[bit] == ((flags >> bit & 1) != 0));
    }
    CHECK(CopySampleProperties(*source, *MakeSample(7), kCopyData) == E_UNEXPECTED);
}

}  // namespace
}  // namespace vexa::test
