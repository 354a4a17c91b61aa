#include "support/system/stopwatch.h"

#include <doctest/doctest.h>

#include <string>

#include "tests/support/debugger_output.h"
#include "tests/support/fake_clocks.h"

namespace vexa::test {
namespace {

TEST_CASE("A stopwatch adds up its runs on either clock and leaves out the pauses") {
    FakeClocks clocks;
    HRESULT expected = S_OK;
    SUBCASE("on the counter") {}
    SUBCASE("on the tick count") {
        clocks.BreakCounter();
        expected = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    }
    HRESULT started = E_FAIL;
    CStopwatch stopwatch(nullptr, -1, &started);
    CHECK(started == expected);

    clocks.Pass(200);
    stopwatch.AddElapsed();
    clocks.Pass(1000);
    stopwatch.Restart();
    clocks.Pass(300);
    CHECK(stopwatch.GetElapsedMs() == 500);
    stopwatch.Advance(1500);
    CHECK(stopwatch.GetElapsedMs() == 2000);

    clocks.BreakCounter();
    CHECK(stopwatch.GetElapsedMs() == 2000);
}

TEST_CASE("Elapsed time is formatted in milliseconds or seconds and stops at the largest int") {
    CStopwatch stopwatch;
    CHECK(std::string(stopwatch.FormatElapsed(5)) == "005ms");
    CHECK(std::string(stopwatch.FormatElapsed(999)) == "999ms");
    CHECK(std::string(stopwatch.FormatElapsed(1000)) == "1.000s");
    stopwatch.Advance(UINT32_MAX);
    CHECK(std::string(stopwatch.FormatElapsed()) == "2147483.647s");
}

TEST_CASE("A stopwatch traces only work that took longer than the threshold") {
    FakeClocks clocks;
    DebuggerOutput output;
    {
        const CStopwatch unnamed;
        const CStopwatch atThreshold("at %s", 250);
        CStopwatch renamed("old %s", 100);
        renamed.Reset(std::string("took %s").c_str());
        clocks.Pass(250);
        unnamed.TraceIfSlower(250, "never");
        unnamed.TraceIfSlower(249, "%d frames", 7);
        CHECK(output.Take() == "7 frames");
    }
    CHECK(output.Take() == "took 250ms");
}

}  // namespace
}  // namespace vexa::test
