/*
 * Compares both line averaging kernels with plain arithmetic on random bytes for each length from
 * 0 to 39, which takes in the empty line, a tail alone, and groups of eight with and without a
 * tail.
 */
#include "codec/decode/kernels/average_lines.h"

#include <doctest/doctest.h>

#include "tests/codec/decode/kernels/fixtures.h"

namespace vexa::test {
namespace {

TEST_CASE("Averages round down, and the MMX form loses both low bits except behind the last group of eight") {
    Random random(1);
    for (size_t count = 0; count < 40; ++count) {
        const Bytes a = RandomValues(random, 0, 255, Bytes(count));
        const Bytes b = RandomValues(random, 0, 255, Bytes(count));
        Bytes plain(count);
        Bytes mmx(count);
        AverageLines(plain.data(), a.data(), b.data(), count);
        AverageLinesMMX(mmx.data(), a.data(), b.data(), count);
        for (size_t k = 0; k < count; ++k) {
            CHECK(plain[k] == (a[k] + b[k]) / 2);
            // For 3 and 1 the halves give 1 + 0 = 1, while the sum gives 2. Of 13 bytes, 0 to 7 go
            // by halves and 8 to 12 by the sum.
            CHECK(mmx[k] == (k < count / 8 * 8 ? a[k] / 2 + b[k] / 2 : (a[k] + b[k]) / 2));
        }
    }
}

}  // namespace
}  // namespace vexa::test
