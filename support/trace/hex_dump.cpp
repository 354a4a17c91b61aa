#include "support/trace/hex_dump.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "support/trace/trace.h"

namespace vexa {
namespace {

constexpr size_t kBytesPerLine = 16;
constexpr size_t kNumberWidth = 3;

// The columns of a hex line, which starts with a newline and a space.
constexpr size_t kNumbersColumn = 2;
constexpr size_t kCharactersColumn = kNumbersColumn + kBytesPerLine * kNumberWidth + 1;

std::span<const BYTE> AtMost(size_t count, std::span<const BYTE> bytes) {
    return bytes.first(std::min(count, bytes.size()));
}

}  // namespace

void TraceHexDump(const char* title, std::span<const BYTE> bytes) {
    if (!IsTraceEnabled()) return;
    if (title) TraceMessage("%s", title);
    for (size_t offset = 0; offset < bytes.size(); offset += kBytesPerLine) TraceHexLine(bytes.subspan(offset));
}

void TraceHexDumpEnds(const char* title, std::span<const BYTE> bytes) {
    if (!IsTraceEnabled()) return;
    TraceMessage("\n%s (%zu):", title, bytes.size());
    if (!bytes.empty()) TraceHexLine(bytes);
    if (bytes.size() > kBytesPerLine) TraceHexLine(bytes.last(std::min(kBytesPerLine, bytes.size() - kBytesPerLine)));
}

void TraceHexLine(std::span<const BYTE> bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<char, kCharactersColumn + kBytesPerLine + 1> line{'\n'};
    std::fill(&line[1], &line[kCharactersColumn], ' ');
    char* number = &line[kNumbersColumn];
    char* character = &line[kCharactersColumn];
    for (const BYTE byte : AtMost(kBytesPerLine, bytes)) {
        number[0] = kDigits[byte >> 4];
        number[1] = kDigits[byte & 0xF];
        number += kNumberWidth;
        *character++ = std::isgraph(byte) ? static_cast<char>(byte) : '.';
    }
    TraceOutput(line.data());
}

void TraceHexBytes(std::span<const BYTE> bytes) {
    if (!IsTraceEnabled()) return;
    std::array<char, kTraceLineSize + kNumberWidth> text{};
    char* end = text.data();
    for (const BYTE byte : AtMost(kTraceLineSize / kNumberWidth + 1, bytes)) {
        end += std::snprintf(end, kNumberWidth + 1, " %02x", byte);
    }
    TraceMessage("%s", text.data());
}

}  // namespace vexa
