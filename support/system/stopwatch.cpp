#include "support/system/stopwatch.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/time_units.h"
#include "support/system/last_error.h"
#include "support/trace/trace.h"

namespace vexa {
namespace {

// value * multiplier / divisor, split so that a counter of several gigahertz cannot overflow the product.
int64_t Scale(int64_t value, int64_t multiplier, int64_t divisor) {
    return value / divisor * multiplier + value % divisor * multiplier / divisor;
}

}  // namespace

CStopwatch::CStopwatch(const char* name, int thresholdMs, HRESULT* result) : thresholdMs_(thresholdMs) {
    const HRESULT started = Reset(name);
    if (result) *result = started;
}

CStopwatch::~CStopwatch() {
    if (name_) TraceElapsedIfSlower(thresholdMs_, name_.get());
}

int64_t CStopwatch::GetElapsedMs() const {
    if (const std::optional<int64_t> counts = CountsSinceStart()) {
        return std::min<int64_t>(Scale(*counts + bankedCounts_, kMsPerSecond, frequency_), INT32_MAX);
    }
    return DWORD{GetTickCount() - startTick_ + bankedMs_};
}

HRESULT CStopwatch::Restart() {
    startTick_ = GetTickCount();
    startCount_.reset();
    LARGE_INTEGER reading;
    if (frequency_ == 0) {
        if (!QueryPerformanceFrequency(&reading)) return HResultFromLastError();
        frequency_ = reading.QuadPart;
    }
    if (!QueryPerformanceCounter(&reading)) return HResultFromLastError();
    if (frequency_ != 0) startCount_ = reading.QuadPart;
    return S_OK;
}

HRESULT CStopwatch::Reset(const char* name) {
    name_.reset();
    if (name) {
        const size_t size = std::strlen(name) + 1;
        name_.reset(static_cast<char*>(ProcessHeapAlloc(size)));
        if (!name_) return E_OUTOFMEMORY;
        std::memcpy(name_.get(), name, size);
    }
    return Restart();
}

HRESULT CStopwatch::AddElapsed() {
    // Each clock banks the run in its own unit, because the next reading may come from either.
    const DWORD ticks = GetTickCount() - startTick_;
    bankedMs_ += ticks;
    bankedCounts_ += CountsSinceStart().value_or(Scale(ticks, frequency_, kMsPerSecond));
    return S_OK;
}

void CStopwatch::Advance(uint32_t milliseconds) {
    startTick_ -= milliseconds;
    if (startCount_) *startCount_ -= Scale(milliseconds, frequency_, kMsPerSecond);
}

const char* CStopwatch::FormatElapsed() {
    return FormatElapsed(static_cast<uint32_t>(GetElapsedMs()));
}

const char* CStopwatch::FormatElapsed(uint32_t milliseconds) {
    if (milliseconds < kMsPerSecond) {
        std::snprintf(text_.data(), text_.size(), "%03ums", milliseconds);
    } else {
        std::snprintf(text_.data(), text_.size(), "%u.%03us", milliseconds / kMsPerSecond, milliseconds % kMsPerSecond);
    }
    return text_.data();
}

void CStopwatch::TraceIfSlower(int thresholdMs, const char* format, ...) const {
    if (!IsSlowerThan(thresholdMs)) return;
    va_list arguments;
    va_start(arguments, format);
    TraceVMessage(format, arguments);
    va_end(arguments);
}

void CStopwatch::TraceElapsedIfSlower(int thresholdMs, const char* format) {
    if (IsSlowerThan(thresholdMs)) TraceMessage(format, FormatElapsed());
}

std::optional<int64_t> CStopwatch::CountsSinceStart() const {
    LARGE_INTEGER now;
    if (!startCount_ || !QueryPerformanceCounter(&now)) return std::nullopt;
    return now.QuadPart - *startCount_;
}

bool CStopwatch::IsSlowerThan(int thresholdMs) const {
    return static_cast<int32_t>(GetElapsedMs()) > thresholdMs;
}

}  // namespace vexa
