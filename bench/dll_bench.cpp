// dll_bench FRAME.jpg...
// Prints how many frames a second the DLL decodes to RGB24, from ProcessInput to the return of ProcessOutput. Each
// frame counts with its best time, which leaves out most of what other programs take from the machine.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>
#include <span>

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

double BestSeconds(IMFTransform& transform, const JpegFile& jpeg) {
    const VideoFormat format = {.width = jpeg.size.width, .height = jpeg.size.height};
    Negotiate(transform, format);
    const auto input = MakeSample(jpeg.bytes);
    const auto output = MakeOutputSample(format.FrameBytes());
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < kRounds; ++round) {
        const double start = Seconds();
        Must(transform.ProcessInput(0, input.Get(), 0));
        Must(PullOutput(transform, *output));
        best = std::min(best, Seconds() - start);
    }
    return best;
}

double FramesPerSecond(std::span<wchar_t*> files) {
    const MediaSession session;
    const DecoderLibrary library;
    const auto transform = library.CreateTransform();
    double total = 0;
    for (const wchar_t* file : files) total += BestSeconds(*transform, ReadJpegFile(file));
    return static_cast<double>(files.size()) / total;
}

}  // namespace
}  // namespace vexa::test

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: dll_bench FRAME.jpg...\n", stderr);
        return 2;
    }
    try {
        const double rate = vexa::test::FramesPerSecond({argv + 1, argv + argc});
        std::printf("%.1f frames a second through the %zu-bit DLL\n", rate, 8 * sizeof(void*));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dll_bench: %s\n", error.what());
        return 1;
    }
}
