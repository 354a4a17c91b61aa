#include "support/trace/trace.h"

#include <doctest/doctest.h>

#include <array>
#include <cstdio>
#include <numeric>
#include <string>

#include "support/trace/hex_dump.h"
#include "support/trace/trace_prefix.h"
#include "tests/support/debugger_output.h"
#include "tests/support/fake_clocks.h"

namespace vexa::test {
namespace {

constexpr DWORD kMsPerDay = 86400000;

std::string ThreadPrefix() {
    char text[16];
    std::snprintf(text, sizeof text, "%08lx: ", GetCurrentThreadId());
    return text;
}

BOOL WINAPI CountSevenHandles(HANDLE /*process*/, DWORD* count) {
    *count = 7;
    return TRUE;
}

TEST_CASE("Tracing is off by default, and only a forced message gets through") {
    CHECK(TraceFlags == TRACE_GROUP_DIGITS);
    DebuggerOutput output(TRACE_DEBUGGER);
    const BYTE bytes[] = {1, 2};
    TraceMessage("message");
    TraceAtLine(1, "file", "text");
    TraceHexDump("title", bytes);
    TraceHexDumpEnds("title", bytes);
    CHECK(TraceFailureWithThread(E_FAIL, 1, "file") == E_FAIL);
    CHECK(output.Take() == "");

    TraceFlags = 0;
    TraceForced("\nforced %d", 1);
    CHECK(output.Take().ends_with(": " + ThreadPrefix() + "forced 1"));
    CHECK(TraceFlags == 0);
}

TEST_CASE("Leading newlines become line breaks and a long message is cut") {
    DebuggerOutput output;
    TraceMessage("a\nb");
    TraceMessage("\n\nabc");
    CHECK(output.Take() == "a\nb\r\n\r\nabc");

    const std::string longText(3000, 'x');
    TraceMessage("%s", longText.c_str());
    CHECK(output.Take() == longText.substr(0, 2047));
    TraceMessage("\n%s", longText.c_str());
    CHECK(output.Take() == "\r\n" + longText.substr(0, 2045));
    TraceOutput((std::string(3000, '\n') + "x").c_str());
    CHECK(output.Take().size() == 49);
}

TEST_CASE("The prefix holds the time, the handle count and the thread, and marks a pause") {
    DebuggerOutput output(TRACE_ENABLED | TRACE_DEBUGGER | TRACE_TIME);
    GetTimeOfDayMs();  // Reads the system's clock, which happens only once.
    FakeClocks clocks;
    TraceStopwatch.Restart();
    clocks.Pass(kMsPerDay - static_cast<DWORD>(GetTimeOfDayMs()) + 3723004);
    TraceMessage("\nafter midnight");
    CHECK(output.Take().ends_with("\n01:02:03.004: after midnight"));

    clocks.Pass(100);
    TraceMessage("\nsoon");
    CHECK(output.Take() == "\r\n01:02:03.104: soon");

    const ImportOverride handles(GetProcessHandleCount, CountSevenHandles);
    TraceFlags |= TRACE_HANDLES | TRACE_THREAD;
    clocks.Pass(2 * kMsPerDay);
    TraceMessage("\nlate");
    CHECK(output.Take() == "\r\n\n+2d 01:02:03.104:    7 " + ThreadPrefix() + "late");
}

TEST_CASE("Lines that name a source file never take its name for a format") {
    DebuggerOutput output;
    TraceAtLine(12, "100%s%n.cpp", "%d frames", 3);
    CHECK(output.Take() == "\r\n 100%s%n.cpp(12): 3 frames");
    TraceErrorText("%s", 5, "a.cpp");
    CHECK(output.Take() == "\r\n a.cpp(5): Error: %s \n");
    CHECK(TraceFailure(E_POINTER, 6, "a.cpp") == E_POINTER);
    CHECK(output.Take().starts_with("\r\n a.cpp(6): VEXA Error: E_POINTER"));
    TraceFailureWithThread(E_POINTER, 7, "a.cpp");
    CHECK(output.Take().starts_with("\r\n" + ThreadPrefix() + " a.cpp(7): VEXA Error: "));
}

TEST_CASE("Hex dumps show sixteen bytes a line and never take text for a format") {
    std::array<BYTE, 1000> bytes{};
    std::iota(bytes.begin(), bytes.end(), BYTE{0x1F});
    const std::span<const BYTE> all = bytes;
    const std::string first = "\r\n 1F 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E  ..!\"#$%&'()*+,-.";
    const std::string rest = "\r\n 2F 30                                            /0";
    DebuggerOutput output;

    TraceHexDump("%s%n", all.first(18));
    CHECK(output.Take() == "%s%n" + first + rest);
    TraceHexDumpEnds("%s%n", all.first(18));
    CHECK(output.Take() == "\r\n%s%n (18):" + first + rest);
    TraceHexDumpEnds("ends", all.first(98));
    CHECK(output.Take() ==
          "\r\nends (98):" + first + "\r\n 71 72 73 74 75 76 77 78 79 7A 7B 7C 7D 7E 7F 80  qrstuvwxyz{|}~..");
    TraceHexBytes(all.first(2));
    CHECK(output.Take() == " 1f 20");
    TraceHexBytes(all);
    CHECK(output.Take().size() == 2047);
}

}  // namespace
}  // namespace vexa::test
