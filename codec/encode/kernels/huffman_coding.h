// The Huffman coding of a sequential scan's blocks (T.81 F.1.2) for any instruction set. It visits only the
// coefficients that are not zero and appends bits without a branch; stuffing is left to the bit writer.

#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "codec/encode/kernels/kernel_types.h"
#include "codec/tables.h"

namespace vexa {

// The magnitude category of a value, and the bits that tell it from the others of its category (T.81 F.1.2.1.1).
struct ValueBits {
    uint16_t category;
    uint16_t extra;
};

// Nearly all values are small enough to be looked up.
inline constexpr int kSmallValueLimit = 512;
inline constexpr struct SmallValueTable {
    ValueBits bits[2 * kSmallValueLimit]{};

    consteval SmallValueTable() {
        for (int value = -kSmallValueLimit; value < kSmallValueLimit; ++value) {
            const auto category = static_cast<uint16_t>(std::bit_width<unsigned>(value < 0 ? -value : value));
            bits[value + kSmallValueLimit] = {category,
                                              static_cast<uint16_t>(value < 0 ? value + (1 << category) - 1 : value)};
        }
    }
} kSmallValues;

// Scan::FindNonZero gives a mask with bit i set where coefficient i is not zero. Built-in functions stand in for those
// of <bit>, which a file that is compiled for vector instructions must not instantiate.
template <typename Scan>
class HuffmanCoder {
public:
    [[gnu::flatten]] static int Run(const Block* blocks, int mcuCount, const BlockEncoder* coders, int blocksPerMcu,
                                    uint8_t* bits) {
        HuffmanCoder coder(bits);
        for (int mcu = 0; mcu < mcuCount; ++mcu) {
            for (int index = 0; index < blocksPerMcu; ++index) {
                coder.PutBlock(reinterpret_cast<const int16_t*>(blocks++), coders[index]);
            }
        }
        return coder.missing_ < 0 ? kSymbolWithoutCode : static_cast<int>(8 * (coder.next_ - bits) + coder.count_);
    }

private:
    explicit HuffmanCoder(uint8_t* bits) : next_(bits) {}

    void Put(const SymbolCode& code, uint32_t extra = 0, unsigned extraCount = 0) {
        missing_ |= code.length - 1;
        const unsigned count = code.length + extraCount;
        pending_ = pending_ << count | (code.code << extraCount | extra);
        count_ += count;
        const uint64_t word = __builtin_bswap64(pending_ << (-count_ % 64));
        __builtin_memcpy(next_, &word, sizeof word);
        next_ += count_ / 8;
        count_ %= 8;
    }

    void PutLargeValue(const SymbolCode* table, size_t run, int value) {
        const unsigned category = 32 - __builtin_clz(value < 0 ? -value : value);
        const unsigned extraCount = category % kCategoryWithoutBits;
        const uint32_t extra = (value < 0 ? value - 1 : value) & ((1U << extraCount) - 1);
        Put(table[(run * kCategoriesPerRun + category) % kMaxHuffSymbols], extra, extraCount);
    }

    void PutValue(const SymbolCode* table, size_t run, int value) {
        if (value < -kSmallValueLimit || value >= kSmallValueLimit) [[unlikely]] {
            return PutLargeValue(table, run, value);
        }
        const ValueBits& bits = kSmallValues.bits[value + kSmallValueLimit];
        Put(table[run * kCategoriesPerRun + bits.category], bits.extra, bits.category);
    }

    void PutBlock(const int16_t* block, const BlockEncoder coder) {
        uint64_t remaining = Scan::FindNonZero(block) >> 1;
        PutValue(coder.dc, 0, block[0] - *coder.predictor);
        *coder.predictor = block[0];

        const int16_t* ac = block + 1;
        size_t next = 0;
        for (; remaining != 0; remaining &= remaining - 1) {
            const size_t index = static_cast<unsigned>(__builtin_ctzll(remaining));
            size_t run = index - next;
            for (; __builtin_expect(run >= kZeroRunLength, 0); run -= kZeroRunLength) Put(coder.ac[kZeroRun]);
            PutValue(coder.ac, run, ac[index]);
            next = index + 1;
        }
        if (next != kBlockSize - 1) Put(coder.ac[kEndOfBlock]);
    }

    uint8_t* next_;
    uint64_t pending_ = 0;  // Its low count_ bits are the first of the byte at next_.
    unsigned count_ = 0;
    int missing_ = 0;  // Negative once a code had no length.
};

}  // namespace vexa
