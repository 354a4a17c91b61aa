#include "codec/encode/kernels/vector_kernels.h"
#include "codec/vector/avx2.h"

namespace vexa {
namespace {

struct EncodeAvx2 : Avx2 {
    // The second load overlaps the first, so as to end with the group's last byte.
    static SplitPixels<EncodeAvx2> SplitBgr24(const uint8_t* const* rows, ptrdiff_t x) {
        const Words left =
            Shuffle(LoadLanes(rows, 3 * x), _mm_setr_epi8(0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1));
        const Words right = Shuffle(LoadLanes(rows, 3 * x + 8),
                                    _mm_setr_epi8(4, 7, 10, 13, 5, 8, 11, 14, 6, 9, 12, 15, -1, -1, -1, -1));
        return {InterleaveLow<32>(left, right), InterleaveHigh<32>(left, right)};
    }

    // The two shuffle indexes that take a coefficient from its column, or that leave zero for another column.
    template <int index, int column>
    static constexpr int16_t kWordIndexes =
        kColumnOfZigzag<index> == column ? 0x0100 + 0x0202 * kRowOfZigzag<index> : -1;

    template <int first, int column, int... word>
    static Words PickFromColumn(const Words* columns, std::integer_sequence<int, word...> /*words*/) {
        if constexpr (((kColumnOfZigzag<first + word> != column) && ...)) return Words{};
        return Shuffle(columns[column], _mm_setr_epi16(kWordIndexes<first + word, column>...));
    }

    template <int row, int... column>
    static Words ZigzagRow(const Words* columns, std::integer_sequence<int, column...> all) {
        return (PickFromColumn<row * kBlockSide, column>(columns, all) | ...);
    }
};

}  // namespace

void InstallAvx2Kernels(EncodeKernelTable& table) {
    InstallVectorKernels<EncodeAvx2>(table);
}

}  // namespace vexa
