#include "support/filter_graph/stream_timing.h"

#include "platform/hresult.h"
#include "support/filter_graph/filter_identity.h"
#include "support/filter_graph/graph_access.h"
#include "support/media_types/frame_timing.h"

namespace vexa {

HRESULT GetUpstreamFrameRate(IPin* pin, double* rate) {
    if (!pin || !rate) return E_POINTER;
    CMediaTypeHolder type;
    if (const HRESULT result = pin->ConnectionMediaType(&type); result != S_OK) return result;
    *rate = GetAvgTimePerFrame(type) > 0 ? GetFrameRate(type) : 0;
    if (*rate > 0) return S_OK;

    PIN_DIRECTION direction{};
    RETURN_IF_FAILED(pin->QueryDirection(&direction));
    if (direction == PINDIR_OUTPUT) {
        const auto filter = OwnerOf(pin);
        return filter ? GetUpstreamFrameRateFromFilter(filter.Get(), rate) : S_OK;
    }
    const auto peer = PeerOf(pin);
    return peer ? GetUpstreamFrameRate(peer.Get(), rate) : S_OK;
}

HRESULT GetUpstreamFrameRateFromFilter(IBaseFilter* filter, double* rate) {
    if (!filter || !rate) return E_POINTER;
    ComPtr<IEnumPins> pins;
    RETURN_IF_FAILED(filter->EnumPins(pins.Put()));
    for (ComPtr<IPin> pin;;) {
        if (const HRESULT result = pins->Next(1, pin.Put(), nullptr); result != S_OK) return result;
        const bool isVideoInput =
            HasDirection(*pin, PINDIR_INPUT) && GetConnectionKind(pin.Get()) == ConnectionKind::Video;
        if (isVideoInput && GetUpstreamFrameRate(pin.Get(), rate) == S_OK) return S_OK;
    }
}

HRESULT MediaTimeToFrame(IUnknown* object, REFERENCE_TIME time, LONG& frame) {
    if (!object) return E_UNEXPECTED;
    ComPtr<IMediaSeeking> seeking;
    RETURN_IF_FAILED(QueryAs(object, seeking));
    LONGLONG converted = 0;
    const HRESULT result = seeking->ConvertTimeFormat(&converted, &TIME_FORMAT_FRAME, time, &TIME_FORMAT_MEDIA_TIME);
    if (SUCCEEDED(result)) frame = static_cast<LONG>(converted);
    return result;
}

}  // namespace vexa
