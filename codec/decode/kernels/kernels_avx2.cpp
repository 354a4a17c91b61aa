/*
 * Fills the kernel table for AVX2 by giving the shared vector templates a set of operations.
 * DecodeAvx2 adds to the general ones the byte interleaving that 24-bit pixels need.
 */
#include "codec/decode/kernels/vector_converters.h"
#include "codec/decode/kernels/vector_inverse_dct.h"
#include "codec/vector/avx2.h"

namespace vexa {
namespace {

struct DecodeAvx2 : Avx2 {
    static void InterleaveThree(Words blue, Words green, Words red, Words* thirds) {
        const Words left = InterleaveLow<8>(blue, green);
        const Words right = InterleaveHigh<8>(blue, green);
        // In each lane this holds blue and green of pixels 4 to 11, which the middle third needs.
        const Words middle = Of(_mm256_alignr_epi8(Raw(right), Raw(left), 8));
        // An index of -1 yields a zero byte, so the two shuffles can be merged with OR. The first
        // third ends with the blue of pixel 5, and the next begins with its green.
        thirds[0] = Shuffle(left, _mm_setr_epi8(0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10)) |
                    Shuffle(red, _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1));
        thirds[1] = Shuffle(middle, _mm_setr_epi8(3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10, 11, -1, 12, 13)) |
                    Shuffle(red, _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1));
        thirds[2] = Shuffle(right, _mm_setr_epi8(-1, 6, 7, -1, 8, 9, -1, 10, 11, -1, 12, 13, -1, 14, 15, -1)) |
                    Shuffle(red, _mm_setr_epi8(10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15));
    }
};

}  // namespace

void InstallAvx2Kernels(DecodeKernelTable& table) {
    table.InverseDCT_SSE = VectorInverseDCT<DecodeAvx2>::Run;
    VectorConverters<DecodeAvx2>::Install(table);
}

}  // namespace vexa
