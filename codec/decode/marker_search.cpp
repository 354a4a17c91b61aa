/*
 * Finds markers by two routes. Search slides a register of recent bytes over a limited window and
 * steps back to the start of a match, whereas ReadNextMarker jumps from FF to FF without a limit
 * and stops behind the marker's code. The functions that pass over segments build on the second
 * route and expect the input just behind a code, where a segment's length begins. ScanForDNL and
 * FindImageEnd walk from marker to marker and then seek back to where they started.
 */
#include "codec/decode/marker_search.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "codec/arithmetic.h"
#include "codec/result.h"

namespace vexa {
namespace {

// A search reaches a whole number of these steps, so its window is rounded up.
constexpr int kSOISearchStep = 30;
constexpr int kMarkerSearchStep = 9;

constexpr uint32_t Pair(Marker marker) {
    return uint32_t{kMarkerPrefix} << 8 | static_cast<uint8_t>(marker);
}

// Leaves the input at the first run of `length` bytes that `matches`, read as a big-endian number, among those that
// begin within the window.
template <typename Predicate>
Result Search(InputSource& input, int64_t window, int length, Result whenInputEnds, Predicate matches) {
    // Keeps the last `length` bytes: FFFF for 2, FFFFFF for 3. The length must be 1 to 4, as a
    // shift by 32 bits is undefined.
    const uint32_t mask = UINT32_MAX >> (32 - 8 * length);
    uint32_t recent = 0;
    // `start` is the offset at which the bytes in `recent` begin, negative until enough have been
    // read. A match that begins on the window's last byte still counts: with length 3 and window
    // 30, up to 32 bytes are read.
    for (int64_t start = 1 - length; start < window; ++start) {
        int byte = 0;
        RETURN_IF_ERROR(ReadByte(input, byte));
        if (byte == kEndOfInput) return whenInputEnds;
        recent = (recent << 8 | static_cast<uint32_t>(byte)) & mask;
        if (start >= 0 && matches(recent)) return SkipInput(input, -length);
    }
    return Result::UnsupportedStream;
}

Result FindSOIBackwards(InputSource& input, int64_t distance) {
    const int64_t origin = InputPosition(input);
    // Nearest place first: from 10 with a distance of 4, it tries 10, 9, 8, 7 and 6. A mismatch
    // and the end of the input both give UnsupportedStream and move on to the next place; another
    // result ends the search.
    for (int64_t position = origin; position >= std::max<int64_t>(origin - distance, 0); --position) {
        RETURN_IF_ERROR(SeekInput(input, position));
        const Result result = Search(input, 1, kMarkerSize, Result::UnsupportedStream,
                                     [](uint32_t pair) { return pair == Pair(Marker::SOI); });
        if (result != Result::UnsupportedStream) return result;
    }
    return Result::UnsupportedStream;
}

// Reads up to and including the next FF, or to the end of the input.
Result SkipPastMarkerPrefix(InputSource& input) {
    for (std::span<const uint8_t> bytes;;) {
        RETURN_IF_ERROR(GetInputBytes(input, bytes));
        // The end is no error here; ReadMarkerCode meets it next and gives nothing.
        if (bytes.empty()) return Result::Ok;
        const auto* prefix = static_cast<const uint8_t*>(std::memchr(bytes.data(), kMarkerPrefix, bytes.size()));
        input.cursor += prefix ? static_cast<size_t>(prefix - bytes.data()) + 1 : bytes.size();
        if (prefix) return Result::Ok;
    }
}

// The marker behind a segment, which any number of fill bytes may precede (T.81 B.1.1.2).
Result ReadFollowingMarker(InputSource& input, std::array<uint8_t, kMarkerSize>& pair) {
    RETURN_IF_ERROR(ReadHeaderBytes(input, pair));
    // FF FF FF DB comes out as FF DB: the second byte is replaced until it is no longer a fill
    // byte.
    while (pair[0] == kMarkerPrefix && pair[1] == kMarkerPrefix) {
        RETURN_IF_ERROR(ReadHeaderBytes(input, std::span(pair).last(1)));
    }
    return Result::Ok;
}

bool CanFollowSegment(const std::array<uint8_t, kMarkerSize>& pair, Tolerance tolerance) {
    const auto code = static_cast<Marker>(pair[1]);
    if (pair[0] != kMarkerPrefix) return false;
    // Tolerant asks for stronger proof: the codes of APPn and COM lie above EXP and do not count.
    if (tolerance == Tolerance::Tolerant) return IsBetween(code, Marker::SOF0, Marker::EXP);
    return code != Marker::Stuffing && code != Marker::Fill;
}

}  // namespace

Result FindSOI(InputSource& input, std::optional<uint8_t> requiredFirstByte, int window) {
    if (requiredFirstByte) {
        RETURN_IF_ERROR(
            Search(input, 1, 1, Result::UnsupportedStream, [&](uint32_t byte) { return byte == *requiredFirstByte; }));
    }
    if (window < 0) return FindSOIBackwards(input, -int64_t{window});
    return Search(input, RoundUp<int64_t>(window, kSOISearchStep), kMarkerSize + 1, Result::UnsupportedStream,
                  [](uint32_t bytes) { return bytes == (Pair(Marker::SOI) << 8 | kMarkerPrefix); });
}

Result SkipToNextMarker(InputSource& input, int window) {
    // Comparing FFC0 to FFFE as one range of numbers also ensures that the first byte is FF, and
    // leaves out stuffing and fill bytes.
    return Search(input, RoundUp<int64_t>(std::max(window, 0), kMarkerSearchStep), kMarkerSize, Result::BytesMissing,
                  [](uint32_t pair) { return pair >= Pair(Marker::SOF0) && pair <= Pair(Marker::COM); });
}

Result FindMarker(InputSource& input, int window, Marker marker) {
    return Search(input, window, kMarkerSize, Result::UnsupportedStream,
                  [=](uint32_t pair) { return pair == Pair(marker); });
}

Result ReadMarkerCode(InputSource& input, std::optional<Marker>& marker) {
    int byte = kMarkerPrefix;
    while (byte == kMarkerPrefix) RETURN_IF_ERROR(ReadByte(input, byte));
    marker = byte == kEndOfInput ? std::nullopt : std::optional(static_cast<Marker>(byte));
    return Result::Ok;
}

Result ReadNextMarker(InputSource& input, std::optional<Marker>& marker) {
    // FF 00 stands for a data byte of FF, not for a marker, so the search goes on behind it.
    do {
        RETURN_IF_ERROR(SkipPastMarkerPrefix(input));
        RETURN_IF_ERROR(ReadMarkerCode(input, marker));
    } while (marker == Marker::Stuffing);
    return Result::Ok;
}

bool IsKnownMarker(Marker marker) {
    // RST0 to SOI fall into the gap between the first two ranges; they have no segment to skip.
    return IsBetween(marker, Marker::SOF0, Marker::SOF15) || IsBetween(marker, Marker::EOI, Marker::DRI) ||
           IsApplicationSegment(marker) || marker == Marker::COM;
}

Result SkipMarkerSegment(InputSource& input, Marker marker, Tolerance tolerance) {
    const Result notASegment = tolerance == Tolerance::Tolerant ? Result::Ok : Result::InvalidCode;
    if (!IsKnownMarker(marker)) return notASegment;
    const int64_t start = InputPosition(input);
    int length = 0;
    RETURN_IF_ERROR(ReadSegmentLength(input, length));
    if (length < 0) return Result::InvalidCode;
    ByteView payload;
    RETURN_IF_ERROR(ReadSegmentPayload(input, length, payload));
    // Entropy-coded data follow the SOS header, so no marker can be expected there.
    if (marker == Marker::SOS) return Result::Ok;

    std::array<uint8_t, kMarkerSize> next{};
    RETURN_IF_ERROR(ReadFollowingMarker(input, next));
    if (CanFollowSegment(next, tolerance)) return SkipInput(input, -kMarkerSize);
    // Back to just behind the code, since a false length may have led past real markers.
    RETURN_IF_ERROR(SeekInput(input, start));
    return notASegment;
}

Result ScanForDNL(InputSource& input, FrameDescription& frame) {
    const int64_t start = InputPosition(input);
    for (std::optional<Marker> marker; marker != Marker::DNL;) {
        RETURN_IF_ERROR(ReadNextMarker(input, marker));
        if (!marker) return Result::InputEndedInSegment;
        if (IsStandaloneMarker(*marker)) continue;
        int length = 0;
        RETURN_IF_ERROR(ReadSegmentLength(input, length));
        if (length < 0 && marker != Marker::DNL) return Result::EntropyDataEnded;
        ByteView payload;
        RETURN_IF_ERROR(ReadSegmentPayload(input, std::max(length, 0), payload));
        // A DNL with a payload of another size ends the search too, but leaves the height as it
        // was.
        if (marker == Marker::DNL && payload.Size() == 2) frame.height = frame.frameRows = payload.BigEndian16(0);
    }
    return SeekInput(input, start);
}

Result FindImageEnd(InputSource& input, int64_t& end) {
    const int64_t start = InputPosition(input);
    std::optional<Marker> marker;
    while (true) {
        RETURN_IF_ERROR(ReadNextMarker(input, marker));
        if (!marker || marker == Marker::EOI || marker == Marker::SOI) break;
        // A broken segment is for the decoder to report, should it get that far.
        const Result skipped = SkipMarkerSegment(input, *marker, Tolerance::Strict);
        // Restart markers also come back as InvalidCode, and are passed over in the same way.
        if (skipped != Result::InvalidCode && skipped != Result::InputEndedInSegment) RETURN_IF_ERROR(skipped);
    }
    // A following SOI belongs to the next image: if its code ends at 1002, this image ends at
    // 1000.
    end = InputPosition(input) - (marker == Marker::SOI ? kMarkerSize : 0);
    return SeekInput(input, start);
}

}  // namespace vexa
