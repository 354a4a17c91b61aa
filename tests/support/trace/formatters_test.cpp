#include <windows.h>

#include <doctest/doctest.h>
#include <dvdevcod.h>
#include <evcode.h>

#include <algorithm>
#include <string>

#include "support/trace/code_text.h"
#include "support/trace/graph_text.h"
#include "support/trace/name_tables.h"
#include "support/trace/number_text.h"
#include "tests/support/debugger_output.h"
#include "tests/support/filter_graph/test_graph.h"
#include "tests/support/registry/private_registry.h"

namespace vexa::test {
namespace {

using namespace std::string_literals;

TEST_CASE("Every row of every name table is found, and nothing between the rows") {
    for (const auto& [table, rows] : {std::pair(HresultNameTable, 122U), std::pair(WinsockErrorNameTable, 89U),
                                      std::pair(GraphEventNameTable, 76U), std::pair(WindowMessageNameTable, 207U)}) {
        CHECK(table.size() == rows);
        for (const NameRow& row : table) {
            for (const uint32_t value : {row.value - 1, row.value, row.value + 1}) {
                const NameRow* found = FindNameRow(value, table);
                const bool listed = std::ranges::find(table, value, &NameRow::value) != table.end();
                CHECK((listed ? found && found->value == value : !found));
            }
        }
    }
}

TEST_CASE("Codes are written by name, or else as numbers") {
    const std::pair<uint32_t, std::string> results[] = {
        {0x80004005, "E_FAIL"},
        {0x00050024, "KPXR_S_DVR_WAITING - The DVR source is waiting for data to be written to disk"},
        {0x80070002, "HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)"},
        {0x80072746, "WSAECONNRESET = The peer reset the connection"},
        {0x80072EDF, "Unknown Winsock error (11999=0x00002EDF)"},
        {0x80072EE0, "0x80072EE0"},
        {0x8005F005, "MORVANTIX Raster Error (-5)"}};
    for (const auto& [result, text] : results) CHECK(HresultToText(static_cast<HRESULT>(result)) == text);
    CHECK(HresultToTextIfEnabled(E_FAIL) == ""s);

    CHECK(FilterStateToText(1) == "Paused"s);
    CHECK(FilterStateToText(3) == "Unknown (3)"s);
    CHECK(DllReasonToText(2) == "DLL_THREAD_ATTACH"s);
    CHECK(DllReasonToText(4) == "Unknown"s);
    CHECK(SocketEventsToText(0) == "0x00000000"s);
    CHECK(SocketEventsToText(0x21) == "FD_READ | FD_CLOSE"s);
    CHECK(SocketEventsToText(0x7F) == "FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE | FD_OOB | FD_ACCEPT | 0x00000040"s);

    CHECK(WindowMessageToText(0x0F) == "WM_PAINT"s);
    CHECK(WindowMessageToText(0x400) == "0x00000400"s);
    const std::string registered = WindowMessageToText(RegisterWindowMessageA("VexaTestMessage"));
    CHECK(registered.starts_with("Reg(0x0000"));
    CHECK(registered.ends_with(")=VexaTestMessage"));
}

TEST_CASE_FIXTURE(DebuggerOutput, "Graph events are written with their parameters") {
    CHECK(GraphEventToText(EC_VIDEO_SIZE_CHANGED, 480 << 16 | 640, 0) == "(EC_VIDEO_SIZE_CHANGED, 640 x 480)"s);
    CHECK(GraphEventToText(EC_VMR_RENDERDEVICE_SET, 4, 0) == "(EC_VMR_RENDERDEVICE_SET, VMR_RENDER_DEVICE_SYSMEM)"s);
    CHECK(GraphEventToText(EC_VMR_RENDERDEVICE_SET, 3, 0) == "(EC_VMR_RENDERDEVICE_SET, Unknown device (3))"s);
    CHECK(GraphEventToText(EC_DVD_DOMAIN_CHANGE, 4, 0) == "(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Title)"s);
    CHECK(GraphEventToText(EC_DVD_DOMAIN_CHANGE, 6, 0) == "(EC_DVD_DOMAIN_CHANGE, Unknown domain (6))"s);
    CHECK(GraphEventToText(EC_DVD_CURRENT_TIME, 0x55452301, 0) == "(EC_DVD_CURRENT_TIME, 01:23:45.600[5025.600s])"s);
    CHECK(GraphEventToText(EC_DVD_CURRENT_TIME, 0x55452301, 1) == "(EC_DVD_CURRENT_TIME, 01:23:45.500[5025.500s])"s);
    CHECK(GraphEventToText(EC_COMPLETE, 26, 0) == "(EC_COMPLETE, 0x0000001A[26], 0x00000000[0])"s);
    CHECK(GraphEventName(0x8001) == "0x00008001"s);
}

TEST_CASE("Sizes are written in groups of digits or in units") {
    struct Case {
        int64_t size;
        std::string grouped;
        std::string inUnits;
    };
    const Case cases[] = {{999, "999", "999 bytes"},
                          {-9999, "-9 999", "-9999 bytes"},
                          {10000, "10 000", "9KB"},
                          {1024000, "1 024 000", "0.976MB"},
                          {-1048576, "-1 048 576", "-1024KB"},
                          {-1572864, "-1 572 864", "-1.500MB"},
                          {5000000000007, "5000 000 000 007", "4768371.582MB"},
                          {INT64_MAX, "MAX_INT64", "MAX_INT64"},
                          {0x3FFFFFFFFFFFFFFF, "MAX_INT64/2+", "MAX_INT64/2+"},
                          {0x1FFFFFFFFFFFFFFF, "MAX_INT64/4+", "MAX_INT64/4+"},
                          {-INT64_MAX, "MIN_INT64", "MIN_INT64"},
                          {INT64_MIN, "MIN_INT64/2-", "MIN_INT64/2-"}};
    for (const Case& c : cases) {
        CHECK(SizeToText(c.size) == c.grouped);
        const DebuggerOutput withoutGroups(0);
        CHECK(SizeToText(c.size) == c.inUnits);
    }
}

TEST_CASE("A duration's text is empty while tracing is off, and otherwise lasts for a turn of its ring") {
    CHECK(MillisecondsToText(1500) == ""s);
    const DebuggerOutput tracing;
    const char* first = MillisecondsToText(-1500);
    for (int i = 0; i < 15; ++i) CHECK(MillisecondsToText(-999) == "-999ms"s);
    CHECK(first == "-1.500s"s);
    MillisecondsToText(INT64_MIN);
    CHECK(first == "-9223372036854775.808s"s);
}

TEST_CASE("A variant is written by its type, and a long text is cut to its buffer") {
    const std::pair<VARTYPE, std::string> cases[] = {{VT_I1, "-2"},
                                                     {VT_I2, "-2"},
                                                     {VT_INT, "-2"},
                                                     {VT_I8, "-2"},
                                                     {VT_UI1, "254"},
                                                     {VT_UI2, "65534"},
                                                     {VT_UI4, "4294967294"},
                                                     {VT_UI8, "18446744073709551614"},
                                                     {VT_BOOL, "(Type=       B,val=FFFFFFFE)"}};
    VARIANT variant{};
    variant.llVal = -2;
    for (const auto& [type, text] : cases) {
        variant.vt = type;
        CHECK(VariantToText(&variant) == text);
    }
    variant.vt = VT_R4;
    variant.fltVal = 1.5F;
    CHECK(VariantToText(&variant) == "1.500000"s);

    const UniqueBstr text(SysAllocString(std::wstring(300, L'x').c_str()));
    variant.vt = VT_BSTR;
    variant.bstrVal = text.Get();
    CHECK(VariantToText(&variant) == std::string(99, 'x'));
    CHECK(std::string(DoubleToText(1e300)).size() == 99);
}

TEST_CASE_FIXTURE(TestGraph, "A sample is described by its times, its length and its marks") {
    const DebuggerOutput tracing;
    const auto sample = MakeSample(16);
    sample->SetActualDataLength(12);
    CHECK(MediaSampleToText(nullptr) == "NULL"s);
    CHECK(MediaSampleToText(sample.Get()) == "NO TIME, 12"s);

    REFERENCE_TIME start = 15'000'000;
    REFERENCE_TIME stop = INT64_MAX;
    sample->SetTime(&start, nullptr);
    CHECK(SampleTimesToText(sample.Get()) == "1.500s, NULL"s);
    sample->SetTime(&start, &stop);
    sample->SetPreroll(TRUE);
    sample->SetSyncPoint(TRUE);
    CHECK(SampleTimesToText(sample.Get()) == "1.500s, MAX_INT64"s);
    CHECK(SampleStartToText(sample.Get()) == "1.500s"s);
    CHECK(MediaSampleToText(sample.Get()) == "1.500s, 12, Preroll, Sync"s);
}

TEST_CASE_FIXTURE(TestGraph, "Filters, pins and graphs are described and traced") {
    const PrivateRegistry registry;
    TestFilter& filter = Add(L"Source", 0, 1);
    IPin* pin = &filter.outputs[0];
    const std::string clsid = "{7C4E194D-0B6D-4F83-9E25-4A1D6C8B3F70}";
    CHECK(ObjectToText(&filter) == "Filter=(Name=Source, CLSID=Unknown CLSID)"s);
    filter.clsid = kSiblingFilterClasses[0];
    PutStrings(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, {{"", "Class"}});
    const std::string described = "Filter=(Name=Source, CLSID=" + clsid + ", Name2=Class)";
    CHECK(ObjectToText(pin) == described + " PinName=Pin");
    CHECK(ObjectToText(graph.Get()) == "Unknown"s);
    CHECK(ObjectToText(nullptr) == "Unknown"s);

    DebuggerOutput output;
    TraceContainingGraph("here", pin);
    CHECK(output.Take() ==
          "\r\nTraceContainingGraph: here. PinName=Pin, FilterName=Source"
          "\r\nTraceGraph: TraceContainingGraph - Filters:"
          "\r\nTraceFilterInfo: TraceContainingGraph - " +
              described);

    TestPin& loose = Add(nullptr, 1, 0).inputs[0];
    TraceContainingGraph("here", &loose);
    CHECK(output.Take() == "\r\nTraceContainingGraph: here. PinName=Pin, FilterName=, pGraph=NULL");
    loose.hidesOwner = true;
    TraceContainingGraph("here", &loose);
    CHECK(output.Take() == "\r\nTraceContainingGraph: here: Pin Name=Pin. pFilter=NULL");
    TracePin("here", &loose);
    TraceMilliseconds(15'000'000);
    CHECK(output.Take() == "\r\nhere: Filter = NULL, PinName=Pin 1500    ");
    TraceGraph("here", nullptr);
    CHECK(output.Take() == "\r\nTraceGraph: here - EnumFilters failed E_POINTER");
}

}  // namespace
}  // namespace vexa::test
