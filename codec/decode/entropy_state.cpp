#include "codec/decode/entropy_state.h"

#include "codec/decode/decoder_context.h"
#include "codec/decode/marker_search.h"
#include "codec/result.h"

namespace vexa {
namespace {

void ResetPredictors(EntropyState& entropy) {
    entropy.predictors = {};
    entropy.endOfBandRun = 0;
}

void BeginRestartSequence(RestartState& restart) {
    restart.counter = 0;
    restart.alternative = restart.expected;
    restart.expected = 0;
}

// The marker that stopped the bit reader, or else the next one in the input.
Result FindNextMarker(DecoderContext& context, std::optional<Marker>& marker) {
    if (context.bits.end != DataEnd::Marker) return ReadNextMarker(context.input, marker);
    marker = context.bits.marker;
    return Result::Ok;
}

// Finds the next RSTn, SOS or DRI, or nothing if the image ends first. The bit reader is left as it is.
Result ResyncToRestart(DecoderContext& context, std::optional<Marker>& marker) {
    RETURN_IF_ERROR(FindNextMarker(context, marker));
    while (marker && marker != Marker::EOI) {
        if (IsRestartMarker(*marker) || marker == Marker::SOS || marker == Marker::DRI) return Result::Ok;
        const Result skipped = SkipMarkerSegment(context.input, *marker, Tolerance::Tolerant);
        RETURN_IF_ERROR(skipped == Result::InputEndedInSegment ? Result::InputEndedInHeader : skipped);
        RETURN_IF_ERROR(ReadNextMarker(context.input, marker));
    }
    marker.reset();
    return Result::Ok;
}

Result HoldNextRestart(DecoderContext& context) {
    std::optional<Marker> marker;
    RETURN_IF_ERROR(ResyncToRestart(context, marker));
    if (marker) HoldMarker(context.bits, *marker);
    context.entropy.endOfData = !marker;
    return Result::Ok;
}

Result CheckRestartMarker(DecoderContext& context, Marker marker, bool restartAllowed) {
    RestartState& restart = context.entropy.restart;
    const int number = RestartNumber(marker);
    const bool expected = restartAllowed && (number == restart.expected || number == restart.alternative);
    // The numbers are checked only where the frame's header announced restarts.
    if (!expected && context.frame.restartInterval != 0) {
        restart.alternative.reset();
        HoldMarker(context.bits, marker);
        return Result::RestartLost;
    }
    restart.counter = 0;
    restart.alternative.reset();
    restart.expected = (number + 1) % kRestartMarkerCount;
    return Result::Ok;
}

Result BeginNextScan(DecoderContext& context, ByteView payload) {
    RETURN_IF_ERROR(ParseSOS(context, payload));
    if (context.entropy.opensSegment) context.scanTables.fixedQuant = {};
    RETURN_IF_ERROR(BuildScanTables(context));
    BeginRestartSequence(context.entropy.restart);
    context.entropy.newScan = !context.entropy.opensSegment;
    return Result::Ok;
}

Result SkipUnknownSegment(DecoderContext& context, Marker marker) {
    const Result result = SkipMarkerSegment(context.input, marker, Tolerance::Strict);
    if (result != Result::InvalidCode || context.frame.restartInterval == 0) return result;
    // The marker is damaged data, and has been dealt with.
    context.bits.end = DataEnd::BufferFull;
    RETURN_IF_ERROR(HoldNextRestart(context));
    return Result::RestartLost;
}

Result ParseSegmentBetweenScans(DecoderContext& context, Marker marker) {
    if (!IsFrameHeader(marker) && marker != Marker::DHT && !IsBetween(marker, Marker::SOS, Marker::DRI)) {
        return SkipUnknownSegment(context, marker);
    }
    ByteView payload;
    RETURN_IF_ERROR(ReadMarkerSegment(context.input, payload));
    switch (marker) {
        case Marker::DHT:
            return ParseDHT(payload, MaxDHTPayloadOf(context.frame, context.flags), context.input,
                            context.streamTables);
        case Marker::DQT: return ParseDQT(payload, context.streamTables);
        case Marker::DRI: return ParseDRI(payload, context.options, context.entropy.restart.interval);
        case Marker::SOS: return BeginNextScan(context, payload);
        case Marker::DNL: return Result::Ok;  // The height was settled before the first scan.
        default: return ParseLaterSOF(context, payload);
    }
}

// Workers may be reading the tables of a single-scan image, so no further scan or image gets to replace them.
bool EndsImage(const DecoderContext& context, Marker marker) {
    const bool takesMoreScans = context.flags.Has(StreamFlag::Progressive) || context.entropy.opensSegment;
    return marker == Marker::EOI || (!takesMoreScans && (marker == Marker::SOI || marker == Marker::SOS));
}

// Handles a run of markers, up to the one that data follow or that ends the image.
Result ProcessScanMarker(DecoderContext& context, std::optional<Marker> marker) {
    RestartState& restart = context.entropy.restart;
    bool restartAllowed = restart.IsDue();
    while (marker && !EndsImage(context, *marker)) {
        if (IsRestartMarker(*marker)) return CheckRestartMarker(context, *marker, restartAllowed);
        if (marker == Marker::Stuffing) return restartAllowed ? Result::RestartLost : Result::Ok;
        if (marker == Marker::SOI) {
            restart.interval = context.frame.restartInterval;
            BeginRestartSequence(restart);
        } else {
            RETURN_IF_ERROR(ParseSegmentBetweenScans(context, *marker));
        }
        if (marker == Marker::SOS) return Result::Ok;
        if (marker == Marker::SOI || marker == Marker::DRI) restartAllowed = false;
        RETURN_IF_ERROR(ReadMarkerCode(context.input, marker));
    }
    context.entropy.endOfData = true;
    return Result::Ok;
}

// Drops the bits in front of the marker, and starts on those behind it.
Result CrossMarker(DecoderContext& context, std::optional<Marker> marker) {
    context.bits.end = DataEnd::BufferFull;
    const Result result = ProcessScanMarker(context, marker);
    // A stream that is cut off between two scans is as good as one that is cut off inside a scan.
    if (result == Result::InputEndedInSegment && context.flags.Has(StreamFlag::Progressive)) {
        context.entropy.endOfData = true;
        return Result::Ok;
    }
    if (result != Result::Ok || context.entropy.endOfData) return result;
    ResetPredictors(context.entropy);
    return PrimeBitBuffer(context.input, context.bits);
}

// Fill bytes in front of a marker reach the bit reader as ones, and no code is all ones (T.81 Annex C).
Result DropFillBits(InputSource& input, BitReader& bits) {
    while (!bits.AtMarker()) {
        RETURN_IF_ERROR(ReserveBits(input, bits));
        if (BitWindow(bits).Peek(kMaxCodeLength) != UINT16_MAX) break;
        bits.position += kMaxCodeLength;
    }
    return Result::Ok;
}

// Between restart markers it is the count of MCUs that says where the data end.
bool IsScanDataUsedUp(const BitReader& bits, const RestartState& restart) {
    const int valid = bits.ValidBits();
    if (valid <= 0) return true;
    return restart.interval == 0 && valid < CHAR_BIT && BitWindow(bits).Peek(valid) == (1U << valid) - 1;
}

// A restart marker is due, but the data go on.
Result FindOverdueRestart(DecoderContext& context) {
    EntropyState& entropy = context.entropy;
    if (context.bits.end == DataEnd::EndOfInput && context.bits.ValidBits() < CHAR_BIT) {
        entropy.endOfData = true;
        return Result::Ok;
    }
    const int64_t position = InputPosition(context.input);
    RETURN_IF_ERROR(HoldNextRestart(context));
    if (!entropy.endOfData) return Result::Ok;
    if (!context.options.Has(OptionFlag::RepositionOnMissingRestart)) return Result::RestartLost;
    entropy.endOfData = false;
    entropy.restart.counter = 0;
    return SeekInput(context.input, position);
}

// What the general path below does at the end of a sound interval, without its questions.
bool IsExpectedRestart(const EntropyState& entropy, const BitReader& bits) {
    if (entropy.ScanEnded() || !bits.AtMarker() || !IsRestartMarker(bits.marker) || !entropy.restart.IsDue()) {
        return false;
    }
    const int number = RestartNumber(bits.marker);
    return number == entropy.restart.expected || number == entropy.restart.alternative;
}

Result CrossExpectedRestart(InputSource& input, BitReader& bits, EntropyState& entropy) {
    RestartState& restart = entropy.restart;
    restart.counter = 0;
    restart.alternative.reset();
    restart.expected = (RestartNumber(bits.marker) + 1) % kRestartMarkerCount;
    ResetPredictors(entropy);
    return PrimeBitBuffer(input, bits);
}

}  // namespace

bool CrossRestartInLoop(InputSource& input, BitReader& bits, EntropyState& entropy, Result& result) {
    if (!IsExpectedRestart(entropy, bits)) return false;
    result = CrossExpectedRestart(input, bits, entropy);
    // Where ProcessRestart would have more to do, it is left to it; and it knows that it has crossed the marker.
    if (result != Result::Ok || (bits.AtMarker() && IsScanDataUsedUp(bits, entropy.restart))) return false;
    entropy.restart.Count();
    return true;
}

Result StartEntropyDecoding(DecoderContext& context, bool opensSegment) {
    constexpr size_t kLeastSegmentSize = 4;
    std::span<const uint8_t> bytes;
    RETURN_IF_ERROR(GetInputBytes(context.input, bytes));
    if (bytes.empty() ||
        (opensSegment && context.input.budgetEnd - InputPosition(context.input) < int64_t{kLeastSegmentSize})) {
        return Result::EntropyDataEnded;
    }
    EntropyState& entropy = context.entropy;
    entropy = {.restart = entropy.restart, .opensSegment = opensSegment};
    entropy.restart.interval = context.frame.restartInterval;
    BeginRestartSequence(entropy.restart);
    Result result = PrimeBitBuffer(context.input, context.bits);
    while (result == Result::Ok && opensSegment && !entropy.endOfData && context.bits.AtMarker() &&
           context.bits.size == 0) {
        result = CrossMarker(context, context.bits.marker);
    }
    // Also after a lost restart, from which the caller may go on: the tables are in use from here.
    entropy.opensSegment = false;
    return result;
}

Result ProcessRestart(DecoderContext& context) {
    EntropyState& entropy = context.entropy;
    BitReader& bits = context.bits;
    if (IsExpectedRestart(entropy, bits)) {
        RETURN_IF_ERROR(CrossExpectedRestart(context.input, bits, entropy));
    } else {
        if (bits.HasOverrunInput()) entropy.endOfData = true;
        if (!entropy.endOfData && !context.flags.Has(StreamFlag::Lossless)) {
            RETURN_IF_ERROR(DropFillBits(context.input, bits));
        }
    }
    while (!entropy.ScanEnded()) {
        if (bits.AtMarker() && (entropy.restart.IsDue() || IsScanDataUsedUp(bits, entropy.restart))) {
            RETURN_IF_ERROR(CrossMarker(context, bits.marker));
        } else if (entropy.restart.IsDue()) {
            RETURN_IF_ERROR(FindOverdueRestart(context));
        } else {
            entropy.restart.Count();
            break;
        }
    }
    return Result::Ok;
}

Result ProcessProgressiveRestart(DecoderContext& context) {
    EntropyState& entropy = context.entropy;
    while (!entropy.ScanEnded()) {
        if (!entropy.restart.IsDue() && (context.bits.ValidBits() > 0 || entropy.endOfBandRun > 0)) {
            entropy.restart.Count();
            break;
        }
        std::optional<Marker> marker;
        RETURN_IF_ERROR(FindNextMarker(context, marker));
        RETURN_IF_ERROR(CrossMarker(context, marker));
    }
    return Result::Ok;
}

Result SkipToNextScan(DecoderContext& context) {
    EntropyState& entropy = context.entropy;
    entropy.restart.counter = 0;
    while (!entropy.ScanEnded()) {
        std::optional<Marker> marker;
        RETURN_IF_ERROR(FindNextMarker(context, marker));
        // Some writers close the last interval too, and a field that was cut to the frame has whole intervals left.
        while (marker && IsRestartMarker(*marker)) {
            entropy.restart.expected = (RestartNumber(*marker) + 1) % kRestartMarkerCount;
            RETURN_IF_ERROR(ReadNextMarker(context.input, marker));
        }
        RETURN_IF_ERROR(CrossMarker(context, marker));
    }
    return Result::Ok;
}

Result ResumeAtNextRestart(DecoderContext& context, int& skippedMcus) {
    skippedMcus = 0;
    if (context.entropy.endOfData) return Result::Ok;
    RETURN_IF_ERROR(HoldNextRestart(context));
    RestartState& restart = context.entropy.restart;
    if (context.entropy.endOfData || !IsRestartMarker(context.bits.marker)) return Result::Ok;
    if (restart.interval == 0) {
        // Nothing says how much is missing, so the data behind the marker simply go on.
        ResetPredictors(context.entropy);
        return PrimeBitBuffer(context.input, context.bits);
    }
    const int number = RestartNumber(context.bits.marker);
    const int missedIntervals = (number - restart.expected + kRestartMarkerCount) % kRestartMarkerCount;
    skippedMcus = std::max(restart.interval - restart.counter, 0) + missedIntervals * restart.interval;
    restart.counter = restart.interval;
    restart.expected = number;
    return Result::Ok;
}

}  // namespace vexa
