// What the progressive and the lossless coder share. Either may write a scan or only count its symbols.

#pragma once

#include <cstdint>
#include <cstdlib>

#include "codec/encode/bit_writer.h"
#include "codec/encode/optimal_tables.h"
#include "codec/encode/sequential_coder.h"

namespace vexa {

// Where a scan has got to.
struct EntropyCoder {
    BitWriter writer;
    RestartSchedule restart;
    DCPredictors predictors{};

    bool IntervalEndsWithThisMcu() const { return restart.countdown == 1; }
};

// As FinishMcu, except that a pass that only counts writes no marker.
inline Result FinishScanMcu(EntropyCoder& entropy, bool counting) {
    if (!counting || !entropy.IntervalEndsWithThisMcu()) {
        return FinishMcu(entropy.restart, entropy.predictors, entropy.writer);
    }
    entropy.restart.countdown = entropy.restart.interval;
    entropy.predictors = {};
    return Result::Ok;
}

inline int CategoryOf(int value) {
    return GetMagnitudeCategory(static_cast<uint32_t>(std::abs(value)));
}

// As many of the low bits as the category says follow the value's code (T.81 F.1.2.1).
constexpr uint32_t ExtraBitsOf(int value) {
    return static_cast<uint32_t>(value + (value >> 31));
}

// With `counts` it writes nothing.
struct SymbolWriter {
    BitWriter* writer = nullptr;
    const HuffCodeTable* codes = nullptr;
    SymbolCounts* counts = nullptr;

    Result PutSymbol(int symbol) const {
        if (counts) {
            CountSymbol(*counts, symbol);
            return Result::Ok;
        }
        const SymbolCode& code = (*codes)[symbol];
        return code.length == 0 ? Result::InvalidCode : PutBits(*writer, code.code, code.length);
    }

    Result PutRawBits(uint32_t value, int count) const { return counts ? Result::Ok : PutBits(*writer, value, count); }

    // The symbol for a run of zeros and the value's category, and then the value (T.81 F.1.2).
    Result PutValue(int run, int value) const {
        const int category = CategoryOf(value);
        RETURN_IF_ERROR(PutSymbol(run * kCategoriesPerRun + category));
        return PutRawBits(ExtraBitsOf(value), category);
    }
};

}  // namespace vexa
