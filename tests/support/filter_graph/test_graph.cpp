#include "tests/support/filter_graph/test_graph.h"

#include <amvideo.h>
#include <doctest/doctest.h>
#include <vfwmsgs.h>

#include <algorithm>

namespace vexa::test {
namespace {

class PinEnumerator final : public ComObject<IEnumPins> {
public:
    explicit PinEnumerator(TestFilter* filter) : filter_(filter) {}

    STDMETHODIMP Next(ULONG, IPin** out, ULONG* fetched) override {
        const size_t inputs = filter_->inputs.size();
        const bool atEnd = next_ == inputs + filter_->outputs.size();
        if (fetched) *fetched = atEnd ? 0 : 1;
        if (atEnd) return std::exchange(filter_->losesSyncOnce, false) ? VFW_E_ENUM_OUT_OF_SYNC : S_FALSE;
        ComPtr<IPin>(next_ < inputs ? &filter_->inputs[next_] : &filter_->outputs[next_ - inputs]).CopyTo(out);
        ++next_;
        return S_OK;
    }
    STDMETHODIMP Reset() override {
        next_ = 0;
        return S_OK;
    }
    STDMETHODIMP Skip(ULONG) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IEnumPins**) override { return E_NOTIMPL; }

private:
    ComPtr<TestFilter> filter_;
    size_t next_ = 0;
};

}  // namespace

HRESULT TestPin::QueryInterface(REFIID iid, void** out) {
    *out = iid == IID_IUnknown || iid == IID_IPin ? ComPtr<IPin>(this).Detach() : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
}

ULONG TestPin::AddRef() {
    return owner_.AddRef();
}

ULONG TestPin::Release() {
    return owner_.Release();
}

HRESULT TestPin::Connect(IPin* receiver, const AM_MEDIA_TYPE* offered) {
    if (peer) return VFW_E_ALREADY_CONNECTED;
    if (!offered) {
        const auto input = std::ranges::find_if(owner_.inputs, &TestPin::peer);
        offered = input == owner_.inputs.end() ? &type : &input->type;
    }
    const CMediaTypeHolder agreed(*offered);
    const HRESULT result = receiver->ReceiveConnection(this, &agreed);
    return FAILED(result) ? result : ReceiveConnection(receiver, &agreed);
}

HRESULT TestPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* offered) {
    if (owner_.state != State_Stopped) return VFW_E_NOT_STOPPED;
    if (peer) return VFW_E_ALREADY_CONNECTED;
    if (refuses || offered->majortype == GUID_NULL) return VFW_E_TYPE_NOT_ACCEPTED;
    peer = connector;
    ++connections;
    return type.Assign(*offered);
}

HRESULT TestPin::Disconnect() {
    if (owner_.state != State_Stopped) return VFW_E_NOT_STOPPED;
    return std::exchange(peer, nullptr) ? S_OK : S_FALSE;
}

HRESULT TestPin::ConnectedTo(IPin** out) {
    ComPtr(peer).CopyTo(out);
    return peer ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT TestPin::ConnectionMediaType(AM_MEDIA_TYPE* out) {
    return peer ? MediaTypeCopy(*out, type) : VFW_E_NOT_CONNECTED;
}

HRESULT TestPin::QueryPinInfo(PIN_INFO* info) {
    *info = {hidesOwner ? nullptr : ComPtr<IBaseFilter>(&owner_).Detach(), direction_, L"Pin"};
    return S_OK;
}

HRESULT TestPin::QueryDirection(PIN_DIRECTION* out) {
    *out = direction_;
    return S_OK;
}

TestFilter::TestFilter(size_t inputCount, size_t outputCount) {
    while (inputs.size() < inputCount) inputs.emplace_back(*this, PINDIR_INPUT);
    while (outputs.size() < outputCount) outputs.emplace_back(*this, PINDIR_OUTPUT);
}

HRESULT TestFilter::QueryInterface(REFIID iid, void** out) {
    if (ownName && iid == __uuidof(IFilterName)) return ownName->QueryInterface(iid, out);
    return ComObject::QueryInterface(iid, out);
}

HRESULT TestFilter::GetClassID(CLSID* out) {
    *out = clsid;
    return clsid == GUID_NULL ? E_NOTIMPL : S_OK;
}

HRESULT TestFilter::Enter(FILTER_STATE next) {
    if (refusesToStart && next != State_Stopped) return E_ACCESSDENIED;
    state = next;
    return S_OK;
}

HRESULT TestFilter::Stop() {
    ++stops;
    return Enter(State_Stopped);
}

HRESULT TestFilter::GetState(DWORD, FILTER_STATE* out) {
    *out = state;
    return S_OK;
}

HRESULT TestFilter::EnumPins(IEnumPins** out) {
    *out = MakeComObject<PinEnumerator>(this).Detach();
    return S_OK;
}

HRESULT TestFilter::QueryFilterInfo(FILTER_INFO* info) {
    *info = {L"", ComPtr(graph_).Detach()};
    name_.copy(info->achName, MAX_FILTER_NAME - 1);
    return S_OK;
}

HRESULT TestFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    graph_ = graph;
    name_ = name ? name : L"";
    return S_OK;
}

TestGraph::TestGraph() {
    REQUIRE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    REQUIRE(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.PutVoid()) ==
            S_OK);
    REQUIRE(graph.As(control) == S_OK);
}

TestGraph::~TestGraph() {
    control->Stop();
    control.Reset();
    CHECK(graph.Detach()->Release() == 0);
    for (auto& filter : filters_) CHECK(filter.Detach()->Release() == 0);
    allocators_.clear();
    CoUninitialize();
}

TestFilter& TestGraph::Add(const wchar_t* name, size_t inputCount, size_t outputCount) {
    const auto& filter = filters_.emplace_back(MakeComObject<TestFilter>(inputCount, outputCount));
    if (name) REQUIRE(graph->AddFilter(filter.Get(), name) == S_OK);
    return *filter;
}

void TestGraph::Connect(TestPin& output, TestPin& input, const AM_MEDIA_TYPE& type) const {
    REQUIRE(graph->ConnectDirect(&output, &input, &type) == S_OK);
}

CMediaTypeHolder VideoWithFrameTime(REFERENCE_TIME frameTime) {
    VIDEOINFOHEADER block{};
    block.AvgTimePerFrame = frameTime;
    block.bmiHeader.biSize = sizeof block.bmiHeader;
    CMediaTypeHolder type(MEDIATYPE_Video);
    type.formattype = FORMAT_VideoInfo;
    type.SetFormatBlock(&block, sizeof block);
    return type;
}

ComPtr<IMediaSample> TestGraph::MakeSample(long size) {
    auto& allocator = allocators_.emplace_back();
    REQUIRE(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                             allocator.PutVoid()) == S_OK);
    ALLOCATOR_PROPERTIES wanted = {.cBuffers = 1, .cbBuffer = size, .cbAlign = 1, .cbPrefix = 0};
    ALLOCATOR_PROPERTIES granted{};
    REQUIRE(allocator->SetProperties(&wanted, &granted) == S_OK);
    REQUIRE(allocator->Commit() == S_OK);
    ComPtr<IMediaSample> sample;
    REQUIRE(allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0) == S_OK);
    return sample;
}

}  // namespace vexa::test
