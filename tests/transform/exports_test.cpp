#include <windows.h>

#include <doctest/doctest.h>

#include <set>
#include <span>
#include <string>

#include "tests/transform/client.h"

namespace vexa::test {
namespace {

using Names = std::set<std::string>;

// The tables of the DLL as the loader has mapped it.
class LoadedImage {
public:
    Names Exports() const {
        const auto& table = *Directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
        Names names;
        for (const DWORD name : std::span(At<DWORD>(table.AddressOfNames), table.NumberOfNames)) {
            names.insert(At<char>(name));
        }
        return names;
    }

    // In lower case.
    Names ImportedLibraries() const {
        Names names;
        for (const auto* entry = Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT); entry->Name;
             ++entry) {
            std::string name = At<char>(entry->Name);
            names.insert(CharLowerA(name.data()));
        }
        return names;
    }

private:
    template <typename T>
    const T* At(DWORD offset) const {
        return reinterpret_cast<const T*>(base_ + offset);
    }

    template <typename T>
    const T* Directory(int index) const {
        const auto& headers = *At<IMAGE_NT_HEADERS>(At<IMAGE_DOS_HEADER>(0)->e_lfanew);
        return At<T>(headers.OptionalHeader.DataDirectory[index].VirtualAddress);
    }

    DecoderLibrary library_;
    const BYTE* base_ = reinterpret_cast<const BYTE*>(GetModuleHandleW(L"vexadec.dll"));
};

TEST_CASE("The DLL exports the four entry points undecorated and imports only Windows' own libraries") {
    const LoadedImage image;
    CHECK(image.Exports() == Names{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"});
    const Names windows = {"advapi32.dll", "kernel32.dll", "mfplat.dll", "msvcrt.dll",
                           "ole32.dll",    "oleaut32.dll", "user32.dll", "winmm.dll"};
    for (const std::string& name : image.ImportedLibraries()) CHECK_MESSAGE(windows.contains(name), name);
}

}  // namespace
}  // namespace vexa::test
