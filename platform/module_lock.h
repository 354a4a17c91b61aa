// The count that keeps this module loaded: one for each live object and one for each lock taken on a class factory.

#pragma once

#include <atomic>
#include <cstdint>

namespace vexa {

inline std::atomic<int32_t> ModuleLockCount = 0;

// The first base of an object that keeps the module loaded, so that the lock outlasts everything else in it.
class BaseObject {
public:
    BaseObject() { ++ModuleLockCount; }
    virtual ~BaseObject() { --ModuleLockCount; }
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;
};

}  // namespace vexa
