#include "support/trace/code_text.h"

#include <dshow.h>
#include <dvdevcod.h>

#include <array>
#include <bit>
#include <cinttypes>

#include "platform/directshow_ids.h"
#include "platform/time_units.h"
#include "support/trace/name_tables.h"
#include "support/trace/number_text.h"
#include "support/trace/text_ring.h"
#include "support/trace/trace_settings.h"

namespace vexa {
namespace {

constexpr HRESULT kFirstWinsockResult = HRESULT_FROM_WIN32(WSABASEERR);
constexpr HRESULT kLastWinsockResult = kFirstWinsockResult + 1999;
constexpr auto kFirstRasterResult = static_cast<HRESULT>(0x8005F000);
constexpr auto kLastRasterResult = static_cast<HRESULT>(0x8005FFFF);
constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr UINT kLastRegisteredMessage = 0xFFFF;

constexpr NameRow kDvdDomains[] = {{DVD_DOMAIN_FirstPlay, "DVD_DOMAIN_FirstPlay"},
                                   {DVD_DOMAIN_VideoManagerMenu, "DVD_DOMAIN_VideoManagerMenu"},
                                   {DVD_DOMAIN_VideoTitleSetMenu, "DVD_DOMAIN_VideoTitleSetMenu"},
                                   {DVD_DOMAIN_Title, "DVD_DOMAIN_Title"},
                                   {DVD_DOMAIN_Stop, "DVD_DOMAIN_Stop"}};

// In the order in which they are written.
constexpr NameRow kSocketEvents[] = {{FD_READ, "FD_READ"},   {FD_WRITE, "FD_WRITE"}, {FD_CONNECT, "FD_CONNECT"},
                                     {FD_CLOSE, "FD_CLOSE"}, {FD_OOB, "FD_OOB"},     {FD_ACCEPT, "FD_ACCEPT"}};

using EventText = TextRing<1, 100>;

const char* RenderDeviceToText(LONG_PTR device) {
    static TextRing<1, 30> text;
    switch (device) {
        case VMR_RENDER_DEVICE_OVERLAY: return "VMR_RENDER_DEVICE_OVERLAY";
        case VMR_RENDER_DEVICE_VIDMEM: return "VMR_RENDER_DEVICE_VIDMEM";
        case VMR_RENDER_DEVICE_SYSMEM: return "VMR_RENDER_DEVICE_SYSMEM";
        default: return text.Format("Unknown device (%d)", static_cast<int>(device));
    }
}

const char* FormatDvdTime(EventText& text, DVD_TIMECODE time, int framesPerSecond) {
    const int milliseconds = MulDiv(time.Frames10 * 10 + time.Frames1, kMsPerSecond, framesPerSecond);
    const int hours = time.Hours10 * 10 + time.Hours1;
    const int minutes = hours * 60 + time.Minutes10 * 10 + time.Minutes1;
    const int64_t seconds = minutes * 60 + time.Seconds10 * 10 + time.Seconds1;
    return text.Format("(EC_DVD_CURRENT_TIME, %d%d:%d%d:%d%d.%03d[%s])", time.Hours10, time.Hours1, time.Minutes10,
                       time.Minutes1, time.Seconds10, time.Seconds1, milliseconds,
                       MillisecondsToText(seconds * kMsPerSecond + milliseconds));
}

}  // namespace

const char* HresultToText(HRESULT result) {
    static TextRing<1, 100> text;
    if (result >= kFirstWinsockResult && result <= kLastWinsockResult) return WinsockErrorToText(HRESULT_CODE(result));
    if (result >= kFirstRasterResult && result <= kLastRasterResult) {
        return text.Format("MORVANTIX Raster Error (%ld)", kFirstRasterResult - result);
    }
    const NameRow* row = FindNameRow(result, HresultNameTable);
    return row ? row->text : text.Format("0x%08lX", result);
}

const char* HresultToTextIfEnabled(HRESULT result) {
    return IsTraceEnabled() ? HresultToText(result) : "";
}

const char* WinsockErrorToText(int code) {
    static TextRing<1, 100> text;
    const NameRow* row = FindNameRow(LOWORD(code), WinsockErrorNameTable);
    return row ? row->text : text.Format("Unknown Winsock error (%d=0x%08X)", code, code);
}

const char* GraphEventName(long code) {
    static TextRing<1, 30> text;
    const NameRow* row = FindNameRow(code, GraphEventNameTable);
    return row ? row->text : text.Format("0x%08lX", code);
}

const char* GraphEventToText(long code, LONG_PTR parameter1, LONG_PTR parameter2) {
    static EventText text;
    switch (code) {
        case EC_VIDEO_SIZE_CHANGED:
            return text.Format("(EC_VIDEO_SIZE_CHANGED, %d x %d)", LOWORD(parameter1), HIWORD(parameter1));
        case EC_VMR_RENDERDEVICE_SET:
            return text.Format("(EC_VMR_RENDERDEVICE_SET, %s)", RenderDeviceToText(parameter1));
        case EC_DVD_DOMAIN_CHANGE:
            return text.Format("(EC_DVD_DOMAIN_CHANGE, %s)", DvdDomainToText(static_cast<int>(parameter1)));
        case EC_DVD_CURRENT_TIME:
            return FormatDvdTime(text, std::bit_cast<DVD_TIMECODE>(static_cast<ULONG>(parameter1)),
                                 parameter2 ? 30 : 25);
        default:
            return text.Format("(%s, 0x%08" PRIXPTR "[%" PRIdPTR "], 0x%08" PRIXPTR "[%" PRIdPTR "])",
                               GraphEventName(code), static_cast<uintptr_t>(parameter1),
                               static_cast<intptr_t>(parameter1), static_cast<uintptr_t>(parameter2),
                               static_cast<intptr_t>(parameter2));
    }
}

const char* DvdDomainToText(int domain) {
    static TextRing<1, 50> text;
    const NameRow* row = FindNameRow(domain, kDvdDomains);
    return row ? row->text : text.Format("Unknown domain (%d)", domain);
}

const char* FilterStateToText(int state) {
    static TextRing<1, 30> text;
    switch (state) {
        case State_Stopped: return "Stopped";
        case State_Paused: return "Paused";
        case State_Running: return "Running";
        default: return text.Format("Unknown (%d)", state);
    }
}

const char* WindowMessageToText(UINT message) {
    static TextRing<1, 290> text;
    if (const NameRow* row = FindNameRow(message, WindowMessageNameTable)) return row->text;
    if (message < kFirstRegisteredMessage || message > kLastRegisteredMessage) return text.Format("0x%08X", message);
    // Registered messages and clipboard formats share one table of names.
    std::array<char, MAX_PATH> name{};
    GetClipboardFormatNameA(message, name.data(), MAX_PATH);
    return text.Format("Reg(0x%08X)=%s", message, name.data());
}

const char* DllReasonToText(DWORD reason) {
    switch (reason) {
        case DLL_PROCESS_DETACH: return "DLL_PROCESS_DETACH";
        case DLL_PROCESS_ATTACH: return "DLL_PROCESS_ATTACH";
        case DLL_THREAD_ATTACH: return "DLL_THREAD_ATTACH";
        case DLL_THREAD_DETACH: return "DLL_THREAD_DETACH";
        default: return "Unknown";
    }
}

const char* SocketEventsToText(unsigned events) {
    static TextRing<4, 100> ring;
    auto& text = ring.Next();
    // All six names and a remainder come to fewer than 90 characters, so the length stays within the buffer.
    int length = 0;
    const auto separator = [&] { return length > 0 ? " | " : ""; };
    for (const auto& [bit, name] : kSocketEvents) {
        if (events & bit) length += std::snprintf(&text[length], text.size() - length, "%s%s", separator(), name);
        events &= ~bit;
    }
    if (events != 0 || length == 0) std::snprintf(&text[length], text.size() - length, "%s0x%08X", separator(), events);
    return text.data();
}

}  // namespace vexa
