// Readable forms of durations, sizes, numbers and variants, for trace lines. Each function composes its texts in a ring
// of at least four static buffers, so one line can hold several; a text is for immediate use.

#pragma once

#include <windows.h>

#include <oaidl.h>

#include <cstdint>

namespace vexa {

// Empty while tracing is off.
const char* MillisecondsToText(int64_t milliseconds);

// In groups of three digits with TRACE_GROUP_DIGITS, and otherwise in bytes, KB or MB.
const char* SizeToText(int64_t size);

const char* Int64ToText(int64_t value);
const char* UInt64ToText(uint64_t value);
const char* DoubleToText(double value);
const char* VariantToText(const VARIANT* variant);

}  // namespace vexa
