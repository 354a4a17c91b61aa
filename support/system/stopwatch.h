// Measures elapsed time on the performance counter, or on the tick count when the counter fails, and traces work that
// took too long.

#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "support/system/printf_format.h"
#include "support/system/process_heap.h"

namespace vexa {

// Any number of threads may call GetElapsedMs at once. Everything else needs the stopwatch to itself.
class CStopwatch {
public:
    // Starts at once. A name is a trace format with one %s: the destructor traces it with the elapsed time if that
    // exceeds the threshold.
    explicit CStopwatch(const char* name = nullptr, int thresholdMs = -1, HRESULT* result = nullptr);
    ~CStopwatch();
    CStopwatch(const CStopwatch&) = delete;
    CStopwatch& operator=(const CStopwatch&) = delete;

    // The runs banked by AddElapsed and the present one. On the counter it stops at INT32_MAX.
    int64_t GetElapsedMs() const;

    // Begins a new run and keeps the banked time. After a failure the stopwatch runs on the tick count.
    HRESULT Restart();
    HRESULT Reset(const char* name);

    // Banks the present run. Calling Restart later makes the time between a pause.
    HRESULT AddElapsed();
    void Advance(uint32_t milliseconds);

    // "005ms" or "61.234s", valid until this stopwatch formats again.
    const char* FormatElapsed();
    const char* FormatElapsed(uint32_t milliseconds);

    VEXA_PRINTF_FORMAT(3) void TraceIfSlower(int thresholdMs, const char* format, ...) const;
    // `format` has one %s, for the elapsed time.
    void TraceElapsedIfSlower(int thresholdMs, const char* format);

private:
    std::optional<int64_t> CountsSinceStart() const;
    bool IsSlowerThan(int thresholdMs) const;

    std::unique_ptr<char, ProcessHeapDeleter> name_;
    int64_t frequency_ = 0;
    std::optional<int64_t> startCount_;  // Empty while the counter is unusable.
    int64_t bankedCounts_ = 0;
    DWORD startTick_ = 0;
    DWORD bankedMs_ = 0;
    std::array<char, 50> text_{};
    int thresholdMs_;
};

}  // namespace vexa
