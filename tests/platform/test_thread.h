// A thread for the Windows tests, whose compiler has no std::thread.

#pragma once

#include <windows.h>

#include <process.h>

#include <bit>
#include <functional>
#include <stdexcept>
#include <utility>

#include "platform/unique_handle.h"

namespace vexa::test {

// Runs a function, which must not throw, on a thread of its own. The destructor waits for it.
class TestThread {
public:
    explicit TestThread(std::function<void()> body)
        : body_(std::move(body)), thread_(std::bit_cast<HANDLE>(_beginthreadex(nullptr, 0, Run, this, 0, nullptr))) {
        if (!thread_) throw std::runtime_error("a thread does not start");
    }
    ~TestThread() { Wait(INFINITE); }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    // Whether the function has returned within that time.
    bool Wait(DWORD milliseconds) const { return WaitForSingleObject(thread_.Get(), milliseconds) == WAIT_OBJECT_0; }

private:
    static unsigned __stdcall Run(void* self) {
        static_cast<TestThread*>(self)->body_();
        return 0;
    }

    std::function<void()> body_;
    UniqueHandle thread_;
};

}  // namespace vexa::test
