/*
 * Symbols and raw bits are first gathered as tokens, one list for each restart interval, since a
 * fitted table can be chosen only when the frequencies of the whole scan are known. Finish then
 * counts the symbols of each table, chooses the table, derives its codes and packs every interval
 * with a fresh BitPacker, so that each one starts on a byte boundary. It leaves the tokens as they
 * are, so one scan can be written again with other codes.
 */
#include "tests/common/scan_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <functional>
#include <map>
#include <numeric>
#include <stdexcept>

namespace vexa::test {
namespace {

constexpr int kMaxCodeLength = 16;

using Frequencies = std::array<int, 256>;

// In the form of a DHT segment: counts[i] is the number of codes of i + 1 bits, and the symbols
// stand in the order in which they receive codes. The counts must add up to the number of symbols.
struct HuffmanTable {
    // The parentheses make sixteen zero counts, where braces would make a single element of value
    // 16.
    Bytes counts = Bytes(kMaxCodeLength);
    Bytes symbols{};
};

// A length of 0 marks a symbol that has no code.
struct Code {
    int bits = 0;
    int length = 0;
};
using CodeBook = std::array<Code, 256>;

// Annex K lists the symbols that have 16-bit codes in rising order, so only the others need to be spelt out.
HuffmanTable CompleteAcTable(HuffmanTable table) {
    // Sixteen runs with ten sizes each, plus 0x00 and 0xF0, make 162 symbols. The first AC table
    // spells out 37 of them, so this adds the 125 that its last count promises.
    for (int symbol = 0; symbol < 256; ++symbol) {
        const int size = symbol & 15;
        if (size >= 1 && size <= 10 && std::ranges::count(table.symbols, symbol) == 0) table.symbols.push_back(symbol);
    }
    return table;
}

HuffmanTable StandardTable(int table) {
    const Bytes categories = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    if (table == 0) return {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, categories};
    if (table == 1) return {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, categories};
    if (table == kAcTableClass) {
        return CompleteAcTable({{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125},
                                {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13,
                                 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42,
                                 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82}});
    }
    return CompleteAcTable({{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 119},
                            {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
                             0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33,
                             0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1}});
}

// The symbols in use, sorted by their frequencies.
template <typename Order>
Bytes UsedSymbols(const Frequencies& frequencies, Order order) {
    Bytes symbols;
    for (int symbol = 0; symbol < 256; ++symbol) {
        if (frequencies[symbol] > 0) symbols.push_back(symbol);
    }
    // The sort is stable, so symbols of equal frequency stay in rising order and the table is the
    // same on every run.
    std::ranges::stable_sort(symbols, order, [&](uint8_t symbol) { return frequencies[symbol]; });
    return symbols;
}

// Shannon's code lengths, which leave the all-ones code free. The extra weight keeps rare symbols within 16 bits.
HuffmanTable FittedTable(const Frequencies& frequencies) {
    HuffmanTable table{.symbols = UsedSymbols(frequencies, std::greater())};
    const int total = std::accumulate(frequencies.begin(), frequencies.end(), 0);
    const int extra = total >> (kMaxCodeLength - 2);
    for (const uint8_t symbol : table.symbols) {
        // For frequencies 5, 2 and 1 the total is 8 and the extra weight 0, so the odds are 1, 4
        // and 8 and the codes take 1, 3 and 4 bits. Since the symbols are sorted by falling
        // frequency, AssignCodes gives the short codes to the frequent ones.
        const unsigned odds = (total + 256 * extra) / (frequencies[symbol] + extra);
        ++table.counts[std::bit_width(odds) - 1];
    }
    return table;
}

// The rarest symbols take one short code each, so that the long codes begin with ones as those of real tables do.
HuffmanTable LongTable(const Frequencies& frequencies) {
    HuffmanTable table{.symbols = UsedSymbols(frequencies, std::less())};
    const int count = static_cast<int>(table.symbols.size());
    const int shortCodes = std::min(count / 2, 5);
    // Twelve symbols get codes of 1 to 5 bits for the first five, then 16, 15, 14, 13, 12, 16 and
    // 15 bits are counted for the other seven. A lone symbol gets no short code but one of 16
    // bits.
    for (int i = 0; i < count; ++i) ++table.counts[i < shortCodes ? i : kMaxCodeLength - 1 - (i - shortCodes) % 5];
    return table;
}

HuffmanTable ChooseTable(HuffmanCodes codes, int table, const Frequencies& frequencies) {
    if (codes == HuffmanCodes::Standard) return StandardTable(table);
    return codes == HuffmanCodes::Fitted ? FittedTable(frequencies) : LongTable(frequencies);
}

// Codes of one length are consecutive, and the next code is doubled when the length grows.
// Standard table 0 thus has 00, then 010 to 110, then 1110.
CodeBook AssignCodes(const HuffmanTable& table) {
    CodeBook book{};
    auto symbol = table.symbols.begin();
    for (int length = 1, bits = 0; length <= kMaxCodeLength; ++length, bits *= 2) {
        for (int i = 0; i < table.counts[length - 1]; ++i) book[*symbol++] = {bits++, length};
    }
    return book;
}

class BitPacker {
public:
    void Put(Code next) {
        // This happens when a standard table is used for a scan with symbols outside it. Fitted
        // and long tables are built from the scan's own symbols.
        if (next.length == 0) throw std::invalid_argument("The Huffman table has no code for a symbol of the scan.");
        // The mask cuts off the sign bits of negative values. At most 7 bits are left over from
        // earlier calls, so with 16 new ones they fit in 32; older bits above them are ignored.
        pending_ = pending_ << next.length | (next.bits & ((1 << next.length) - 1));
        for (count_ += next.length; count_ >= 8; count_ -= 8) {
            bytes_.push_back(static_cast<uint8_t>(pending_ >> (count_ - 8)));
            // A zero byte follows each 0xFF, so that a decoder does not take it for a marker.
            if (bytes_.back() == 0xFF) bytes_.push_back(0);
        }
    }

    Bytes Finish() {
        // The last byte is filled up with ones: after 3 pending bits, 5 more are put. An empty
        // interval stays empty.
        if (count_ > 0) Put({0xFF, 8 - count_});
        return bytes_;
    }

private:
    Bytes bytes_;
    uint32_t pending_ = 0;
    int count_ = 0;
};

}  // namespace

void ScanWriter::PutSymbol(int table, int symbol) {
    intervals_.back().push_back({table, symbol, 0});
}

void ScanWriter::PutBits(int bits, int count) {
    // Empty bit strings are dropped here because BitPacker::Put throws on a length of 0.
    if (count > 0) intervals_.back().push_back({kRawBits, bits, count});
}

// A run of 2 and the value -5 give category 3 and the symbol 0x23. The bits are those of -6, of
// which the packer keeps the lowest three, 010.
void ScanWriter::PutValue(int table, int run, int value) {
    const int category = static_cast<int>(std::bit_width(static_cast<unsigned>(std::abs(value))));
    PutSymbol(table, run << 4 | category);
    // Category 16 holds only the lossless difference 32768, which has no further bits.
    PutBits(value < 0 ? value - 1 : value, category % 16);
}

void ScanWriter::PutRestart() {
    intervals_.emplace_back();
}

Segments ScanWriter::Finish(const Segment& header, HuffmanCodes codes) const {
    std::map<int, Frequencies> frequencies;
    for (const auto& interval : intervals_) {
        for (const Token& token : interval) {
            if (token.table != kRawBits) ++frequencies[token.table][token.value];
        }
    }
    Segments segments;
    std::map<int, CodeBook> books;
    for (const auto& [name, counted] : frequencies) {
        const HuffmanTable table = ChooseTable(codes, name, counted);
        books[name] = AssignCodes(table);
        segments.push_back({code::kDht, Concatenate({BigEndian(name, 1), table.counts, table.symbols})});
    }
    for (size_t i = 0; i < intervals_.size(); ++i) {
        BitPacker packer;
        for (const Token& token : intervals_[i]) {
            packer.Put(token.table == kRawBits ? Code{token.value, token.bitCount} : books[token.table][token.value]);
        }
        // The second interval follows RST0, the ninth RST7 and the tenth RST0 again.
        segments.push_back(i == 0 ? header : Segment{static_cast<uint8_t>(code::kRst0 + (i - 1) % 8)});
        segments.back().data = packer.Finish();
    }
    return segments;
}

}  // namespace vexa::test
