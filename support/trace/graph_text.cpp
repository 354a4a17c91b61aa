#include "support/trace/graph_text.h"

#include <vfwmsgs.h>

#include "platform/time_units.h"
#include "support/filter_graph/graph_access.h"
#include "support/registry/class_names.h"
#include "support/trace/code_text.h"
#include "support/trace/number_text.h"
#include "support/trace/text_ring.h"
#include "support/trace/trace.h"

namespace vexa {
namespace {

using SampleText = TextRing<4, 100>;
using ObjectText = TextRing<4, 500>;

const char* TimeToText(REFERENCE_TIME time) {
    if (time == INT64_MAX) return "MAX_INT64";
    if (time == -INT64_MAX) return "MIN_INT64";
    return MillisecondsToText(time / kTicksPerMs);
}

struct TimeTexts {
    const char* start;
    const char* stop;
};

TimeTexts TimesOf(IMediaSample& sample) {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    switch (sample.GetTime(&start, &stop)) {
        case S_OK: return {TimeToText(start), TimeToText(stop)};
        case VFW_S_NO_STOP_TIME: return {TimeToText(start), "NULL"};
        default: return {"NO TIME", "NO TIME"};
    }
}

void TraceGraphOfFilter(const char* label, const wchar_t* pinName, IBaseFilter* filter) {
    const FilterInfo info(filter);
    if (FAILED(info.result)) {
        TraceMessage("\nTraceContainingGraph: %s. PinName=%ls, Error %s calling pFilter->QueryFilterInfo", label,
                     pinName, HresultToTextIfEnabled(info.result));
    } else if (!info.graph) {
        TraceMessage("\nTraceContainingGraph: %s. PinName=%ls, FilterName=%ls, pGraph=NULL", label, pinName,
                     info.name.data());
    } else {
        TraceMessage("\nTraceContainingGraph: %s. PinName=%ls, FilterName=%ls", label, pinName, info.name.data());
        TraceGraph("TraceContainingGraph", info.graph.Get());
    }
}

}  // namespace

const char* MediaSampleToText(IMediaSample* sample) {
    static SampleText text;
    if (!sample) return "NULL";
    return text.Format("%s, %ld%s%s", TimesOf(*sample).start, sample->GetActualDataLength(),
                       sample->IsPreroll() == S_OK ? ", Preroll" : "", sample->IsSyncPoint() == S_OK ? ", Sync" : "");
}

const char* SampleTimesToText(IMediaSample* sample) {
    static SampleText text;
    if (!sample) return "NULL";
    const auto [start, stop] = TimesOf(*sample);
    return text.Format("%s, %s", start, stop);
}

const char* SampleStartToText(IMediaSample* sample) {
    return sample ? TimesOf(*sample).start : "NULL";
}

const char* FilterToText(IBaseFilter* filter) {
    static ObjectText text;
    if (!filter) return "(NULL)";
    CLSID clsid{};
    const bool hasClass = SUCCEEDED(filter->GetClassID(&clsid));
    const auto braced = BracedText(clsid);
    const wchar_t* clsidText = hasClass ? braced.data() : L"Unknown CLSID";

    const FilterInfo info(filter);
    if (FAILED(info.result)) {
        return text.Format("Error %s calling QueryFilterInfo. FilterCLSID=%ls", HresultToTextIfEnabled(info.result),
                           clsidText);
    }
    if (const wchar_t* className = ClsidNameFromText(clsidText)) {
        return text.Format("Filter=(Name=%ls, CLSID=%ls, Name2=%ls)", info.name.data(), clsidText, className);
    }
    return text.Format("Filter=(Name=%ls, CLSID=%ls)", info.name.data(), clsidText);
}

const char* PinToText(IPin* pin) {
    static ObjectText text;
    if (!pin) return "(NULL)";
    const PinInfo info(pin);
    if (FAILED(info.result)) return text.Format("Error %s calling QueryPinInfo", HresultToTextIfEnabled(info.result));
    if (!info.filter) return text.Format("Filter = NULL, PinName=%ls", info.name.data());
    return text.Format("%s PinName=%ls", FilterToText(info.filter.Get()), info.name.data());
}

const char* ObjectToText(IUnknown* object) {
    if (ComPtr<IPin> pin; SUCCEEDED(QueryAs(object, pin))) return PinToText(pin.Get());
    if (ComPtr<IBaseFilter> filter; SUCCEEDED(QueryAs(object, filter))) return FilterToText(filter.Get());
    return "Unknown";
}

void TraceFilterInfo(const char* label, IBaseFilter* filter) {
    if (IsTraceEnabled()) TraceMessage("\nTraceFilterInfo: %s - %s", label, FilterToText(filter));
}

void TraceGraph(const char* label, IFilterGraph* graph) {
    if (!IsTraceEnabled()) return;
    ComPtr<IEnumFilters> filters;
    if (const HRESULT result = graph ? graph->EnumFilters(filters.Put()) : E_POINTER; FAILED(result)) {
        TraceMessage("\nTraceGraph: %s - EnumFilters failed %s", label, HresultToTextIfEnabled(result));
        return;
    }
    TraceMessage("\nTraceGraph: %s - Filters:", label);
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Put(), nullptr) == S_OK) TraceFilterInfo(label, filter.Get());
}

void TraceContainingGraph(const char* label, IPin* pin) {
    if (!IsTraceEnabled()) return;
    const PinInfo info(pin);
    if (FAILED(info.result)) {
        TraceMessage("\nTraceContainingGraph: %s. Error %s calling QueryPinInfo", label,
                     HresultToTextIfEnabled(info.result));
    } else if (!info.filter) {
        TraceMessage("\nTraceContainingGraph: %s: Pin Name=%ls. pFilter=NULL", label, info.name.data());
    } else {
        TraceGraphOfFilter(label, info.name.data(), info.filter.Get());
    }
}

void TracePin(const char* label, IPin* pin) {
    if (IsTraceEnabled()) TraceMessage("\n%s: %s", label, PinToText(pin));
}

void TraceMilliseconds(REFERENCE_TIME time) {
    TraceMessage(" %-8lld", time / kTicksPerMs);
}

}  // namespace vexa
