/*
 * Supplies the SSE2 versions of two steps, splitting BGR24 pixels by channel and putting
 * coefficients in zigzag order, and installs the vector kernels built on them.
 */
#include "codec/encode/kernels/vector_kernels.h"
#include "codec/vector/sse2.h"

namespace vexa {
namespace {

struct EncodeSse2 : Sse2 {
    // Three rounds of interleaving one half of the 24 bytes with the other sort them by channel.
    static SplitPixels<EncodeSse2> SplitBgr24(const uint8_t* const* rows, ptrdiff_t x) {
        const auto pairs = [&](int first) {
            return InterleaveLow<8>(LoadHalfLanes(rows, 3 * x + first), LoadHalfLanes(rows, 3 * x + first + 12));
        };
        const Words front = pairs(0);
        const Words back = pairs(4);
        // By byte number, `even` starts 0, 6, 12, 18 and `odd` 3, 9, 15, 21, so the last round
        // yields 0, 3, 6 and so on up to 21, then 1, 4, 7.
        const Words even = InterleaveLow<8>(front, Of(_mm_srli_si128(Raw(back), 4)));
        const Words odd = InterleaveLow<8>(Of(_mm_srli_si128(Raw(front), 6)), Of(_mm_srli_si128(Raw(back), 10)));
        return {InterleaveLow<8>(even, odd), InterleaveHigh<8>(even, odd)};
    }

    template <int row, int... word>
    static Words ZigzagRow(const Words* columns, std::integer_sequence<int, word...> /*words*/) {
        return Words{columns[kColumnOfZigzag<row * kBlockSide + word>][kRowOfZigzag<row * kBlockSide + word>]...};
    }
};

}  // namespace

void InstallSse2Kernels(EncodeKernelTable& table) {
    InstallVectorKernels<EncodeSse2>(table);
}

}  // namespace vexa
