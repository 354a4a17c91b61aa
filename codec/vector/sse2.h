// The operations that the vector kernels need beyond the operators of the compiler's vector type. Only a file that is
// compiled for SSE2 may include this.

#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace vexa {
// The type is local to each source file, and so is every template over it. The linker can therefore never hand vector
// code to a portable caller, as long as that code calls no other inline function.
namespace {

struct Sse2 {
    using Words = uint16_t __attribute__((vector_size(16)));

    static constexpr int kLanes = 1;

    static __m128i Raw(Words words) { return reinterpret_cast<__m128i>(words); }
    static Words Of(__m128i raw) { return reinterpret_cast<Words>(raw); }

    static Words Splat(int value) { return Of(_mm_set1_epi16(static_cast<int16_t>(value))); }
    static Words Load(const void* source) { return Of(_mm_loadu_si128(static_cast<const __m128i*>(source))); }
    static void Store(void* target, Words words) { _mm_storeu_si128(static_cast<__m128i*>(target), Raw(words)); }

    // Each 128-bit lane has an address of its own: `stride` further on than the last, or in a row of its own.
    static Words LoadLanes(const int16_t* source, ptrdiff_t /*stride*/) { return Load(source); }
    static Words LoadLanes(const uint8_t* const* rows, ptrdiff_t offset) { return Load(rows[0] + offset); }
    static void StoreLanes(int16_t* target, ptrdiff_t /*stride*/, Words words) { Store(target, words); }
    static void StoreLanes(uint8_t* const* rows, ptrdiff_t offset, Words words) { Store(rows[0] + offset, words); }
    static void TransposeLanes(Words* /*vectors*/) {}

    // Fills only the lower half of each lane.
    static Words LoadHalfLanes(const uint8_t* const* rows, ptrdiff_t offset) {
        return Of(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[0] + offset)));
    }

    static Words ShiftRightSigned(Words words, int bits) { return Of(_mm_srai_epi16(Raw(words), bits)); }
    static Words Greater(Words a, Words b) { return Of(_mm_cmpgt_epi16(Raw(a), Raw(b))); }
    static Words PackBytes(Words low, Words high) { return Of(_mm_packus_epi16(Raw(low), Raw(high))); }
    static Words MultiplyHigh(Words a, Words b) { return Of(_mm_mulhi_epi16(Raw(a), Raw(b))); }

    // (a * b + 2^14) >> 15
    static Words MultiplyFraction(Words a, Words b) {
        return (MultiplyHigh(a, b) << 1) + Of(_mm_avg_epu16(Raw(a * b >> 14), _mm_setzero_si128()));
    }

    static Words Clamp(Words words, int low, int high) {
        return Of(_mm_max_epi16(_mm_min_epi16(Raw(words), Raw(Splat(high))), Raw(Splat(low))));
    }

    // The sums of neighbouring words: in each lane four of `low`, then four of `high`.
    static Words AddPairs(Words low, Words high) {
        return Of(_mm_packs_epi32(_mm_madd_epi16(Raw(low), Raw(Splat(1))), _mm_madd_epi16(Raw(high), Raw(Splat(1)))));
    }

    // One bit for each word that is zero, from the first of `low` to the last of `high`.
    static uint32_t FindZeros(Words low, Words high) {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_packs_epi16(Raw(low), Raw(high)), _mm_setzero_si128()));
    }

    template <int bits>
    static Words InterleaveLow(Words a, Words b) {
        if constexpr (bits == 8) return Of(_mm_unpacklo_epi8(Raw(a), Raw(b)));
        if constexpr (bits == 16) return Of(_mm_unpacklo_epi16(Raw(a), Raw(b)));
        if constexpr (bits == 32) return Of(_mm_unpacklo_epi32(Raw(a), Raw(b)));
        return Of(_mm_unpacklo_epi64(Raw(a), Raw(b)));
    }

    template <int bits>
    static Words InterleaveHigh(Words a, Words b) {
        if constexpr (bits == 8) return Of(_mm_unpackhi_epi8(Raw(a), Raw(b)));
        if constexpr (bits == 16) return Of(_mm_unpackhi_epi16(Raw(a), Raw(b)));
        if constexpr (bits == 32) return Of(_mm_unpackhi_epi32(Raw(a), Raw(b)));
        return Of(_mm_unpackhi_epi64(Raw(a), Raw(b)));
    }
};

}  // namespace
}  // namespace vexa
