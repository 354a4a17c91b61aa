/*
 * Fills the kernel table for SSE2 by giving the shared vector templates a set of operations. SSE2
 * has no byte shuffle, so 24-bit pixels are made from 32-bit ones by shifting out the fourth
 * bytes.
 */
#include "codec/decode/kernels/vector_converters.h"
#include "codec/decode/kernels/vector_inverse_dct.h"
#include "codec/vector/sse2.h"

namespace vexa {
namespace {

struct DecodeSse2 : Sse2 {
    // Closes the gaps between four pixels whose fourth byte is zero. The last four bytes become zero.
    static __m128i DropFourthBytes(Words pixels) {
        // Keeps pixels 0 and 2. The XOR below isolates pixels 1 and 3, which move down one byte to
        // follow them.
        const __m128i even = _mm_and_si128(Raw(pixels), _mm_set_epi32(0, -1, 0, -1));
        const __m128i pairs = _mm_or_si128(even, _mm_srli_epi64(_mm_xor_si128(Raw(pixels), even), 8));
        // The upper six bytes move from offset 8 to offset 6.
        return _mm_or_si128(_mm_move_epi64(pairs), _mm_slli_si128(_mm_srli_si128(pairs, 8), 6));
    }

    static void InterleaveThree(Words blue, Words green, Words red, Words* thirds) {
        Words pixels[4];
        InterleaveWithZeros<DecodeSse2>(blue, green, red, pixels);
        const __m128i second = DropFourthBytes(pixels[1]);
        const __m128i third = DropFourthBytes(pixels[2]);
        // Four pieces of 12 bytes fill three vectors as 12 + 4, 8 + 8 and 4 + 12 bytes. The OR
        // needs the zeros that DropFourthBytes leaves at the end.
        thirds[0] = Of(_mm_or_si128(DropFourthBytes(pixels[0]), _mm_slli_si128(second, 12)));
        thirds[1] = Of(_mm_or_si128(_mm_srli_si128(second, 4), _mm_slli_si128(third, 8)));
        thirds[2] = Of(_mm_or_si128(_mm_srli_si128(third, 8), _mm_slli_si128(DropFourthBytes(pixels[3]), 4)));
    }
};

}  // namespace

void InstallSse2Kernels(DecodeKernelTable& table) {
    table.InverseDCT_SSE = VectorInverseDCT<DecodeSse2>::Run;
    VectorConverters<DecodeSse2>::Install(table);
}

}  // namespace vexa
