// Good and damaged frames through several transforms on several threads. VEXA_SOAK_FRAMES raises their number.

#include <windows.h>

#include <doctest/doctest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <list>
#include <vector>

#include "tests/platform/test_thread.h"
#include "tests/transform/clip_frame.h"
#include "transform/identifiers.h"

namespace vexa::test {
namespace {

// PlayOnThreads gives each thread count / kThreads frames, 100 of the default 400. A remainder is
// not played.
constexpr int kThreads = 4;
constexpr int kDefaultFrames = 400;

struct Resources {
    int handles = 0;
    int threads = 0;
    size_t heapBytes = 0;
};

// Wine's GetProcessHandleCount always answers 0, so each possible handle is tried.
int CountHandles() {
    int count = 0;
    DWORD flags = 0;
    // Handle values are multiples of 4, so this tries 1024 of them. The call fails for a value
    // that is not an open handle, and handles above 4096 go uncounted.
    for (ULONG value = 4; value <= 4096; value += 4) count += GetHandleInformation(ULongToHandle(value), &flags) != 0;
    return count;
}

int CountThreads() {
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is set beforehand. The snapshot covers the threads of
    // the whole system, hence the comparison of owners below.
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more; more = Thread32Next(snapshot.Get(), &entry)) {
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    }
    return count;
}

size_t CountHeapBytes() {
    std::array<HANDLE, 64> heaps{};
    const DWORD heapCount = GetProcessHeaps(heaps.size(), heaps.data());
    // GetProcessHeaps returns the number of heaps even if the array is too short for them. More
    // than 64 would make the count incomplete and the span below reach past the array.
    REQUIRE(heapCount <= heaps.size());
    size_t bytes = 0;
    for (HANDLE heap : std::span(heaps).first(heapCount)) {
        // The lock keeps other threads from changing the heap during the walk. The zeroed entry
        // makes HeapWalk begin at the first block.
        HeapLock(heap);
        for (PROCESS_HEAP_ENTRY entry{}; HeapWalk(heap, &entry);) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
        }
        HeapUnlock(heap);
    }
    return bytes;
}

Resources CountResources() {
    return {CountHandles(), CountThreads(), CountHeapBytes()};
}

// Shared by the playing threads, hence atomic. A refused frame is counted as damaged too, and
// wrong takes in bad pictures, unexpected results, altered input and exceptions.
struct Tally {
    std::atomic<int> good = 0;
    std::atomic<int> damaged = 0;
    std::atomic<int> refused = 0;
    std::atomic<int> wrong = 0;
};

// The data must not be empty. A cut leaves 1 byte up to the full size, so the remainders below
// have no zero divisor. A write may happen to store the value that was there, so a damaged frame
// can still decode.
Bytes Damage(Bytes data, Random& random) {
    if (random.Between(0, 3) == 0) data.resize(random.Next() % data.size() + 1);
    // Half of the changes hit the headers, where a byte matters most.
    const size_t reach = random.Between(0, 1) == 0 ? data.size() : std::min<size_t>(data.size(), 200);
    for (int i = random.Between(1, 8); i > 0; --i) data[random.Next() % reach] = random.Next();
    return data;
}

// Expects a transform with both types set for the frame and no sample held, and leaves it without
// a sample on either path.
void PlayOneFrame(IMFTransform& transform, const ClipFrame& frame, Random& random, Tally& tally) {
    if (random.Between(0, 7) == 0) {
        // The flush drops this sample. Without it, the next ProcessInput would be answered with
        // MF_E_NOTACCEPTING.
        Must(transform.ProcessInput(0, MakeSample(frame.data).Get(), 0));
        Must(transform.ProcessMessage(MFT_MESSAGE_COMMAND_FLUSH, 0));
    }
    if (random.Between(0, 1) == 0) {
        ++(Decode(transform, frame.data) == frame.rows ? tally.good : tally.wrong);
        return;
    }
    const Bytes data = Damage(frame.data, random);
    const auto input = MakeSample(data);
    Must(transform.ProcessInput(0, input.Get(), 0));
    const HRESULT result = PullOutput(transform, *MakeOutputSample(frame.format.FrameBytes()));
    ++tally.damaged;
    if (result == kDecoderFailed) ++tally.refused;
    // Damaged data may decode or be refused, but another result is wrong, and so is a change to
    // the input's bytes.
    if ((result != S_OK && result != kDecoderFailed) || ContentOf(*input) != data) ++tally.wrong;
}

// Takes turns between two transforms, which now and then get another type or are replaced.
void Play(const DecoderLibrary& library, const std::vector<ClipFrame>& clip, int count, Random random, Tally& tally) {
    std::array<ComPtr<IMFTransform>, 2> transforms;
    std::array<const ClipFrame*, 2> frames{};
    for (int i = 0; i < count; ++i) {
        auto& transform = transforms[i % 2];
        auto& frame = frames[i % 2];
        // On the first turn of each slot there is no transform, so one is created and frame is set
        // before it is used. A new transform has no types and must be negotiated at once.
        const bool replace = !transform || random.Between(0, 49) == 0;
        if (replace) transform = library.CreateTransform();
        if (replace || random.Between(0, 3) == 0) {
            frame = &clip[random.Next() % clip.size()];
            Negotiate(*transform, frame->format);
        }
        PlayOneFrame(*transform, *frame, random, tally);
    }
}

void PlayOnThreads(const DecoderLibrary& library, const std::vector<ClipFrame>& clip, int count, Tally& tally) {
    std::list<TestThread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            try {
                // The seed differs between threads and is the same in each run with the same
                // count: 400 to 403 for 400 frames.
                Play(library, clip, count / kThreads, Random(count + thread), tally);
            } catch (const std::exception& error) {
                // An exception must not leave the thread's function, so it is printed and counted
                // as wrong.
                std::puts(error.what());
                ++tally.wrong;
            }
        });
    }
}

TEST_CASE("The resource counts notice a handle, a thread and a block") {
    const Resources before = CountResources();
    const UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // The thread waits on the event, so it is still alive when the second count is taken. The
    // event is declared first and therefore outlives it.
    const TestThread thread([&] { WaitForSingleObject(done.Get(), INFINITE); });
    const Bytes block(1'000'000);
    const Resources after = CountResources();
    SetEvent(done.Get());
    CHECK(after.handles >= before.handles + 2);
    CHECK(after.threads == before.threads + 1);
    CHECK(after.heapBytes >= before.heapBytes + block.size());
}

TEST_CASE("After good and damaged frames on several threads, handles, threads and heap are where they began") {
    const char* setting = std::getenv("VEXA_SOAK_FRAMES");
    // The variable can raise the number but not lower it. Text that is no number gives 0, and so
    // 400 frames.
    const int count = std::max(kDefaultFrames, setting ? std::atoi(setting) : 0);
    const std::vector<ClipFrame> clip = {
        MakeClipFrame({"mjpg", 160, 120, 24}),
        MakeClipFrame({"dmb1", 33, 20, 32}),
        MakeClipFrame({"JPEG", 97, 75, 32}, 2, {.restartInterval = 3}),
        MakeClipFrame({"jpeg", 64, 48, 24}, 3, {.scans = ProgressiveScript(3)}),
        MakeClipFrame({"VEXA", 160, 120, 32}),
        MakeClipFrame({"VEXA", 50, 70, 24}),
    };
    const MediaSession session;
    const DecoderLibrary library;
    // The system and the run-time library set some things up on first use, and keep them.
    Tally warmUp;
    // These are 40 frames, 10 on each thread.
    PlayOnThreads(library, clip, 10 * kThreads, warmUp);

    Tally tally;
    const Resources before = CountResources();
    PlayOnThreads(library, clip, count, tally);
    const Resources after = CountResources();

    std::printf("%d good and %d damaged frames, %d of them refused; %d handles, %d threads, %zu bytes of heap\n",
                tally.good.load(), tally.damaged.load(), tally.refused.load(), after.handles, after.threads,
                after.heapBytes);
    CHECK(warmUp.wrong + tally.wrong == 0);
    // Without a refusal the damage would not have reached the codec's failure paths, and the equal
    // counts below would say little.
    CHECK(tally.refused > 0);
    CHECK(after.handles == before.handles);
    CHECK(after.threads == before.threads);
    CHECK(after.heapBytes == before.heapBytes);
    CHECK(library.CanUnloadNow() == S_OK);
}

}  // namespace
}  // namespace vexa::test
