// The 8 x 8 block and the orders in which its 64 values are kept.

#pragma once

#include <array>
#include <cstdint>

namespace vexa {

inline constexpr int kBlockSide = 8;
inline constexpr int kBlockSize = kBlockSide * kBlockSide;
inline constexpr int kMaxComponents = 4;
inline constexpr int kMaxSamplingFactor = 4;
inline constexpr int kMaxMcuSide = kMaxSamplingFactor * kBlockSide;
inline constexpr int kMaxBlocksPerMcu = 64;

// Coefficients or samples. The alignment suits the widest vector kernels.
struct alignas(32) Block : std::array<int16_t, kBlockSize> {};

using BlockOrder = std::array<uint8_t, kBlockSize>;

// The row-major position of each zigzag index (T.81 Figure A.6).
inline constexpr BlockOrder kZigzagToNatural = [] {
    BlockOrder order{};
    int index = 0;
    for (int diagonal = 0; diagonal < 2 * kBlockSide - 1; ++diagonal) {
        for (int step = 0; step <= diagonal; ++step) {
            const int row = diagonal % 2 != 0 ? step : diagonal - step;
            const int column = diagonal - row;
            if (row < kBlockSide && column < kBlockSide) {
                order[index++] = static_cast<uint8_t>(row * kBlockSide + column);
            }
        }
    }
    return order;
}();

inline constexpr BlockOrder kNaturalToZigzag = [] {
    BlockOrder order{};
    for (uint8_t index = 0; index < kBlockSize; ++index) order[kZigzagToNatural[index]] = index;
    return order;
}();

}  // namespace vexa
