// Frame rates and frame numbers of the streams in a filter graph.

#pragma once

#include <windows.h>

#include <strmif.h>

namespace vexa {

// The rate of the pin's connection or, when its frame time is 0, of the nearest video connection upstream that has one.
// A search that finds none succeeds with a rate of 0.
HRESULT GetUpstreamFrameRate(IPin* pin, double* rate);

// Asks the filter's video inputs in turn. S_FALSE when none of them leads to a rate.
HRESULT GetUpstreamFrameRateFromFilter(IBaseFilter* filter, double* rate);

// Converts through the object's IMediaSeeking.
HRESULT MediaTimeToFrame(IUnknown* object, REFERENCE_TIME time, LONG& frame);

}  // namespace vexa
