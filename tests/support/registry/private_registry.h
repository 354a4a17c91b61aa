// Points the registry's roots at empty keys for a scope, so that a test neither sees nor changes the real ones.

#pragma once

#include <windows.h>

#include <doctest/doctest.h>

#include <array>
#include <map>
#include <string>

#include "platform/unique_handle.h"

namespace vexa::test {

// Opens the key if it exists and creates it otherwise, so callers need not know which. A test can
// ask for fewer rights to provoke a refusal.
inline UniqueKey MakeKey(HKEY root, const std::string& subkey, REGSAM access = KEY_ALL_ACCESS) {
    UniqueKey key;
    REQUIRE(RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, access, nullptr, key.Put(), nullptr) == ERROR_SUCCESS);
    return key;
}

// Opens without creating, so the question does not change its own answer.
inline bool KeyExists(HKEY root, const std::string& subkey) {
    UniqueKey key;
    return RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

using Values = std::map<std::string, std::string>;

inline void PutStrings(HKEY root, const std::string& subkey, const Values& values) {
    const UniqueKey key = MakeKey(root, subkey);
    for (const auto& [name, text] : values) {
        const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
        // The size of a REG_SZ includes the terminator, hence the + 1.
        REQUIRE(RegSetValueExA(key.Get(), name.c_str(), 0, REG_SZ, bytes, text.size() + 1) == ERROR_SUCCESS);
    }
}

// Every value of a key. A REG_DWORD reads as "#7", and whatever is neither that nor a terminated REG_SZ as "?".
inline Values ValuesOf(HKEY root, const std::string& subkey) {
    // A missing key is created here and reads as empty. Use KeyExists to tell the two apart.
    const UniqueKey key = MakeKey(root, subkey);
    Values values;
    for (DWORD index = 0;; ++index) {
        char name[64];
        // Zeroed, so that data without a terminator still ends as text. DWORDs give the alignment
        // that reading a number needs.
        DWORD data[256] = {};
        DWORD nameSize = sizeof name;
        DWORD size = sizeof data;
        DWORD type = 0;
        // Any error ends the list, not just its end: a name over 63 characters or data over 1024
        // bytes would cut it short.
        if (RegEnumValueA(key.Get(), index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &size)) {
            break;
        }
        const std::string text = reinterpret_cast<const char*>(data);
        // "abc" must be stored in 4 bytes. Another size means a missing terminator or characters
        // behind it.
        values[name] = type == REG_SZ && size == text.size() + 1 ? text : "?";
        if (type == REG_DWORD) values[name] = "#" + std::to_string(data[0]);
    }
    return values;
}

class PrivateRegistry {
public:
    PrivateRegistry() {
        const UniqueKey home = MakeKey(HKEY_CURRENT_USER, home_);
        for (size_t i = 0; i < roots_.size(); ++i) {
            // The new keys are made through the handle of the home key, so they land there
            // whichever roots are already redirected.
            REQUIRE(RegOverridePredefKey(roots_[i], MakeKey(home.Get(), std::to_string(i)).Get()) == ERROR_SUCCESS);
        }
    }
    ~PrivateRegistry() {
        // The roots must be restored first. The home key lies under the real HKEY_CURRENT_USER,
        // and the path would otherwise be looked up inside the private one and the tree left
        // behind.
        for (HKEY root : roots_) RegOverridePredefKey(root, nullptr);
        RegDeleteTreeA(HKEY_CURRENT_USER, home_.c_str());
    }

private:
    // The process id keeps test runs at the same time out of each other's keys.
    std::string home_ = "Software\\VexaTest" + std::to_string(GetCurrentProcessId());
    std::array<HKEY, 3> roots_ = {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};
};

}  // namespace vexa::test
