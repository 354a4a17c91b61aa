/*
 * Checks what a codec context holds after it is initialised, and that the processor count follows
 * the affinity mask. The affinity helper narrows the mask of the running test process and puts the
 * old one back before it returns, so later tests see the whole machine again.
 */
#include "codec/context.h"

#include <doctest/doctest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace vexa::test {
namespace {

// What the codec makes of the machine while the process is confined to one of its processors.
int CountProcessorsWhenConfined() {
#ifdef _WIN32
    DWORD_PTR allowed = 0;
    DWORD_PTR present = 0;
    REQUIRE(GetProcessAffinityMask(GetCurrentProcess(), &allowed, &present));
    // Keeps only the lowest set bit: a mask of 1100 becomes 0100, a processor that the process may
    // certainly use.
    REQUIRE(SetProcessAffinityMask(GetCurrentProcess(), allowed & -allowed));
    const int count = DetectProcessor().count;
    REQUIRE(SetProcessAffinityMask(GetCurrentProcess(), allowed));
#else
    cpu_set_t allowed;
    cpu_set_t one{};
    // The processor that runs this thread now is one that it is allowed to use.
    CPU_SET(sched_getcpu(), &one);
    REQUIRE(sched_getaffinity(0, sizeof allowed, &allowed) == 0);
    REQUIRE(sched_setaffinity(0, sizeof one, &one) == 0);
    const int count = DetectProcessor().count;
    REQUIRE(sched_setaffinity(0, sizeof allowed, &allowed) == 0);
#endif
    return count;
}

}  // namespace

TEST_CASE("Each initial mode brings its layout and pixel format, and an unknown one is 4:2:2") {
    // The last three modes, 8, 13 and 99, have no layout of their own and must all give the same
    // fallback.
    const struct {
        int mode, colorType, colorMode, components;
    } cases[] = {{0, 0, 0, 1},   {3, 3, 2, 3},   {6, 6, 8, 3},   {7, 7, 5, 4}, {9, 9, 0, 1},  {10, 10, 6, 1},
                 {11, 11, 7, 1}, {12, 12, 8, 3}, {16, 16, 5, 4}, {8, 1, 2, 3}, {13, 1, 2, 3}, {99, 1, 2, 3}};
    for (const auto& test : cases) {
        CAPTURE(test.mode);
        CJPEGContext context;
        InitCodecContext(context, static_cast<ColorType>(test.mode));
        CHECK(context.geometry.colorType == static_cast<ColorType>(test.colorType));
        CHECK(context.geometry.colorMode == static_cast<ColorMode>(test.colorMode));
        CHECK(context.frame.componentCount == test.components);
    }
}

TEST_CASE("Initialising a context forgets the stream and keeps the lasting options") {
    CJPEGContext context;
    // Of these three only AllowWorkers may survive. The values set below differ from the expected
    // ones, so a field that is not reset shows up.
    context.options = {OptionFlag::AllowWorkers, OptionFlag::AcceptResync, OptionFlag::GatherStatistics};
    context.flags = {StreamFlag::Progressive};
    context.frame.quality = 2;
    context.bandRequest.widthLimit = 64;
    InitCodecContext(context, ColorType::Gray);
    CHECK(context.options == OptionFlags{OptionFlag::AllowWorkers, OptionFlag::Initialized});
    CHECK(context.flags == StreamFlags{});
    CHECK(context.frame.quality == 25);
    CHECK(context.bandRequest.widthLimit == kNoLimit);
}

TEST_CASE("The processor count follows the affinity of the process") {
    const int before = DetectProcessor().count;
    CHECK(CountProcessorsWhenConfined() == 1);
    // Getting the old count back shows that the confined result was not kept from the call before.
    CHECK(DetectProcessor().count == before);
}

}  // namespace vexa::test
