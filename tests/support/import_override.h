// Replaces a Windows function for the code of the test program, to make it fail or to see what it is given.

#pragma once

#include <windows.h>

#include <doctest/doctest.h>

#include <algorithm>
#include <span>

namespace vexa::test {

class ImportOverride {
public:
    template <typename Function>
    ImportOverride(Function* original, Function* replacement) {
        const std::span<void*> table = ImportAddressTable();
        const auto slot = std::ranges::find(table, reinterpret_cast<void*>(original));
        REQUIRE(slot != table.end());
        slot_ = &*slot;
        DWORD protection = 0;
        REQUIRE(VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection));
        // The compiler takes the table for constant, and might read `original` from it again after this change.
        original_ = InterlockedExchangePointer(slot_, reinterpret_cast<void*>(replacement));
    }
    ~ImportOverride() { *slot_ = original_; }
    ImportOverride(const ImportOverride&) = delete;
    ImportOverride& operator=(const ImportOverride&) = delete;

private:
    static std::span<void*> ImportAddressTable() {
        auto* image = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
        auto* headers =
            reinterpret_cast<IMAGE_NT_HEADERS*>(image + reinterpret_cast<IMAGE_DOS_HEADER*>(image)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& table = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IAT];
        return {reinterpret_cast<void**>(image + table.VirtualAddress), table.Size / sizeof(void*)};
    }

    void* original_ = nullptr;
    void** slot_ = nullptr;
};

}  // namespace vexa::test
