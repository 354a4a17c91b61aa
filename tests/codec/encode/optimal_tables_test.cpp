/*
 * Checks the Huffman tables that are built from symbol counts: first against small results worked
 * out by hand, then by their properties for random counts, and last at the limit of their size.
 * Fit wraps the builder for counts that must succeed. A separate test covers the clearing of the
 * counters before a scan.
 */
#include "codec/encode/optimal_tables.h"

#include <algorithm>
#include <numeric>

#include "tests/codec/encode/encoding.h"

namespace vexa::test {
namespace {

HuffTable Fit(const SymbolCounts& counts) {
    HuffTable table;
    REQUIRE(BuildOptimalHuffTable(counts, table) == Result::Ok);
    return table;
}

TEST_CASE("Small sets of counts give the tables worked out by hand") {
    CHECK(Fit({}) == HuffTable{});
    CHECK(Fit({0, 0, 0, 0, 0, 0, 0, 9}) == HuffTable{{1}, {7}});
    CHECK(Fit({10, 5}) == HuffTable{{1, 1}, {0, 1}});
    CHECK(Fit({3, 3, 3, 3}).counts == HuffTable{{0, 3, 1}}.counts);
    // These counts add up to more than 32 bits can hold, yet must give the same lengths as four
    // equal ones.
    CHECK(Fit({INT32_MAX, INT32_MAX, INT32_MAX, 1}).counts == HuffTable{{0, 3, 1}}.counts);

    SymbolCounts doubling{};
    // Each count exceeds the sum of those below it, so an unlimited tree with one free place of
    // weight 1 would be a chain 17 bits deep. The limit of 16 moves symbols 0, 1 and 2 to that
    // length and leaves length 15 empty.
    for (int symbol = 0; symbol <= 16; ++symbol) doubling[symbol] = 1 << symbol;
    CHECK(Fit(doubling) == HuffTable{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 3},
                                     {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 0, 1, 2}});
}

TEST_CASE("However skewed the counts, every symbol gets a code and part of the code space stays free") {
    Random random(3);
    for (int round = 0; round < 300; ++round) {
        const int used = random.Between(1, 254);
        const int spread = random.Between(0, 28);
        SymbolCounts counts{};
        std::generate_n(counts.begin(), used, [&] { return random.Between(1, 1 << random.Between(0, spread)); });
        const HuffTable table = Fit(counts);
        CHECK(CountHuffmanCodes(table) == used);
        // Counts how many codes of the greatest length are taken up. Lengths {1, 1} give 2 * 1 + 1
        // = 3, and fourteen more doublings make 49152 of 65536.
        const int space = std::accumulate(table.counts.begin(), table.counts.end(), 0,
                                          [](int sum, int count) { return 2 * sum + count; });
        CHECK(space < 1 << kMaxCodeLength);
    }
}

TEST_CASE("A table has room for 254 symbols and no more") {
    SymbolCounts counts{};
    std::fill_n(counts.begin(), 254, 1);
    CHECK(CountHuffmanCodes(Fit(counts)) == 254);
    counts[254] = 1;
    HuffTable table;
    CHECK(BuildOptimalHuffTable(counts, table) == Result::EntropyDataEnded);
}

TEST_CASE("Starting a scan clears every table that it feeds, and no other") {
    HuffStatTables statistics;
    for (const int component : {0, 1}) statistics.DC(component)[0] = statistics.AC(component)[0] = 1;
    // The range from 0 to 0 sends DC coefficients alone, so the AC counters must keep their
    // values.
    InitHuffStatistics({{1, 2, 3}, 3, 0, 0}, statistics);
    CHECK(statistics.DC(0)[0] + statistics.DC(1)[0] == 0);
    CHECK(statistics.AC(0)[0] + statistics.AC(1)[0] == 2);
}

}  // namespace
}  // namespace vexa::test
