// Small filters that connect but carry no data, and the system's filter graph and samples to use them with.

#pragma once

#include <windows.h>

#include <control.h>
#include <strmif.h>

#include <deque>
#include <string>

#include "platform/com_object.h"
#include "support/filter_graph/filter_identity.h"
#include "support/media_types/media_type_holder.h"

namespace vexa::test {

class TestFilter;

// A pin shares the reference count of its filter.
class TestPin final : public IPin {
public:
    TestPin(TestFilter& owner, PIN_DIRECTION direction) : owner_(owner), direction_(direction) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // Without a type, an output offers that of its filter's first connected input, or else its own last one.
    STDMETHODIMP Connect(IPin* receiver, const AM_MEDIA_TYPE* offered) override;
    STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* offered) override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin** out) override;
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* out) override;
    STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION* out) override;
    STDMETHODIMP QueryId(LPWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP EndOfStream() override { return S_OK; }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

    IPin* peer = nullptr;  // Not counted: the graph keeps both filters alive.
    CMediaTypeHolder type;
    int connections = 0;
    bool refuses = false;
    bool hidesOwner = false;

private:
    TestFilter& owner_;
    PIN_DIRECTION direction_;
};

class TestFilter final : public ComObject<IBaseFilter, IMediaFilter, IPersist> {
public:
    TestFilter(size_t inputCount, size_t outputCount);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP GetClassID(CLSID* out) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override { return Enter(State_Paused); }
    STDMETHODIMP Run(REFERENCE_TIME) override { return Enter(State_Running); }
    STDMETHODIMP GetState(DWORD, FILTER_STATE* out) override;
    STDMETHODIMP SetSyncSource(IReferenceClock*) override { return S_OK; }
    STDMETHODIMP GetSyncSource(IReferenceClock**) override { return E_NOTIMPL; }
    STDMETHODIMP EnumPins(IEnumPins** out) override;
    STDMETHODIMP FindPin(LPCWSTR, IPin**) override { return E_NOTIMPL; }
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
    STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

    std::deque<TestPin> inputs;
    std::deque<TestPin> outputs;
    CLSID clsid{};
    ComPtr<IFilterName> ownName;
    FILTER_STATE state = State_Stopped;
    int stops = 0;
    bool refusesToStart = false;
    bool losesSyncOnce = false;  // The next enumerator has to start over after its last pin.

private:
    HRESULT Enter(FILTER_STATE next);

    IFilterGraph* graph_ = nullptr;
    std::wstring name_;
};

// When it goes, it checks that nobody kept a reference to the graph or to one of its filters.
class TestGraph {
public:
    TestGraph();
    ~TestGraph();

    // A filter without a name stays outside the graph.
    TestFilter& Add(const wchar_t* name, size_t inputCount, size_t outputCount);
    void Connect(TestPin& output, TestPin& input, const AM_MEDIA_TYPE& type) const;
    ComPtr<IMediaSample> MakeSample(long size);

    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;

private:
    std::deque<ComPtr<TestFilter>> filters_;
    std::deque<ComPtr<IMemAllocator>> allocators_;
};

CMediaTypeHolder VideoWithFrameTime(REFERENCE_TIME frameTime);

}  // namespace vexa::test
