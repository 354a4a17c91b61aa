#include "support/registry/numbered_list.h"

#include <algorithm>

#include "platform/hresult.h"
#include "support/registry/registry_access.h"

namespace vexa {
namespace {

// S_OK when the text is listed and S_FALSE when it is not. A value that cannot be read is a failure, because taking its
// number for a free one would overwrite it.
HRESULT Search(HKEY key, std::string_view text, DWORD& number) {
    RegistryValue value;
    for (number = 0;; ++number) {
        const HRESULT result = value.Read(key, NumberName(number).Text());
        if (result == kRegistryNotFound) return S_FALSE;
        RETURN_IF_FAILED(result);
        if (!value.IsString()) return S_FALSE;
        if (value.Size() == text.size() + 1 && value.Text() == text) return S_OK;
    }
}

HRESULT CloseGap(HKEY key, DWORD gap) {
    RegistryValue value;
    for (;; ++gap) {
        const NumberName next(gap + 1);
        const HRESULT result = value.Read(key, next.Text());
        if (result == kRegistryNotFound) return S_OK;
        RETURN_IF_FAILED(result);
        RETURN_IF_FAILED(value.Write(key, NumberName(gap).Text()));
        RETURN_IF_FAILED(DeleteRegValue(key, next.Text()));
    }
}

bool OneContainsTheOther(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return false;
    return a.find(b) != std::string_view::npos || b.find(a) != std::string_view::npos;
}

}  // namespace

bool FindInNumberedList(HKEY key, std::string_view text, DWORD& number) {
    return Search(key, text, number) == S_OK;
}

HRESULT AddToNumberedList(HKEY key, const char* text) {
    DWORD number = 0;
    const HRESULT listed = Search(key, text, number);
    return listed == S_FALSE ? SetRegString(key, NumberName(number).Text(), text) : listed;
}

HRESULT RemoveFromNumberedList(HKEY key, const char* text) {
    DWORD number = 0;
    const HRESULT listed = Search(key, text, number);
    RETURN_IF_FAILED(listed);
    if (listed == S_FALSE) return S_OK;
    RETURN_IF_FAILED(DeleteRegValue(key, NumberName(number).Text()));
    return CloseGap(key, number);
}

HRESULT RemoveMatchingValues(HKEY key, std::span<const char* const> texts) {
    HRESULT failure = S_OK;
    RegistryValue value;
    const auto matches = [&](const char* text) { return OneContainsTheOther(value.Text(), text); };
    const auto removeIfMatching = [&](const char* name) {
        if (FAILED(value.Read(key, name)) || !value.IsString() || std::ranges::none_of(texts, matches)) return S_OK;
        const HRESULT result = DeleteRegValue(key, name);
        if (SUCCEEDED(result)) return kValueDeleted;
        failure = result;
        return S_OK;
    };
    RETURN_IF_FAILED(ForEachRegValue(key, removeIfMatching));
    return failure;
}

}  // namespace vexa
