#include "support/filter_graph/graph_access.h"

#include <algorithm>

namespace vexa {

PinInfo::PinInfo(IPin* pin) {
    PIN_INFO info{};
    if (pin) result = pin->QueryPinInfo(&info);
    if (FAILED(result)) return;
    filter = ComPtr<IBaseFilter>::Adopt(info.pFilter);
    std::copy_n(info.achName, name.size() - 1, name.begin());
}

FilterInfo::FilterInfo(IBaseFilter* filter) {
    FILTER_INFO info{};
    if (filter) result = filter->QueryFilterInfo(&info);
    if (FAILED(result)) return;
    graph = ComPtr<IFilterGraph>::Adopt(info.pGraph);
    std::copy_n(info.achName, name.size() - 1, name.begin());
}

ComPtr<IBaseFilter> OwnerOf(IPin* pin) {
    return PinInfo(pin).filter;
}

ComPtr<IPin> PeerOf(IPin* pin) {
    ComPtr<IPin> peer;
    if (pin) pin->ConnectedTo(peer.Put());
    return peer;
}

bool HasDirection(IPin& pin, PIN_DIRECTION direction) {
    PIN_DIRECTION actual{};
    return SUCCEEDED(pin.QueryDirection(&actual)) && actual == direction;
}

}  // namespace vexa
