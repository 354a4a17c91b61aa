// The functions that make this library an in-process COM server.

#include <windows.h>

#include <objbase.h>
#include <olectl.h>

#include <array>

#include "platform/class_factory.h"
#include "platform/module_lock.h"
#include "transform/decoder_transform.h"
#include "transform/identifiers.h"
#include "transform/registration.h"

namespace vexa {
namespace {

struct ClassFactoryEntry {
    const CLSID& clsid;
    ClassFactory::Creator creator;
};

constexpr std::array ClassFactoryTable = {ClassFactoryEntry{CLSID_ZQVDecPRAX, CMFDecPRAX::CreateInstance}};

HMODULE thisModule = nullptr;

}  // namespace
}  // namespace vexa

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) vexa::thisModule = module;
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (out) *out = nullptr;
    for (const auto& entry : vexa::ClassFactoryTable) {
        if (entry.clsid != clsid) continue;
        const auto factory = vexa::MakeComObject<vexa::ClassFactory>(entry.creator);
        return factory ? factory->QueryInterface(iid, out) : E_OUTOFMEMORY;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() {
    return vexa::ModuleLockCount == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
    return vexa::RegisterServer(vexa::thisModule);
}

STDAPI DllUnregisterServer() {
    vexa::UnregisterServer();
    return S_OK;
}
