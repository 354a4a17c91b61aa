// Readable forms of result codes, events, messages and states, for trace lines. A text that has to be composed lies in
// a static buffer, and lasts until the same function is called again on any thread.

#pragma once

#include <windows.h>

namespace vexa {

const char* HresultToText(HRESULT result);
// Empty while tracing is off.
const char* HresultToTextIfEnabled(HRESULT result);
const char* WinsockErrorToText(int code);

const char* GraphEventName(long code);
const char* GraphEventToText(long code, LONG_PTR parameter1, LONG_PTR parameter2);
const char* DvdDomainToText(int domain);
const char* FilterStateToText(int state);

const char* WindowMessageToText(UINT message);
const char* DllReasonToText(DWORD reason);

// Takes FD_ bits. The text lasts for four calls.
const char* SocketEventsToText(unsigned events);

}  // namespace vexa
