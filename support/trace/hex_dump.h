// Traces bytes in hexadecimal.

#pragma once

#include <windows.h>

#include <span>

namespace vexa {

// The title, then a line for every 16 bytes.
void TraceHexDump(const char* title, std::span<const BYTE> bytes);

// The title and the size, then only the first and the last 16 bytes.
void TraceHexDumpEnds(const char* title, std::span<const BYTE> bytes);

// Up to 16 bytes as numbers and as characters, whatever TRACE_ENABLED says.
void TraceHexLine(std::span<const BYTE> bytes);

// Only the numbers, added to the present line.
void TraceHexBytes(std::span<const BYTE> bytes);

}  // namespace vexa
