// Questions that any COM object in a filter graph can be asked.

#pragma once

#include <windows.h>

#include <unknwn.h>

namespace vexa {

// For diagnostics. The count includes the reference that is taken to learn it.
ULONG GetRefCount(IUnknown* object);

// Asks the service provider of the object's site or, failing that, the object's own.
HRESULT QueryServiceViaSite(IUnknown* object, REFGUID service, REFIID iid, void** out);

}  // namespace vexa
