#include "support/filter_graph/reconnection.h"

#include <control.h>
#include <vfwmsgs.h>

#include <algorithm>
#include <memory>
#include <new>

#include "platform/hresult.h"
#include "support/filter_graph/graph_access.h"
#include "support/media_types/bitmap_header.h"

namespace vexa {
namespace {

constexpr LONG kStateWaitMs = 1000;

HRESULT CheckSnapshot(std::span<const ConnectionEntry> snapshot) {
    if (!snapshot.data()) return E_POINTER;
    return snapshot.empty() ? E_INVALIDARG : S_OK;
}

// The pins would take the format block at its word.
HRESULT CheckType(const AM_MEDIA_TYPE* type) {
    return type && HasMalformedVideoBlock(*type) ? VFW_E_INVALID_MEDIA_TYPE : S_OK;
}

// Appends the connection of an output pin, if it has one, and then those downstream of it.
HRESULT AddConnection(const ComPtr<IPin>& pin, std::span<ConnectionEntry> area, size_t& count) {
    const auto peer = PeerOf(pin.Get());
    // A pin is met again when two branches join, and when an enumerator has to start over.
    const auto isThisPin = [&](const ConnectionEntry& entry) { return entry.pin.Get() == pin.Get(); };
    if (!peer || std::ranges::any_of(area.first(count), isThisPin)) return S_OK;
    if (count == area.size()) return kSnapshotFull;

    const auto peerFilter = OwnerOf(peer.Get());
    area[count++] = {nullptr, pin, peer, peerFilter};
    return peerFilter ? AddDownstreamConnections(peerFilter.Get(), area, count) : S_OK;
}

HRESULT Connect(IGraphBuilder& graph, const ConnectionEntry& entry, const AM_MEDIA_TYPE* type) {
    if (!entry.pin || !entry.peer) return S_OK;
    if (SUCCEEDED(graph.ConnectDirect(entry.pin.Get(), entry.peer.Get(), type))) return S_OK;
    return graph.Connect(entry.pin.Get(), entry.peer.Get());
}

HRESULT ReconnectWhenStopped(IGraphBuilder* graph, IMediaControl& control, IPin* pin, const AM_MEDIA_TYPE* type) {
    OAFilterState state = State_Running;
    control.GetState(kStateWaitMs, &state);
    if (state != State_Stopped) return VFW_E_NOT_STOPPED;

    const std::unique_ptr<ConnectionEntry[]> area(new (std::nothrow) ConnectionEntry[kMaxSnapshotConnections]);
    if (!area) return E_OUTOFMEMORY;
    size_t count = 0;
    RETURN_IF_FAILED(BeginConnectionSnapshot(pin, {area.get(), kMaxSnapshotConnections}, count));
    const std::span snapshot(area.get(), count);
    RETURN_IF_FAILED(DisconnectSnapshot(snapshot));
    return ReconnectSnapshot(graph, type, snapshot);
}

HRESULT Restart(IMediaControl& control, OAFilterState state) {
    if (state == State_Stopped) return S_OK;
    return state == State_Running ? control.Run() : control.Pause();
}

}  // namespace

HRESULT ReconnectFilterPins(IGraphBuilder* graph, IPin* pin, const AM_MEDIA_TYPE* type) {
    RETURN_IF_FAILED(CheckType(type));
    if (!graph || !pin) return E_POINTER;
    ComPtr<IMediaControl> control;
    if (FAILED(QueryAs(graph, control))) return E_NOINTERFACE;

    OAFilterState state = State_Stopped;
    control->GetState(kStateWaitMs, &state);
    if (state != State_Stopped) control->Stop();
    const HRESULT reconnected = ReconnectWhenStopped(graph, *control, pin, type);
    const HRESULT restarted = Restart(*control, state);
    RETURN_IF_FAILED(reconnected);
    RETURN_IF_FAILED(restarted);
    return S_OK;
}

HRESULT ReconnectViaGraph(IUnknown* graph, IPin* pin, const AM_MEDIA_TYPE* type) {
    ComPtr<IGraphBuilder> builder;
    RETURN_IF_FAILED(QueryAs(graph, builder));
    return ReconnectFilterPins(builder.Get(), pin, type);
}

HRESULT ReconnectFromPin(IUnknown* graph, IPin* pin) {
    if (!PeerOf(pin)) return S_OK;
    ComPtr<IGraphBuilder> builder;
    if (FAILED(QueryAs(graph, builder))) return E_UNEXPECTED;
    return ReconnectFilterPins(builder.Get(), pin, nullptr);
}

HRESULT BeginConnectionSnapshot(IPin* pin, std::span<ConnectionEntry> area, size_t& count) {
    if (!pin || !area.data()) return E_POINTER;
    if (area.empty()) return kSnapshotFull;
    const auto filter = OwnerOf(pin);
    if (!filter) return E_FAIL;

    const auto peer = PeerOf(pin);
    const auto peerFilter = OwnerOf(peer.Get());
    count = 1;
    if (!peerFilter) {
        area.front() = {};
        return S_OK;
    }
    area.front() = {filter, ComPtr(pin), peer, peerFilter};
    return AddDownstreamConnections(peerFilter.Get(), area, count);
}

HRESULT AddDownstreamConnections(IBaseFilter* filter, std::span<ConnectionEntry> area, size_t& count) {
    if (!filter) return E_POINTER;
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.Put())) || !pins) return E_OUTOFMEMORY;
    for (ComPtr<IPin> pin;;) {
        const HRESULT result = pins->Next(1, pin.Put(), nullptr);
        if (result == VFW_E_ENUM_OUT_OF_SYNC) {
            pins->Reset();
        } else if (result != S_OK) {
            return S_OK;
        } else if (HasDirection(*pin, PINDIR_OUTPUT)) {
            RETURN_IF_FAILED(AddConnection(pin, area, count));
        }
    }
}

HRESULT DisconnectSnapshot(std::span<const ConnectionEntry> snapshot) {
    RETURN_IF_FAILED(CheckSnapshot(snapshot));
    for (const ConnectionEntry& entry : snapshot) {
        if (!entry.pin || !entry.peer) continue;
        entry.pin->Disconnect();
        entry.peer->Disconnect();
    }
    return S_OK;
}

HRESULT ReconnectSnapshot(IGraphBuilder* graph, const AM_MEDIA_TYPE* type, std::span<const ConnectionEntry> snapshot) {
    RETURN_IF_FAILED(CheckType(type));
    if (!graph) return E_POINTER;
    RETURN_IF_FAILED(CheckSnapshot(snapshot));
    HRESULT firstFailure = S_OK;
    for (const ConnectionEntry& entry : snapshot) {
        const HRESULT result = Connect(*graph, entry, &entry == &snapshot.front() ? type : nullptr);
        if (FAILED(result) && SUCCEEDED(firstFailure)) firstFailure = result;
    }
    return firstFailure;
}

void ReleaseSnapshot(std::span<ConnectionEntry> snapshot) {
    std::ranges::fill(snapshot, ConnectionEntry{});
}

}  // namespace vexa
