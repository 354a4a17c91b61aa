// The form in which the inverse DCT takes a quantisation table.

#pragma once

#include <array>
#include <cstdint>

#include "codec/block.h"
#include "codec/tables.h"

namespace vexa {

// A coefficient times its dequantiser has this many bits too many.
inline constexpr int kDequantShift = 15;

// All in row-major order.
struct QuantRecord {
    // Each quantiser times its AAN scale factors and 2^18, to 15 significant bits.
    std::array<int64_t, kBlockSize> dequant;

    // For 16-bit lanes: dequant >> kDequantShift modulo 2^16, and the bits that this shift drops.
    Block whole;
    Block fraction;
};

void BuildQuantTable(const QuantTable& table, QuantRecord& record);

}  // namespace vexa
