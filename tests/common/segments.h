// A JPEG stream as a list of marker segments (T.81 Annex B), which a test can edit before it joins them into bytes.

#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "tests/common/picture.h"

namespace vexa::test {

namespace code {
inline constexpr uint8_t kSof0 = 0xC0;
inline constexpr uint8_t kSof1 = 0xC1;
inline constexpr uint8_t kSof2 = 0xC2;
inline constexpr uint8_t kSof3 = 0xC3;
inline constexpr uint8_t kDht = 0xC4;
inline constexpr uint8_t kRst0 = 0xD0;
inline constexpr uint8_t kSoi = 0xD8;
inline constexpr uint8_t kEoi = 0xD9;
inline constexpr uint8_t kSos = 0xDA;
inline constexpr uint8_t kDqt = 0xDB;
inline constexpr uint8_t kDnl = 0xDC;
inline constexpr uint8_t kDri = 0xDD;
inline constexpr uint8_t kApp0 = 0xE0;
inline constexpr uint8_t kApp1 = 0xE1;
inline constexpr uint8_t kApp14 = 0xEE;
inline constexpr uint8_t kCom = 0xFE;
}  // namespace code

struct Segment {
    uint8_t code = 0;
    Bytes payload{};  // Without the length, which is written for every marker that has one.
    Bytes data{};     // What follows up to the next marker: entropy-coded data behind SOS and RSTn.
    int fillBytes = 0;
};
using Segments = std::vector<Segment>;

Bytes Join(std::span<const Segment> segments);

// The segment with this code that has `skip` others like it before it. Throws std::out_of_range if there is none.
Segments::iterator Find(Segments& segments, uint8_t markerCode, int skip = 0);
void Remove(Segments& segments, uint8_t markerCode);

Bytes Concatenate(std::initializer_list<Bytes> parts);
Bytes Text(std::string_view text);
Bytes BigEndian(uint32_t value, int size);
Bytes LittleEndian(uint32_t value, int size);

Segment JfifSegment();
Segment AdobeSegment(int transform);
Segment CommentSegment(std::string_view text);
// Polarity 1 and 2 announce two fields, the even or the odd one first. `imageSize` is 0 or where the second begins.
Segment Avi1Segment(int polarity, uint32_t imageSize = 0);
// The APP1 segment of QuickTime's Motion-JPEG format A.
Segment MjpgSegment(uint32_t imageSize);

}  // namespace vexa::test
