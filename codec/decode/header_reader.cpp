/*
 * Reads marker segments up to the first scan and hands each to the parser for its kind.
 * FrameHeaderReader is the tolerant path behind ReadFrameHeader: it looks for the first marker,
 * searches onward where a length is doubtful, and finally supplies or demands the tables that did
 * not come. ReadTableSegments and ReadTablesAt go through ReadStrictSegment, which wants a marker
 * at the current position. The three share ParseSegment and note in SegmentsSeen what has arrived,
 * which ends their loops at an SOS and sets the limit for a DHT's length.
 */
#include "codec/decode/header_reader.h"

#include <algorithm>
#include <array>
#include <utility>

#include "codec/decode/decoder_context.h"
#include "codec/decode/marker_search.h"
#include "codec/result.h"

namespace vexa {
namespace {

using BytePair = std::array<uint8_t, kMarkerSize>;

// Application segments hold whole thumbnails, and their lengths are the ones that are most often wrong.
constexpr int kSearchWindowAfterAPPn = 150000;

bool IsReserved(Marker marker) {
    return IsBetween(marker, Marker::JPG0, Marker::JPG13);
}

Result Resynchronize(DecoderContext& context) {
    return SkipToNextMarker(context.input, context.header.searchWindow);
}

// Without a callback this succeeds. A failure that the callback returns is passed on by the
// callers, so it can stop the reading.
Result Notify(DecoderContext& context, Marker marker, ByteView payload) {
    const MarkerCallback& callback = context.header.markerCallback;
    return callback ? callback(static_cast<int>(marker), CallbackPayload(marker, payload)) : Result::Ok;
}

// Some writers leave the length field out of a comment's length, and some count past the comment's end.
Result FindMarkerBehindComment(DecoderContext& context, ByteView comment) {
    const int64_t start = InputPosition(context.input) - static_cast<int64_t>(comment.Size());
    // Looks at the two bytes behind the comment, then at the next two. A comment of 10 characters
    // whose length says 10 instead of 12 yields a payload of 8, so the marker turns up at the
    // second attempt. Stepping back leaves it for the next read.
    for (int attempt = 0; attempt < 2; ++attempt) {
        BytePair pair{};
        RETURN_IF_ERROR(ReadHeaderBytes(context.input, pair));
        if (pair[0] == kMarkerPrefix) return SkipInput(context.input, -kMarkerSize);
    }
    // A length that counts too far has taken in the next marker, so the search starts over from
    // the comment's first byte.
    RETURN_IF_ERROR(SeekInput(context.input, start));
    return Resynchronize(context);
}

Result ParseFrameHeader(DecoderContext& context, ByteView payload, SegmentsSeen& seen) {
    RETURN_IF_ERROR(ParseSOF(context, payload));
    seen.frame = true;
    // With no DHT ahead of the frame the longest is zero, which passes.
    return seen.longestEarlyDHT <= MaxDHTPayloadOf(context.frame, context.flags) ? Result::Ok
                                                                                 : Result::UnsupportedStream;
}

// Until the frame has said what it needs, a DHT may be as long as any frame's, and is held to its own later.
Result ParseTablesOfFrame(DecoderContext& context, ByteView payload, SegmentsSeen& seen) {
    seen.dht = true;
    if (!seen.frame) seen.longestEarlyDHT = std::max(seen.longestEarlyDHT, payload.Size());
    const size_t maxPayload = seen.frame ? MaxDHTPayloadOf(context.frame, context.flags) : kMaxDHTPayloadOfAnyFrame;
    return ParseDHT(payload, maxPayload, context.input, context.streamTables);
}

// What all three readers do with a segment.
Result ParseSegment(DecoderContext& context, Marker marker, ByteView payload, SegmentsSeen& seen) {
    // ParseAPPn's outcome is not looked at, so an application segment does not stop a reader here.
    if (IsApplicationSegment(marker)) {
        ParseAPPn(marker, payload, context.header.markerCallback != nullptr, context, context.conventions);
        return Result::Ok;
    }
    switch (marker) {
        case Marker::SOF0:
        case Marker::SOF1: return ParseFrameHeader(context, payload, seen);
        // The flag goes in before the header is parsed, because WorkingPrecision asks for Lossless
        // and the limit on a DHT is worked out from the flags too.
        case Marker::SOF2: context.flags.Set(StreamFlag::Progressive); return ParseFrameHeader(context, payload, seen);
        case Marker::SOF3: context.flags.Set(StreamFlag::Lossless); return ParseFrameHeader(context, payload, seen);
        case Marker::DHT: return ParseTablesOfFrame(context, payload, seen);
        case Marker::DQT: seen.dqt = true; return ParseDQT(payload, context.streamTables);
        case Marker::SOS: seen.sos = true; return ParseSOS(context, payload);
        case Marker::DNL: return ParseDNL(payload, context.frame);
        case Marker::DRI: return ParseDRI(payload, context.options, context.frame.restartInterval);
        case Marker::COM:
            ParseCOM(payload, context.options, context.conventions);
            return FindMarkerBehindComment(context, payload);
        // A result of its own lets the caller tell JPEG-LS from other streams that are refused.
        case Marker::SOF55:
        case Marker::LSE: return Result::JpegLsStream;
        default: return IsStandaloneMarker(marker) ? Result::Ok : Result::UnsupportedStream;
    }
}

// The marker must come next, after fill bytes at most.
Result ReadStrictSegment(InputSource& input, Marker& marker, ByteView& payload) {
    BytePair pair{};
    RETURN_IF_ERROR(ReadHeaderBytes(input, pair));
    // Fill bytes then go into the second place one by one: FF FF FF C4 takes two more reads to
    // leave C4 there.
    if (pair[0] != kMarkerPrefix) return Result::UnsupportedStream;
    while (pair[1] == kMarkerPrefix) RETURN_IF_ERROR(ReadHeaderBytes(input, std::span(pair).last(1)));
    marker = static_cast<Marker>(pair[1]);
    payload = {};
    return IsStandaloneMarker(marker) ? Result::Ok : ReadMarkerSegment(input, payload);
}

// One object reads one header. On entry to ReadMarker, `marker_` still names the previous segment,
// and it decides whether stray bytes are forgiven.
class FrameHeaderReader {
public:
    explicit FrameHeaderReader(DecoderContext& context) : context_(context), input_(context.input) {}

    Result Read() {
        RETURN_IF_ERROR(FindFirstMarker());
        while (!seen_.sos) {
            ByteView payload;
            RETURN_IF_ERROR(ReadSegment(payload));
            // An EOI before any scan ends the header with success, and without the check for
            // missing tables.
            if (marker_ == Marker::EOI) return Result::Ok;
            RETURN_IF_ERROR(HandleSegment(payload));
        }
        if (!context_.flags.Has(StreamFlag::Indexed)) RETURN_IF_ERROR(SupplyMissingTables());
        // A height of zero in the SOF leaves it to a DNL behind the first scan (T.81 B.2.5), so
        // the data are searched for one now.
        return context_.frame.height == 0 ? ScanForDNL(input_, context_.frame) : Result::Ok;
    }

private:
    // Counted in weights: a gray frame header takes 2 and a DHT takes 1, so one such header and
    // two DHTs use it up.
    static constexpr int kWangSegmentsBeforeData = 4;

    Result FindFirstMarker() {
        constexpr BytePair kOleSignatureStart{0xD0, 0xCF};
        constexpr BytePair kOleSignatureRest{0x11, 0xE0};
        constexpr uint8_t kWrapperFirstByte = 0x18;
        constexpr uint8_t kWrapperThirdByte = 0x9C;
        BytePair pair{};
        RETURN_IF_ERROR(ReadHeaderBytes(input_, pair));
        // The signature is compared in two halves. If only the first matches, the second pair read
        // goes through the tests below as if it came first.
        if (pair == kOleSignatureStart) {
            RETURN_IF_ERROR(ReadHeaderBytes(input_, pair));
            if (pair == kOleSignatureRest) return Result::UnsupportedStream;
        }
        if (pair[0] == kWrapperFirstByte) return FindSOI(input_, kWrapperThirdByte, context_.header.searchWindow);
        const auto code = static_cast<Marker>(pair[1]);
        // A stream may also begin with a COM or SOS and no SOI. The marker is put back so that
        // ReadMarker takes it like any other.
        if (pair[0] == kMarkerPrefix && (code == Marker::SOI || code == Marker::COM || code == Marker::SOS)) {
            return SkipInput(input_, -kMarkerSize);
        }
        // The second byte may already begin a marker: for 00 FF D8 the search has to start at the
        // FF.
        if (pair[1] == kMarkerPrefix) RETURN_IF_ERROR(SkipInput(input_, -1));
        return FindSOI(input_, std::nullopt, context_.header.searchWindow);
    }

    // A zero byte and fill bytes may precede any marker, and anything at all may follow a DHT.
    Result ReadMarker() {
        BytePair pair{};
        RETURN_IF_ERROR(ReadHeaderBytes(input_, pair));
        // For 00 FF C4 the zero is dropped and one more byte completes the marker FF C4.
        if (pair == BytePair{0, kMarkerPrefix}) {
            pair[0] = kMarkerPrefix;
            RETURN_IF_ERROR(ReadHeaderBytes(input_, std::span(pair).last(1)));
        }
        if (pair[0] != kMarkerPrefix && marker_ != Marker::DHT) return Result::UnsupportedStream;
        if (pair[0] != kMarkerPrefix || pair[1] == kMarkerPrefix) {
            // This FF may be the first half of the marker, so it is given back before the search.
            if (pair[1] == kMarkerPrefix) RETURN_IF_ERROR(SkipInput(input_, -1));
            RETURN_IF_ERROR(Resynchronize(context_));
            RETURN_IF_ERROR(ReadHeaderBytes(input_, pair));
        }
        marker_ = static_cast<Marker>(pair[1]);
        return Result::Ok;
    }

    // Passes over markers whose length field cannot be right.
    Result ReadSegment(ByteView& payload) {
        while (true) {
            RETURN_IF_ERROR(ReadMarker());
            // No length is read for either kind, so the payload stays empty.
            if (IsStandaloneMarker(marker_) || IsReserved(marker_)) return Result::Ok;
            int length = 0;
            RETURN_IF_ERROR(ReadSegmentLength(input_, length));
            if (length >= 0) return ReadSegmentPayload(input_, length, payload);
            RETURN_IF_ERROR(Resynchronize(context_));
        }
    }

    Result HandleSegment(ByteView payload) {
        // SOF55 and LSE lie within the reserved range, but must reach ParseSegment to be reported
        // as JPEG-LS.
        const bool ignored = IsReserved(marker_) && marker_ != Marker::SOF55 && marker_ != Marker::LSE;
        if (!ignored) RETURN_IF_ERROR(ParseSegment(context_, marker_, payload, seen_));
        // Set before the search below, so it holds for the one behind this segment and for later
        // ones in this header.
        if (IsApplicationSegment(marker_)) context_.header.searchWindow = kSearchWindowAfterAPPn;
        if (marker_ == Marker::COM && IsWangComment(payload)) wangCountdown_ = kWangSegmentsBeforeData;
        // Comes after parsing, so a segment that fails is not announced.
        RETURN_IF_ERROR(Notify(context_, marker_, payload));
        // The scan's data start here, and a search or seek would move the input off them.
        if (seen_.sos) return Result::Ok;

        const bool wangTablesEnd = CountDownToWangData();
        if (ContinuesInFirstSegment(wangTablesEnd)) {
            enteredFirstSegment_ = true;
            return SeekInput(input_, context_.segments[0].offset);
        }
        const bool distrustsLength = IsApplicationSegment(marker_) || IsFrameHeader(marker_);
        // Ignored segments and restart markers were read without a payload, so whatever follows
        // them has to be searched.
        const bool searches = distrustsLength || ignored || IsRestartMarker(marker_) || wangTablesEnd;
        return searches ? Resynchronize(context_) : Result::Ok;
    }

    bool CountDownToWangData() {
        const bool grayFrame = IsFrameHeader(marker_) && context_.frame.componentCount == 1;
        const int weight = marker_ == Marker::DHT ? 1 : grayFrame ? 2 : 0;
        if (weight == 0 || wangCountdown_ <= 0) return false;
        wangCountdown_ -= weight;
        // Zero must be met exactly. Three DHTs and then a gray frame header go from 4 to 1 to -1,
        // after which the countdown is over without an end being reported.
        return wangCountdown_ == 0;
    }

    // A container may keep the end of the header with the first segment's data.
    bool ContinuesInFirstSegment(bool wangTablesEnd) const {
        // The jump is made once at most, since going back to the same segment again and again
        // would never finish.
        if (context_.segments.Empty() || enteredFirstSegment_) return false;
        const IndexedSegment& first = context_.segments[0];
        const int64_t position = InputPosition(input_);
        // After a DHT the jump may only go forward, while after a frame header it may go either
        // way.
        if (wangTablesEnd) return marker_ != Marker::DHT || first.offset > position;
        // Otherwise the input in memory must be used up and the first segment must lie wholly
        // behind the current position.
        return context_.flags.Has(StreamFlag::Indexed) && position >= input_.memory.limit &&
               first.offset + first.length < position;
    }

    Result SupplyMissingTables() {
        const StreamFlags flags = context_.flags;
        if (!seen_.dht) {
            // A lossless frame has to bring its own DHT even where Motion or Nitf would allow the
            // default one.
            if (!flags.HasAny({StreamFlag::Motion, StreamFlag::Nitf}) || flags.Has(StreamFlag::Lossless)) {
                return Result::InvalidDCTable;
            }
            LoadDefaultDHT(context_.streamTables);
        }
        // Lossless coding does not quantize, so it needs no DQT.
        if (seen_.dqt || flags.Has(StreamFlag::Lossless)) return Result::Ok;
        if (!flags.Has(StreamFlag::Nitf)) return Result::UnsupportedStream;
        return SelectPredefinedQuantTable(context_.frame, context_.streamTables);
    }

    DecoderContext& context_;
    InputSource& input_;
    // Starts as something other than DHT, so stray bytes before the first segment are refused.
    Marker marker_ = Marker::Stuffing;
    SegmentsSeen seen_;
    int wangCountdown_ = 0;
    bool enteredFirstSegment_ = false;
};

// APP0 to JPG13 also takes in the JPEG-LS markers, which are therefore plainly unsupported here.
// COM lies just behind that range and passes.
bool IsAllowedAmongTables(Marker marker) {
    return marker != Marker::SOF3 && !IsRestartMarker(marker) && !IsBetween(marker, Marker::APP0, Marker::JPG13);
}

}  // namespace

Result ReadFrameHeader(DecoderContext& context) {
    // The context may have read another image before, such as a frame's first field, whose
    // selectors must not carry over.
    context.streamTables.selectors = {};
    context.options.Clear(OptionFlag::JfifSeen);
    return context.input.read ? FrameHeaderReader(context).Read() : Result::NoCallback;
}

Result ReadTableSegments(DecoderContext& context) {
    ResetComponentIds(context);
    context.streamTables.selectors = {};
    if (!context.input.read) return Result::NoCallback;
    // The exchange clears the request before the callback runs, so the start is announced once
    // even if the callback fails.
    if (std::exchange(context.header.notifyStartOfImage, false)) RETURN_IF_ERROR(Notify(context, Marker::SOI, {}));
    SegmentsSeen seen{.frame = true};  // The PRAX header has described it.
    while (!seen.sos) {
        Marker marker{};
        ByteView payload;
        RETURN_IF_ERROR(ReadStrictSegment(context.input, marker, payload));
        if (marker == Marker::EOI) return Result::Ok;
        if (!IsAllowedAmongTables(marker)) return Result::UnsupportedStream;
        if (marker == Marker::COM) RETURN_IF_ERROR(Notify(context, marker, payload));
        RETURN_IF_ERROR(ParseSegment(context, marker, payload, seen));
    }
    // A scan needs tables of at least one kind ahead of it here, whereas a stream that ends with
    // EOI has returned above without this test.
    return seen.dht || seen.dqt ? Result::Ok : Result::UnsupportedStream;
}

Result ReadTablesAt(DecoderContext& context, int32_t offset, uint32_t size, SegmentsSeen& seen) {
    context.options.Clear(OptionFlag::JfifSeen);
    // The caller learns from this what the range brought, so nothing from an earlier range may
    // remain.
    seen = {};
    InputSource& input = context.input;
    if (!input.read) return Result::NoCallback;
    RETURN_IF_ERROR(SeekInput(input, offset));
    // Added in 64 bits, because an offset near INT32_MAX plus the size would not fit in 32.
    const int64_t end = int64_t{offset} + size;
    while (!seen.sos && end - InputPosition(input) > kMarkerSize) {
        Marker marker{};
        ByteView payload;
        RETURN_IF_ERROR(ReadStrictSegment(input, marker, payload));
        // A segment that runs past the range has been read by now, but is refused before it is
        // parsed.
        if (InputPosition(input) > end) return Result::UnsupportedStream;
        if (marker == Marker::EOI) break;
        RETURN_IF_ERROR(ParseSegment(context, marker, payload, seen));
        // The search may go beyond the end, in which case the loop's condition turns false and
        // reading stops.
        if (IsApplicationSegment(marker) || IsRestartMarker(marker)) RETURN_IF_ERROR(Resynchronize(context));
    }
    return Result::Ok;
}

}  // namespace vexa
