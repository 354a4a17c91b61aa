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

void CopyWithPayloadTransform(std::span<const uint8_t> from, std::span<uint8_t> to, int64_t position,
                              const PayloadRange& range) {
    if (from.empty()) return;
    const auto size = std::ssize(from);
    const auto first = static_cast<size_t>(std::clamp<int64_t>(range.start - position, 0, size));
    const auto end = static_cast<size_t>(std::clamp<int64_t>(range.end - position, static_cast<int64_t>(first), size));
    if (from.data() != to.data()) {
        std::memcpy(to.data(), from.data(), first);
        std::memcpy(to.data() + end, from.data() + end, from.size() - end);
    }

    // The decoder takes every byte of a PRAX payload through here, so this goes a word at a time.
    constexpr size_t kWordMask = SIZE_MAX / UINT8_MAX * kPayloadMask;
    size_t index = first;
    for (size_t word = 0; end - index >= sizeof word; index += sizeof word) {
        std::memcpy(&word, &from[index], sizeof word);
        word ^= kWordMask;
        std::memcpy(&to[index], &word, sizeof word);
    }
    for (; index < end; ++index) to[index] = static_cast<uint8_t>(from[index] ^ kPayloadMask);
}

}  // namespace vexa
