/*
 * Segments are built as plain byte lists, without marker prefix or length, and stay editable until
 * Join writes them out in list order. Join derives each length from the payload at that moment, so
 * an edit that resizes a payload needs no other change.
 */
#include "tests/common/segments.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace vexa::test {
namespace {

void Append(Bytes& target, const Bytes& bytes) {
    std::ranges::copy(bytes, std::back_inserter(target));
}

}  // namespace

Bytes Join(std::span<const Segment> segments) {
    Bytes stream;
    for (const Segment& segment : segments) {
        // One 0xFF belongs to the marker itself, and the fill bytes come before it.
        Append(stream, Bytes(segment.fillBytes + 1, 0xFF));
        stream.push_back(segment.code);
        // The codes from RST0 to EOI, SOI among them, have no length field, so a payload given to
        // them is written without one.
        const bool standsAlone = segment.code >= code::kRst0 && segment.code <= code::kEoi;
        // The length counts its own two bytes: the 14 bytes of the JFIF payload are announced as
        // 16.
        if (!standsAlone) Append(stream, BigEndian(segment.payload.size() + 2, 2));
        Append(stream, segment.payload);
        Append(stream, segment.data);
    }
    return stream;
}

Segments::iterator Find(Segments& segments, uint8_t markerCode, int skip) {
    for (auto segment = segments.begin(); segment != segments.end(); ++segment) {
        // `skip` is only counted down on a segment whose code matches.
        if (segment->code == markerCode && skip-- == 0) return segment;
    }
    throw std::out_of_range("The stream has no such segment.");
}

void Remove(Segments& segments, uint8_t markerCode) {
    std::erase_if(segments, [=](const Segment& segment) { return segment.code == markerCode; });
}

Bytes Concatenate(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) Append(all, part);
    return all;
}

Bytes Text(std::string_view text) {
    return {text.begin(), text.end()};
}

Bytes BigEndian(uint32_t value, int size) {
    const Bytes bytes = LittleEndian(value, size);
    return {bytes.rbegin(), bytes.rend()};
}

// The lowest byte comes first: 0x1234 in two bytes is 34 12. The size must not exceed 4, since a
// shift by 32 bits or more is undefined.
Bytes LittleEndian(uint32_t value, int size) {
    Bytes bytes;
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> 8 * i));
    return bytes;
}

Segment JfifSegment() {
    return {code::kApp0, Concatenate({Text("JFIF"), {0, 1, 1, 0, 0, 1, 0, 1, 0, 0}})};
}

Segment AdobeSegment(int transform) {
    return {code::kApp14, Concatenate({Text("Adobe"), {0, 100, 0, 0, 0, 0}, BigEndian(transform, 1)})};
}

Segment CommentSegment(std::string_view text) {
    return {code::kCom, Text(text)};
}

Segment Avi1Segment(int polarity, uint32_t imageSize) {
    const Bytes size = BigEndian(imageSize, 4);
    return {code::kApp0, Concatenate({Text("AVI1"), BigEndian(polarity, 1), {0}, size, size})};
}

Segment MjpgSegment(uint32_t imageSize) {
    const Bytes size = BigEndian(imageSize, 4);
    return {code::kApp1, Concatenate({Bytes(4), Text("mjpg"), size, size, Bytes(24)})};
}

}  // namespace vexa::test
