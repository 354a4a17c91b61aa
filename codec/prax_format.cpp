#include "codec/prax_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace vexa {
namespace {

constexpr uint8_t kSamplingLayoutMask = 0x70;
constexpr std::array<std::pair<uint8_t, ColorType>, 4> kSamplingBytes{
    {{0x00, ColorType::YCC422}, {0x10, ColorType::YCC420}, {0x20, ColorType::YCC444}, {0x60, ColorType::Gray}}};

constexpr uint8_t kPayloadMask = 0x5A;

}  // namespace

std::optional<ColorType> ColorTypeOfSamplingByte(uint8_t sampling) {
    for (const auto& [bits, colorType] : kSamplingBytes) {
        if (bits == (sampling & kSamplingLayoutMask)) return colorType;
    }
    return std::nullopt;
}

std::optional<uint8_t> SamplingByteOf(ColorType colorType, bool interlaced) {
    for (const auto& [bits, known] : kSamplingBytes) {
        if (known == colorType) return static_cast<uint8_t>(bits | (interlaced ? kPRAXSamplingInterlaced : 0));
    }
    return std::nullopt;
}

void ApplyPayloadTransform(std::span<uint8_t> bytes, int64_t position, const PayloadRange& range) {
    const int64_t first = std::max(position, range.start);
    const int64_t end = std::min(position + static_cast<int64_t>(bytes.size()), range.end);
    if (first >= end) return;
    bytes = bytes.subspan(static_cast<size_t>(first - position), static_cast<size_t>(end - first));

    // The decoder passes over every PRAX frame twice, so this goes a word at a time.
    constexpr size_t kWordMask = SIZE_MAX / UINT8_MAX * kPayloadMask;
    for (size_t word = 0; bytes.size() >= sizeof word; bytes = bytes.subspan(sizeof word)) {
        std::memcpy(&word, bytes.data(), sizeof word);
        word ^= kWordMask;
        std::memcpy(bytes.data(), &word, sizeof word);
    }
    for (uint8_t& byte : bytes) byte ^= kPayloadMask;
}

}  // namespace vexa
