// The operations of sse2.h on two 128-bit lanes at once. Only a file that is compiled for AVX2 may include this.

#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace vexa {
// Local to each source file, for the reason given in sse2.h.
namespace {

// Gives kernels that are templates over an instruction set, such as TransposeBlocks, 32-byte
// vectors under the same member names as Sse2, so one kernel source compiles for either width.
// Most operations here work inside each 128-bit lane and never carry data across, so each lane
// does what a whole Sse2 vector does. The lane loads and stores give each half its own address.
// TransposeLanes and FindZeros are where data changes lanes, and FindZeros does so to put its bits
// in order. The struct holds no state.
struct Avx2 {
    using Words = uint16_t __attribute__((vector_size(32)));

    // The row-pointer loads and stores read rows[0] and rows[1], so a caller has to supply this
    // many rows.
    static constexpr int kLanes = 2;

    // Raw and Of only relabel the 32 bytes. The intrinsics want __m256i, while the operators need
    // the element type of Words.
    static __m256i Raw(Words words) { return reinterpret_cast<__m256i>(words); }
    static Words Of(__m256i raw) { return reinterpret_cast<Words>(raw); }

    static Words Splat(int value) { return Of(_mm256_set1_epi16(static_cast<int16_t>(value))); }
    static Words Load(const void* source) { return Of(_mm256_loadu_si256(static_cast<const __m256i*>(source))); }
    static void Store(void* target, Words words) { _mm256_storeu_si256(static_cast<__m256i*>(target), Raw(words)); }

    // The intrinsic takes the address of the upper lane first, hence `source + stride` before
    // `source`. The stride counts int16_t elements, not bytes: a stride of 8 reads 32 adjacent
    // bytes.
    static Words LoadLanes(const int16_t* source, ptrdiff_t stride) {
        return Of(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(source + stride),
                                      reinterpret_cast<const __m128i*>(source)));
    }

    static Words LoadLanes(const uint8_t* const* rows, ptrdiff_t offset) {
        return Of(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(rows[1] + offset),
                                      reinterpret_cast<const __m128i*>(rows[0] + offset)));
    }

    static void StoreLanes(int16_t* target, ptrdiff_t stride, Words words) {
        _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(target + stride), reinterpret_cast<__m128i*>(target),
                             Raw(words));
    }

    static void StoreLanes(uint8_t* const* rows, ptrdiff_t offset, Words words) {
        _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(rows[1] + offset), reinterpret_cast<__m128i*>(rows[0] + offset),
                             Raw(words));
    }

    // The first of two vectors gets both low lanes, the second both high lanes.
    static void TransposeLanes(Words* vectors) {
        // Both inputs are copied first, because the second result still needs the high lane of
        // vectors[0] after that has been overwritten.
        const __m256i first = Raw(vectors[0]);
        const __m256i second = Raw(vectors[1]);
        vectors[0] = Of(_mm256_inserti128_si256(first, _mm256_castsi256_si128(second), 1));
        // 0x31 picks the high lane of `first` for the low half and the high lane of `second` for
        // the high half. {A0,A1} and {B0,B1} become {A0,B0} and {A1,B1}, so a second call restores
        // them.
        vectors[1] = Of(_mm256_permute2x128_si256(first, second, 0x31));
    }

    static Words LoadHalfLanes(const uint8_t* const* rows, ptrdiff_t offset) {
        return Of(_mm256_set_m128i(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[1] + offset)),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[0] + offset))));
    }

    // Words are unsigned, so the operator >> would shift in zeros. This copies the sign: -5
    // shifted by 1 gives -3.
    static Words ShiftRightSigned(Words words, int bits) { return Of(_mm256_srai_epi16(Raw(words), bits)); }
    static Words Greater(Words a, Words b) { return Of(_mm256_cmpgt_epi16(Raw(a), Raw(b))); }
    // Words count as signed and saturate: -3 becomes 0 and 300 becomes 255. Each lane gets eight
    // bytes from `low`, then eight from `high`.
    static Words PackBytes(Words low, Words high) { return Of(_mm256_packus_epi16(Raw(low), Raw(high))); }
    static Words MultiplyHigh(Words a, Words b) { return Of(_mm256_mulhi_epi16(Raw(a), Raw(b))); }
    // Rounds the product to the nearest step of 2^-15: 16384 * 3 is 1.5 steps and gives 2.
    static Words MultiplyFraction(Words a, Words b) { return Of(_mm256_mulhrs_epi16(Raw(a), Raw(b))); }

    static Words Clamp(Words words, int low, int high) {
        return Of(_mm256_max_epi16(_mm256_min_epi16(Raw(words), Raw(Splat(high))), Raw(Splat(low))));
    }

    // The 32-bit sums are packed with signed saturation, so 30000 + 10000 gives 32767.
    static Words AddPairs(Words low, Words high) {
        const __m256i ones = Raw(Splat(1));
        return Of(_mm256_packs_epi32(_mm256_madd_epi16(Raw(low), ones), _mm256_madd_epi16(Raw(high), ones)));
    }

    static uint32_t FindZeros(Words low, Words high) {
        // Packing by lane leaves the quarters as low, high, low, high. The permutation swaps the
        // middle two, so that bit n stands for word n. Saturation matters as well: 256 becomes
        // 127, where plain truncation would make it a false zero.
        const __m256i bytes =
            _mm256_permute4x64_epi64(_mm256_packs_epi16(Raw(low), Raw(high)), _MM_SHUFFLE(3, 1, 2, 0));
        return _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()));
    }

    template <int bits>
    static Words InterleaveLow(Words a, Words b) {
        if constexpr (bits == 8) return Of(_mm256_unpacklo_epi8(Raw(a), Raw(b)));
        if constexpr (bits == 16) return Of(_mm256_unpacklo_epi16(Raw(a), Raw(b)));
        if constexpr (bits == 32) return Of(_mm256_unpacklo_epi32(Raw(a), Raw(b)));
        return Of(_mm256_unpacklo_epi64(Raw(a), Raw(b)));
    }

    template <int bits>
    static Words InterleaveHigh(Words a, Words b) {
        if constexpr (bits == 8) return Of(_mm256_unpackhi_epi8(Raw(a), Raw(b)));
        if constexpr (bits == 16) return Of(_mm256_unpackhi_epi16(Raw(a), Raw(b)));
        if constexpr (bits == 32) return Of(_mm256_unpackhi_epi32(Raw(a), Raw(b)));
        return Of(_mm256_unpackhi_epi64(Raw(a), Raw(b)));
    }

    // An index of -1 gives zero. SSE2 has nothing like this.
    static Words Shuffle(Words bytes, __m128i indexes) {
        // Both lanes use the same sixteen indexes, and each picks bytes only from its own lane.
        return Of(_mm256_shuffle_epi8(Raw(bytes), _mm256_broadcastsi128_si256(indexes)));
    }
};

}  // namespace
}  // namespace vexa
