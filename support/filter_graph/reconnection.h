// Reconnects an output pin and everything downstream of it, so that a change of media type reaches every filter.

#pragma once

#include <windows.h>

#include <strmif.h>

#include <span>

#include "platform/com_ptr.h"

namespace vexa {

inline constexpr size_t kMaxSnapshotConnections = 16384;
inline constexpr HRESULT kSnapshotFull = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);

// One connection of a snapshot. It keeps both ends alive while they are apart.
struct ConnectionEntry {
    ComPtr<IBaseFilter> filter;  // The owner of `pin`, in the first entry only.
    ComPtr<IPin> pin;
    ComPtr<IPin> peer;
    ComPtr<IBaseFilter> peerFilter;
};

// Stops the graph, remakes the connections, and puts the graph back in its state whatever the outcome. `type`, which
// may be null, is for the pin's own connection. Nothing else may change the graph's state meanwhile.
HRESULT ReconnectFilterPins(IGraphBuilder* graph, IPin* pin, const AM_MEDIA_TYPE* type);
HRESULT ReconnectViaGraph(IUnknown* graph, IPin* pin, const AM_MEDIA_TYPE* type);
// Leaves the graph alone when the pin is null or unconnected.
HRESULT ReconnectFromPin(IUnknown* graph, IPin* pin);

// The steps of a reconnection. A snapshot is the first `count` entries of `area`; it lists each connection once, depth
// first, and kSnapshotFull says that the area was too small.
HRESULT BeginConnectionSnapshot(IPin* pin, std::span<ConnectionEntry> area, size_t& count);
HRESULT AddDownstreamConnections(IBaseFilter* filter, std::span<ConnectionEntry> area, size_t& count);
HRESULT DisconnectSnapshot(std::span<const ConnectionEntry> snapshot);
// Tries every connection, and gives the failure of the first that could not be made.
HRESULT ReconnectSnapshot(IGraphBuilder* graph, const AM_MEDIA_TYPE* type, std::span<const ConnectionEntry> snapshot);
void ReleaseSnapshot(std::span<ConnectionEntry> snapshot);

}  // namespace vexa
