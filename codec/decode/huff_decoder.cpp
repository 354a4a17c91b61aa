#include "codec/decode/huff_decoder.h"

#include "codec/decode/bit_loop.h"
#include "codec/result.h"

namespace vexa {
namespace {

constexpr unsigned kLastIndex = kBlockSize - 1;
constexpr int kPairsPerFill = BitWindow::kFilledBits / kLookupBits;

enum class Step { Next, BlockEnds, InvalidCode };

// `index` is that of the previous coefficient.
Step TakeOneCoefficient(BitWindow& window, const HuffLookupTable& table, Block& block, unsigned& index) {
    const int symbol = TakeSymbol(window, table);
    if (symbol == kInvalidSymbol) return Step::InvalidCode;
    if (symbol == kEndOfBlock) return Step::BlockEnds;
    const int size = symbol & 0xF;
    index += size == 0 ? kZeroRunLength : (symbol >> 4) + 1;
    const int value = TakeValue(window, size);
    if (index <= kLastIndex) block[table.natural[index]] = static_cast<int16_t>(value);
    return index < kLastIndex ? Step::Next : Step::BlockEnds;
}

// As many coefficients as one fill of the window is sure to hold.
Step TakeCoefficients(BitWindow& window, const HuffLookupTable& table, Block& block, unsigned& index) {
    window.Fill();
#pragma GCC unroll 8
    for (int count = 0; count < kPairsPerFill; ++count) {
        const ShortcutPair& pair = table.pairs[window.Peek(kLookupBits)];
        const unsigned middle = index + pair.firstAdvance;
        const unsigned next = index + pair.advance;
        if (next >= kLastIndex) {
            // Behind the last coefficient there is no end-of-block code: the pair's second half is the next block's.
            if (pair.advance != Shortcut::kEndsBlock || middle >= kLastIndex) [[unlikely]] {
                return TakeOneCoefficient(window, table, block, index);
            }
            window.Skip(pair.length);
            block[table.natural[middle]] = pair.firstValue;
            return Step::BlockEnds;
        }
        window.Skip(pair.length);
        block[table.natural[middle]] = pair.firstValue;
        block[table.natural[next]] = pair.value;
        index = next;
    }
    return Step::Next;
}

// Serves 8-bit and 12-bit samples alike. Every step advances the index, so a block stays within kMaxBlockBits.
bool DecodeHuffBlock(BitWindow& window, const BlockDecoder& coder, Block& block) {
    int difference = 0;
    if (!TakeDifference(window, *coder.dc, difference)) return false;
    block[0] = *coder.predictor = static_cast<int16_t>(*coder.predictor + difference);
    const HuffLookupTable& table = *coder.ac;
    Step step = Step::Next;
    for (unsigned index = 0; step == Step::Next;) step = TakeCoefficients(window, table, block, index);
    return step == Step::BlockEnds;
}

// Where DecodeMcus must stop and ask the reader. Once the data end at a marker or with the input, the zeros behind them
// reach as far as any block can read, so a window needs building again only once it is well past them; and
// ProcessRestart, which has no more to say near the end than at any other MCU, is asked once a filled window might
// hold less than a byte of data.
struct Bounds {
    const uint8_t* blockHorizon;  // Before a block,
    const uint8_t* mcuHorizon;    // and before an MCU, just after a fill.
};

Bounds BoundsOf(const BitReader& bits) {
    const uint8_t* data = bits.buffer.Data();
    if (bits.end == DataEnd::BufferFull) {
        const uint8_t* horizon = data + std::max(bits.refillAt / CHAR_BIT, 0);
        return {horizon, horizon};
    }
    const uint8_t* end = data + bits.size;
    return {end + kHorizonBehindData, end + BitWindow::kFilledBits / CHAR_BIT};
}

Result DecodeMcus(InputSource& input, BitReader& bits, std::span<const BlockDecoder> coders, std::span<Block> blocks,
                  int& decoded, EntropyState& entropy, Result& crossing) {
    BitWindow window(bits);
    Bounds bounds = BoundsOf(bits);
    Block* block = blocks.data();
    // Only a DRI changes the interval, and it is read outside this loop.
    const bool counts = entropy.restart.interval > 0;
    while (true) {
        for (const BlockDecoder& coder : coders) {
            if (window.Horizon() >= bounds.blockHorizon) [[unlikely]] {
                window.StoreTo(bits);
                RETURN_IF_ERROR(ReserveBits(input, bits));
                window = BitWindow(bits);
                bounds = BoundsOf(bits);
            }
            if (!DecodeHuffBlock(window, coder, *block++)) [[unlikely]] {
                window.StoreTo(bits);
                return Result::InvalidCode;
            }
        }
        ++decoded;
        window.Fill();
        if (block == blocks.data() + blocks.size()) break;
        if (counts && entropy.restart.IsDue()) {
            window.StoreTo(bits);
            if (!CrossRestartInLoop(input, bits, entropy, crossing)) return Result::Ok;
            window = BitWindow(bits);
            bounds = BoundsOf(bits);
            continue;
        }
        if (window.Horizon() >= bounds.mcuHorizon || window.Peek(kMaxCodeLength) == UINT16_MAX) break;
        if (counts) entropy.restart.Count();
    }
    window.StoreTo(bits);
    return Result::Ok;
}

}  // namespace

Result DecodeHuffMcus(InstructionSet instructions, InputSource& input, BitReader& bits,
                      std::span<const BlockDecoder> coders, std::span<Block> blocks, int& decoded,
                      EntropyState& entropy, Result& crossing) {
    decoded = 0;
    crossing = Result::Ok;
    RETURN_IF_ERROR(ReserveBits(input, bits));
    return BitLoop<DecodeMcus>::Run(instructions, input, bits, coders, blocks, decoded, entropy, crossing);
}

}  // namespace vexa
