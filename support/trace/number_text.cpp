#include "support/trace/number_text.h"

#include <cstdlib>

#include "platform/time_units.h"
#include "support/trace/text_ring.h"
#include "support/trace/trace_settings.h"

namespace vexa {
namespace {

constexpr int64_t kThousand = 1000;
constexpr int64_t kMillion = kThousand * kThousand;
constexpr int64_t kBillion = kMillion * kThousand;
constexpr int64_t kKilobyte = 1024;
constexpr int64_t kMegabyte = kKilobyte * kKilobyte;

using SizeText = TextRing<8, 30>;
using NumberText = TextRing<4, 100>;

// Values this far out are limits or "unknown" marks, whose digits would say nothing.
const char* ExtremeSizeName(int64_t size) {
    if (size == INT64_MAX) return "MAX_INT64";
    if (size >= INT64_MAX / 2) return "MAX_INT64/2+";
    if (size >= INT64_MAX / 4) return "MAX_INT64/4+";
    if (size == -INT64_MAX) return "MIN_INT64";
    if (size <= -INT64_MAX / 2) return "MIN_INT64/2-";
    return nullptr;
}

const char* FormatInGroups(SizeText& text, const char* sign, int64_t magnitude) {
    const auto group = [&](int64_t unit) { return magnitude / unit % kThousand; };
    if (magnitude >= kBillion) {
        return text.Format("%s%lld %03lld %03lld %03lld", sign, magnitude / kBillion, group(kMillion), group(kThousand),
                           group(1));
    }
    if (magnitude >= kMillion) {
        return text.Format("%s%lld %03lld %03lld", sign, group(kMillion), group(kThousand), group(1));
    }
    if (magnitude >= kThousand) return text.Format("%s%lld %03lld", sign, group(kThousand), group(1));
    return text.Format("%s%lld", sign, magnitude);
}

const char* FormatInUnits(SizeText& text, const char* sign, int64_t magnitude, int64_t megabytesFrom) {
    constexpr int64_t kKilobytesFrom = 10000;
    if (magnitude < kKilobytesFrom) return text.Format("%s%lld bytes", sign, magnitude);
    const int64_t kilobytes = magnitude / kKilobyte;
    if (magnitude < megabytesFrom) return text.Format("%s%lldKB", sign, kilobytes);
    return text.Format("%s%lld.%03lldMB", sign, magnitude / kMegabyte, kilobytes * kThousand / kKilobyte % kThousand);
}

}  // namespace

const char* MillisecondsToText(int64_t milliseconds) {
    static TextRing<16, 31> text;
    if (!IsTraceEnabled()) return "";
    const int64_t seconds = milliseconds / kMsPerSecond;
    if (seconds == 0) return text.Format("%lldms", milliseconds);
    return text.Format("%lld.%03llds", seconds, std::abs(milliseconds % kMsPerSecond));
}

const char* SizeToText(int64_t size) {
    static SizeText text;
    if (const char* name = ExtremeSizeName(size)) return name;
    const char* sign = size < 0 ? "-" : "";
    if (HasTraceFlag(TRACE_GROUP_DIGITS)) return FormatInGroups(text, sign, std::abs(size));
    return FormatInUnits(text, sign, std::abs(size), size < 0 ? kMegabyte + 1 : kThousand * kKilobyte);
}

const char* Int64ToText(int64_t value) {
    static NumberText text;
    return text.Format("%lld", value);
}

const char* UInt64ToText(uint64_t value) {
    static NumberText text;
    return text.Format("%llu", value);
}

const char* DoubleToText(double value) {
    static NumberText text;
    return text.Format("%f", value);
}

const char* VariantToText(const VARIANT* variant) {
    static NumberText text;
    if (!variant) return "NULL";
    switch (variant->vt) {
        case VT_I1: return Int64ToText(static_cast<int8_t>(variant->cVal));
        case VT_I2: return Int64ToText(variant->iVal);
        case VT_I4:
        case VT_INT: return Int64ToText(variant->lVal);
        case VT_I8: return Int64ToText(variant->llVal);
        case VT_UI1: return UInt64ToText(variant->bVal);
        case VT_UI2: return UInt64ToText(variant->uiVal);
        case VT_UI4:
        case VT_UINT: return UInt64ToText(variant->ulVal);
        case VT_UI8: return UInt64ToText(variant->ullVal);
        case VT_R4: return DoubleToText(variant->fltVal);
        case VT_R8: return DoubleToText(variant->dblVal);
        case VT_BSTR: return text.Format("%ls", variant->bstrVal ? variant->bstrVal : L"");
        default: return text.Format("(Type=%8X,val=%08lX)", variant->vt, variant->ulVal);
    }
}

}  // namespace vexa
