/*
 * Turns DirectShow identifiers into readable text for diagnostics. The table lookups share NameOf,
 * which compares whole GUIDs and falls back on GuidToText when no entry matches. GuidToText
 * answers two identifiers with fixed names and composes the braced text for the rest. Fixed names
 * are string literals and composed texts lie in static rings, so a caller frees nothing but must
 * use a composed text soon.
 */
#include "support/media_types/media_type_names.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/directshow_ids.h"
#include "support/media_types/bitmap_header.h"
#include "support/trace/text_ring.h"

namespace vexa {
namespace {

struct NamedGuid {
    const GUID* guid;
    const char* name;
};

// The name is the identifier exactly as spelled in the table, because # keeps the argument from
// being expanded first.
#define NAMED_GUID(guid) \
    NamedGuid {          \
        &(guid), #guid   \
    }

constexpr std::array kFormatTypes = {
    NAMED_GUID(FORMAT_VideoInfo),  NAMED_GUID(FORMAT_VideoInfo2),    NAMED_GUID(FORMAT_WaveFormatEx),
    NAMED_GUID(FORMAT_MPEG2Video), NAMED_GUID(FORMAT_MPEG2Audio),    NAMED_GUID(FORMAT_DVD_LPCMAudio),
    NAMED_GUID(FORMAT_DolbyAC3),   NAMED_GUID(FORMAT_DvInfo),        NAMED_GUID(FORMAT_None),
    NAMED_GUID(FORMAT_MPEGVideo),  NAMED_GUID(FORMAT_VGRYVideoInfo), NAMED_GUID(FORMAT_MPEGStreams),
};

constexpr std::array kMajorTypes = {
    NAMED_GUID(MEDIATYPE_Video),     NAMED_GUID(MEDIATYPE_Audio),         NAMED_GUID(MEDIATYPE_Text),
    NAMED_GUID(MEDIATYPE_Midi),      NAMED_GUID(MEDIATYPE_Stream),        NAMED_GUID(MEDIATYPE_Interleaved),
    NAMED_GUID(MEDIATYPE_File),      NAMED_GUID(MEDIATYPE_ScriptCommand), NAMED_GUID(MEDIATYPE_AUXLine21Data),
    NAMED_GUID(MEDIATYPE_DTVCCData), NAMED_GUID(MEDIATYPE_MSTVCaption),   NAMED_GUID(MEDIATYPE_VBI),
    NAMED_GUID(MEDIATYPE_Timecode),  NAMED_GUID(MEDIATYPE_VMRT),          NAMED_GUID(MEDIATYPE_URL_STREAM),
};

#undef NAMED_GUID

constexpr GUID kAbsoluteTimeFormat = {0x7B785575, 0x8C82, 0x11CF, {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};

constexpr NamedGuid kTimeFormats[] = {
    {&TIME_FORMAT_MEDIA_TIME, "Time"},       {&TIME_FORMAT_FRAME, "Frame"}, {&TIME_FORMAT_BYTE, "Byte"},
    {&TIME_FORMAT_SAMPLE, "Sample"},         {&TIME_FORMAT_FIELD, "Field"}, {&TIME_FORMAT_NONE, "None"},
    {&kAbsoluteTimeFormat, "Absolute time"},
};

// Indexed by biCompression.
constexpr std::array kCompressionNames = {"RGB", "RLE8", "RLE4", "BITFIELDS", "JPEG", "PNG"};

constexpr size_t kRingLength = 4;
// Room for a text such as "0x32595559 (YUY2)", which takes 17 characters and its NUL.
constexpr size_t kCompressionTextSize = 30;

const char* NameOf(const GUID& guid, std::span<const NamedGuid> table) {
    const auto entry = std::ranges::find_if(table, [&](const NamedGuid& e) { return *e.guid == guid; });
    return entry != table.end() ? entry->name : GuidToText(guid);
}

}  // namespace

int GuidToAnsi(std::span<char, kGuidTextSize> text, const GUID& guid) {
    std::array<wchar_t, kGuidTextSize> wide{};
    const int size = StringFromGUID2(guid, wide.data(), kGuidTextSize);
    // StringFromGUID2 counts the NUL, so 39 characters are converted with the NUL among them.
    // Taking 1 from the 39 bytes written leaves a length of 38.
    return WideCharToMultiByte(CP_ACP, 0, wide.data(), size, text.data(), kGuidTextSize, nullptr, nullptr) - 1;
}

const char* GuidToText(const GUID& guid) {
    // Both fixed names are tested before a buffer is taken, so they use up no slot of the ring.
    if (IsNullGuid(&guid)) return "GUID_NULL";
    if (guid == MEDIASUBTYPE_UDPStream) return "MEDIASUBTYPE_UDPStream";
    static constinit TextRing<kRingLength, kGuidTextSize> ring;
    auto& text = ring.Next();
    GuidToAnsi(text, guid);
    return text.data();
}

const char* FormatTypeName(const GUID& formatType) {
    return NameOf(formatType, kFormatTypes);
}

const char* MajorTypeName(const GUID& majorType) {
    return NameOf(majorType, kMajorTypes);
}

const char* TimeFormatName(const GUID* timeFormat) {
    return timeFormat ? NameOf(*timeFormat, kTimeFormats) : "(NULL)";
}

const char* CompressionCodeName(const GUID& subtype) {
    static constinit TextRing<kRingLength, kCompressionTextSize> ring;
    // The slot is taken before the tests, so a call that ends in a fixed name moves this ring on
    // as well.
    auto& text = ring.Next();
    if (GetFourccGuidKind(subtype) != FourccGuidKind::Standard) return GuidToText(subtype);
    // Small values of Data1 are the BI_ constants, not character codes: 3 gives "BITFIELDS".
    if (subtype.Data1 < kCompressionNames.size()) return kCompressionNames[subtype.Data1];
    // Data1 is stored little-endian at the start of the GUID, so its bytes read as the characters
    // in order: 0x32595559 gives YUY2. The precision of 4 stops the read before Data2, as no NUL
    // follows the code.
    std::snprintf(text.data(), text.size(), "0x%08lX (%4.4s)", subtype.Data1, reinterpret_cast<const char*>(&subtype));
    return text.data();
}

const char* MakeTimestampedName(const char* prefix, const char* suffix) {
    static constinit TextRing<kRingLength, MAX_PATH> ring;
    SYSTEMTIME now;
    GetLocalTime(&now);
    return ring.Format("%s%02d_%02d_%02d_%03d%s", prefix, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds,
                       suffix);
}

}  // namespace vexa
