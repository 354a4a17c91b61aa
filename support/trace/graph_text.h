// Descriptions of DirectShow samples, pins, filters and graphs, and the trace lines that carry them. Each function
// composes its texts in a ring of four static buffers; a text is for immediate use.

#pragma once

#include <windows.h>

#include <strmif.h>

namespace vexa {

const char* MediaSampleToText(IMediaSample* sample);
const char* SampleTimesToText(IMediaSample* sample);
const char* SampleStartToText(IMediaSample* sample);

const char* FilterToText(IBaseFilter* filter);
const char* PinToText(IPin* pin);
// Describes a pin or a filter. Anything else is "Unknown".
const char* ObjectToText(IUnknown* object);

// While tracing is off, these do not touch their objects.
void TraceFilterInfo(const char* label, IBaseFilter* filter);
void TraceGraph(const char* label, IFilterGraph* graph);
void TraceContainingGraph(const char* label, IPin* pin);
void TracePin(const char* label, IPin* pin);
void TraceMilliseconds(REFERENCE_TIME time);

}  // namespace vexa
