/*
 * Compares the names and texts made for identifiers, compression codes and time-stamped files with
 * exact strings. The name lookups take a GUID and give back characters, and where no name fits
 * they fall back to the braced number. GuidToText hands out buffers in rotation, so its test
 * depends on the number and order of its calls.
 */
#include "support/media_types/media_type_names.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "support/media_types/bitmap_header.h"

namespace vexa::test {
namespace {

using namespace std::string_literals;

const auto kRgb24Text = "{E436EB7D-524F-11CE-9F53-0020AF0BA770}"s;

TEST_CASE("Identifiers have their names, or else their braced text") {
    CHECK(FormatTypeName(FORMAT_VGRYVideoInfo) == "FORMAT_VGRYVideoInfo"s);
    CHECK(MajorTypeName(FourccGuid(MAKEFOURCC('v', 'm', 'r', 't'))) == "MEDIATYPE_VMRT"s);
    CHECK(MajorTypeName(MEDIASUBTYPE_RGB24) == kRgb24Text);
    CHECK(FormatTypeName(GUID_NULL) == "GUID_NULL"s);
    CHECK(GuidToText(MEDIASUBTYPE_UDPStream) == "MEDIASUBTYPE_UDPStream"s);
    CHECK(TimeFormatName(&TIME_FORMAT_FRAME) == "Frame"s);
    CHECK(TimeFormatName(&GUID_NULL) == "None"s);
    CHECK(TimeFormatName(nullptr) == "(NULL)"s);
    std::array<char, kGuidTextSize> text{};
    // Two braces, 32 hex digits and four hyphens make 38 characters, so the terminator is not
    // counted.
    CHECK(GuidToAnsi(text, MEDIASUBTYPE_RGB24) == 38);
    CHECK(text.data() == kRgb24Text);
}

TEST_CASE("Compression codes are named, or shown as number and characters") {
    CHECK(CompressionCodeName(MEDIASUBTYPE_YUY2) == "0x32595559 (YUY2)"s);
    CHECK(CompressionCodeName(FourccGuid(BI_BITFIELDS)) == "BITFIELDS"s);
    // The code holds one character and three zero bytes, so the letter is pushed to the right end
    // of a field of four.
    CHECK(CompressionCodeName(FourccGuid('A')) == "0x00000041 (   A)"s);
    CHECK(CompressionCodeName(MEDIASUBTYPE_RGB24) == kRgb24Text);
}

TEST_CASE("An identifier is told by the twelve bytes behind its code") {
    GUID guid;
    // Copies 16 bytes and leaves the terminator out: "mjpa" fills the code, and "ISOMEDIATYPE" the
    // twelve bytes that decide the kind.
    std::copy_n("mjpaISOMEDIATYPE", sizeof guid, reinterpret_cast<char*>(&guid));
    CHECK(GetFourccGuidKind(guid) == FourccGuidKind::IsoMediaType);
    CHECK(GetFourccGuidKind(MEDIATYPE_Video) == FourccGuidKind::Standard);
    CHECK(GetFourccGuidKind(FORMAT_VideoInfo) == FourccGuidKind::Other);
}

TEST_CASE("Four identifier texts live at once") {
    const char* first = GuidToText(MEDIASUBTYPE_RGB24);
    std::set<const char*> buffers = {first};
    for (DWORD code = 1; code <= 3; ++code) buffers.insert(GuidToText(FourccGuid(code)));
    // GUID_NULL must take up no buffer: as the fifth text it would overwrite the first.
    GuidToText(GUID_NULL);
    CHECK(buffers.size() == 4);
    CHECK(first == kRgb24Text);
    // The rotation is back at the first buffer. The cast makes this a comparison of addresses, not
    // of characters.
    CHECK(static_cast<const void*>(GuidToText(MEDIATYPE_Video)) == first);
}

TEST_CASE("A time-stamped name has fixed-width fields and fits a path") {
    std::string name = MakeTimestampedName("cap", ".bmp");
    std::ranges::replace_if(
        name, [](char c) { return c >= '0' && c <= '9'; }, '#');
    CHECK(name == "cap##_##_##_###.bmp");
    // 259 characters and a terminator fill the 260 of MAX_PATH, so the time and the extension are
    // cut off.
    CHECK(MakeTimestampedName(std::string(300, 'x').c_str(), ".bmp") == std::string(259, 'x'));
}

}  // namespace
}  // namespace vexa::test
