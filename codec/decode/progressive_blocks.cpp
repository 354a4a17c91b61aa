#include "codec/decode/progressive_blocks.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "codec/decode/bit_loop.h"
#include "codec/result.h"

namespace vexa {
namespace {

int16_t AtBitPosition(int value, int al) {
    return static_cast<int16_t>(value * (1 << al));
}

// A new coefficient and the zeros in front of it; the value of a run of sixteen zeros is zero.
struct Coefficient {
    int advance = 0;
    int value = 0;
};

// Starts an end-of-band run instead, if that is what the data hold.
Result TakeCoefficient(BitWindow& window, const HuffLookupTable& table, Coefficient& coefficient, int& endOfBandRun) {
    window.Fill();
    if (const Shortcut& shortcut = PeekShortcut(window, table); shortcut.length != 0) {
        window.Skip(shortcut.length);
        coefficient = {shortcut.advance, shortcut.value};
        endOfBandRun = shortcut.advance == Shortcut::kEndsBlock ? 1 : 0;
        return Result::Ok;
    }
    const int symbol = TakeSymbol(window, table);
    if (symbol == kInvalidSymbol) return Result::InvalidCode;
    const int run = symbol >> 4;
    const int size = symbol & 0xF;
    if (size == 0 && symbol != kZeroRun) {
        endOfBandRun = (1 << run) + static_cast<int>(window.Take(run));
    } else {
        coefficient = {run + 1, TakeValue(window, size)};
    }
    return Result::Ok;
}

Result TakeFirstCoefficients(BitWindow& window, const ScanHeader scan, const HuffLookupTable& table, StoredBlock block,
                             int& endOfBandRun) {
    for (int index = std::max(scan.ss, 1) - 1; index < scan.se;) {
        Coefficient next;
        RETURN_IF_ERROR(TakeCoefficient(window, table, next, endOfBandRun));
        if (endOfBandRun > 0) break;
        index += next.advance;
        if (index > scan.se || next.value == 0) continue;
        block.coefficients[index] = AtBitPosition(next.value, scan.al);
        block.nonZero |= uint64_t{1} << index;
    }
    return Result::Ok;
}

// Each coefficient that a refinement passes and that is not zero takes one bit (T.81 G.1.2.3). The bits are only
// collected at first, because one long loop over the block is much cheaper than many short ones. A 32-bit register
// may fill up, and its bits then move on to a second one.
class Corrections {
public:
    void Take(BitWindow& window, uint64_t passed) {
        corrected_ |= passed;
        for (int left = std::popcount(passed); left > 0;) {
            int piece = std::min(left, kMaxCodeLength);
            if constexpr (kHasSecondWord) piece = std::min(piece, kWordBits - count_);
            window.Fill();
            bits_ = bits_ << piece | window.Take(piece);
            count_ += piece;
            left -= piece;
            if (kHasSecondWord && count_ == kWordBits) {
                first_ = bits_;
                firstCount_ = count_;
                bits_ = 0;
                count_ = 0;
            }
        }
    }

    // A one moves its coefficient away from zero. The first bit taken belongs to the lowest coefficient.
    void Apply(int step, Block& block) const {
        uint64_t left = corrected_;
        if constexpr (kHasSecondWord) left = Apply(step, block, left, first_, firstCount_);
        Apply(step, block, left, bits_, count_);
    }

private:
    static constexpr int kWordBits = BitWindow::kWordBits;
    static constexpr bool kHasSecondWord = kWordBits < kBlockSize;

    // Corrects the lowest `count` coefficients of `left`, and returns the others.
    static uint64_t Apply(int step, Block& block, uint64_t left, BitWindow::Word bits, int count) {
        for (; count > 0; left &= left - 1) {
            int16_t& coefficient = block[LowestBit(left)];
            const int correction = -static_cast<int>(bits >> --count & 1) & step & ~coefficient;
            const int sign = coefficient >> 15;
            coefficient = static_cast<int16_t>(coefficient + ((correction ^ sign) - sign));
        }
        return left;
    }

    uint64_t corrected_ = 0;
    BitWindow::Word bits_ = 0;
    int count_ = 0;
    BitWindow::Word first_ = 0;
    int firstCount_ = 0;
};

// Most runs are short, and their length cannot be predicted, so the first steps take no branch.
uint64_t DropLowestBits(uint64_t mask, int count) {
    constexpr int kUsualCount = 4;
#pragma GCC unroll 4
    for (int dropped = 0; dropped < kUsualCount; ++dropped) mask &= mask - (count > dropped ? 1 : 0);
    for (int dropped = kUsualCount; dropped < count; ++dropped) mask &= mask - 1;
    return mask;
}

Result TakeRefinements(BitWindow& window, const ScanHeader scan, const HuffLookupTable& table, StoredBlock block,
                       int& endOfBandRun) {
    const uint64_t band = UINT64_MAX << std::max(scan.ss, 1) & UINT64_MAX >> (kBlockSize - 1 - scan.se);
    uint64_t known = band & block.nonZero;
    uint64_t zeros = band & ~block.nonZero;
    Corrections corrections;
    while (endOfBandRun == 0 && (known | zeros) != 0) {
        Coefficient next;
        RETURN_IF_ERROR(TakeCoefficient(window, table, next, endOfBandRun));
        if (endOfBandRun > 0) break;
        if (std::abs(next.value) > 1) return Result::EntropyDataEnded;
        zeros = DropLowestBits(zeros, next.advance - 1);
        // Where the run leaves the band there is no target, and every known coefficient is passed.
        const uint64_t target = zeros & -zeros;
        corrections.Take(window, known & (target - 1));
        known &= -target;
        zeros ^= target;
        if (target == 0 || next.value == 0) continue;
        block.coefficients[LowestBit(target)] = AtBitPosition(next.value, scan.al);
        block.nonZero |= target;
    }
    if (known != 0) corrections.Take(window, known);
    corrections.Apply(1 << scan.al, block.coefficients);
    return Result::Ok;
}

Result DecodeProgressiveFirst(BitReader& bits, const ScanHeader& scan, const BlockDecoder& coder, StoredBlock block,
                              int& endOfBandRun) {
    BitWindow window(bits);
    if (scan.ss == 0) {
        int difference = 0;
        if (!TakeDifference(window, *coder.dc, difference)) return Result::InvalidCode;
        *coder.predictor = static_cast<int16_t>(*coder.predictor + difference);
        block.coefficients[0] = AtBitPosition(*coder.predictor, scan.al);
    }
    int run = endOfBandRun;
    const Result result =
        scan.se > 0 && run == 0 ? TakeFirstCoefficients(window, scan, *coder.ac, block, run) : Result::Ok;
    endOfBandRun = std::max(run - 1, 0);
    window.StoreTo(bits);
    return result;
}

Result DecodeProgressiveRefine(BitReader& bits, const ScanHeader& scan, const BlockDecoder& coder, StoredBlock block,
                               int& endOfBandRun) {
    BitWindow window(bits);
    if (scan.ss == 0) {
        block.coefficients[0] =
            static_cast<int16_t>(block.coefficients[0] | static_cast<int>(window.Take(1)) << scan.al);
    }
    int run = endOfBandRun;
    const Result result = scan.se > 0 ? TakeRefinements(window, scan, *coder.ac, block, run) : Result::Ok;
    endOfBandRun = std::max(run - 1, 0);
    window.StoreTo(bits);
    return result;
}

// Fails as the first scan of a block does, without taking any bits.
Result TakeDc(BitWindow& window, const ScanHeader& scan, const DcBlock& block) {
    Block& coefficients = *block.coefficients;
    if (scan.ah > 0) {
        window.Fill();
        coefficients[0] = static_cast<int16_t>(coefficients[0] | static_cast<int>(window.Take(1)) << scan.al);
        return Result::Ok;
    }
    int difference = 0;
    if (!TakeDifference(window, *block.coder.dc, difference)) return Result::InvalidCode;
    int16_t& predictor = *block.coder.predictor;
    predictor = static_cast<int16_t>(predictor + difference);
    coefficients[0] = AtBitPosition(predictor, scan.al);
    return Result::Ok;
}

Result DecodeDcBlocks(InputSource& input, BitReader& bits, const ScanHeader& scan, std::span<const DcBlock> blocks,
                      int& endOfBandRun) {
    RETURN_IF_ERROR(ReserveBits(input, bits));
    BitWindow window(bits);
    for (const DcBlock& block : blocks) {
        if (bits.position >= bits.refillAt) {
            RETURN_IF_ERROR(RefillBitBuffer(input, bits));
            window = BitWindow(bits);
        }
        if (const Result result = TakeDc(window, scan, block); result != Result::Ok) {
            // The zeros behind data that were cut off need not make sense.
            if (bits.ValidBits() >= 0) return result;
            window = BitWindow(bits);
            continue;
        }
        endOfBandRun = std::max(endOfBandRun - 1, 0);
        window.StoreTo(bits);
    }
    return Result::Ok;
}

}  // namespace

Result DecodeProgressiveDcBlocks(InstructionSet instructions, InputSource& input, BitReader& bits,
                                 const ScanHeader& scan, std::span<const DcBlock> blocks, int& endOfBandRun) {
    return BitLoop<DecodeDcBlocks>::Run(instructions, input, bits, scan, blocks, endOfBandRun);
}

Result DecodeProgressiveBlock(InstructionSet instructions, BitReader& bits, const ScanHeader& scan,
                              const BlockDecoder& coder, StoredBlock block, int& endOfBandRun) {
    // Most blocks of most scans lie inside an end-of-band run, and have nothing to refine.
    if (endOfBandRun > 0 && scan.ss > 0 && (scan.ah == 0 || block.nonZero == 0)) {
        --endOfBandRun;
        return Result::Ok;
    }
    if (scan.ah == 0) return BitLoop<DecodeProgressiveFirst>::Run(instructions, bits, scan, coder, block, endOfBandRun);
    return BitLoop<DecodeProgressiveRefine>::Run(instructions, bits, scan, coder, block, endOfBandRun);
}

}  // namespace vexa
