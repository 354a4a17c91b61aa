// dll_bench FRAME.jpg...
// Prints how many frames a second the DLL decodes to RGB24, from ProcessInput to the return of ProcessOutput, with
// every processor and with the process held to one. The two take turns on each frame, and each frame counts with its
// best time, which leaves out most of what other programs take from the machine.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <exception>
#include <limits>
#include <span>
#include <stdexcept>

#include "examples/image_files.h"
#include "tests/transform/client.h"

namespace vexa::test {
namespace {

constexpr int kRounds = 30;

double Seconds() {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The processors that the process may use, and one of them. The codec counts them anew for every frame.
class Affinity {
public:
    Affinity() {
        DWORD_PTR system = 0;
        if (!GetProcessAffinityMask(GetCurrentProcess(), &all_, &system) || all_ == 0) {
            throw std::runtime_error("cannot read the affinity");
        }
        one_ = DWORD_PTR{1} << GetCurrentProcessorNumber();
        if ((one_ & all_) == 0) one_ = all_ & (~all_ + 1);
    }
    ~Affinity() { SetProcessAffinityMask(GetCurrentProcess(), all_); }

    int Count() const { return std::popcount(all_); }
    void Use(bool every) const {
        if (!SetProcessAffinityMask(GetCurrentProcess(), every ? all_ : one_)) {
            throw std::runtime_error("cannot set the affinity");
        }
    }

private:
    DWORD_PTR all_ = 0;
    DWORD_PTR one_ = 0;
};

using Pair = std::array<double, 2>;  // With every processor, and with one.

Pair BestSeconds(IMFTransform& transform, const JpegFile& jpeg, const Affinity& affinity) {
    const VideoFormat format = {.width = jpeg.size.width, .height = jpeg.size.height};
    Negotiate(transform, format);
    const auto input = MakeSample(jpeg.bytes);
    const auto output = MakeOutputSample(format.FrameBytes());
    Pair best = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (int round = 0; round < kRounds; ++round) {
        for (const bool every : {true, false}) {
            affinity.Use(every);
            const double start = Seconds();
            Must(transform.ProcessInput(0, input.Get(), 0));
            Must(PullOutput(transform, *output));
            double& time = best[every ? 0 : 1];
            time = std::min(time, Seconds() - start);
        }
    }
    affinity.Use(true);
    return best;
}

void PrintFramesPerSecond(std::span<wchar_t*> files) {
    const MediaSession session;
    const DecoderLibrary library;
    const auto transform = library.CreateTransform();
    const Affinity affinity;
    Pair total = {};
    VideoFormat format;
    for (const wchar_t* file : files) {
        const JpegFile jpeg = ReadJpegFile(file);
        format = {.width = jpeg.size.width, .height = jpeg.size.height};
        const Pair best = BestSeconds(*transform, jpeg, affinity);
        total[0] += best[0];
        total[1] += best[1];
    }
    const auto count = static_cast<double>(files.size());
    std::printf("%zu-bit DLL, %d x %d: %.0f frames a second with %d processors, %.0f with one\n", 8 * sizeof(void*),
                static_cast<int>(format.width), static_cast<int>(format.height), count / total[0], affinity.Count(),
                count / total[1]);
}

}  // namespace
}  // namespace vexa::test

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: dll_bench FRAME.jpg...\n", stderr);
        return 2;
    }
    try {
        vexa::test::PrintFramesPerSecond({argv + 1, argv + argc});
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dll_bench: %s\n", error.what());
        return 1;
    }
}
