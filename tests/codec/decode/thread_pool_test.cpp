/*
 * Exercises the worker pool first by itself, with small lambdas as tasks, and then through whole
 * image decodes. The pool cases count runs and recycled tasks, and check which error survives a
 * failure. The decode cases compare pooled output with that of the calling thread, count the
 * process's threads after a frame has ended, and follow the rows that are reported complete.
 * Threads started by the tests themselves are waited for on leaving scope, so what they write is
 * read only after the enclosing block has closed.
 */
#include "codec/decode/thread_pool.h"

#include <atomic>
#include <functional>

#ifdef _WIN32
#include <windows.h>

#include <tlhelp32.h>
#else
#include <unistd.h>

#include <filesystem>
#endif

#include "codec/decode/band_workers.h"
#include "tests/codec/decode/engine.h"
#include "tests/common/prax_writer.h"

namespace vexa::test {
namespace {

class FunctionTask final : public CTask {
public:
    explicit FunctionTask(std::function<Result()> function) : function_(std::move(function)) {}
    Result Run() override { return function_(); }

private:
    std::function<Result()> function_;
};

void Push(CThreadPool& pool, std::function<Result()> function) {
    pool.Push(std::make_unique<FunctionTask>(std::move(function)));
}

// Put owns the task it is given and lets it be destroyed with the call, so nothing is reused here.
// The count is atomic because workers may hand in tasks at the same time.
struct CountingRecycler final : TaskRecycler {
    void Put(std::unique_ptr<CTask>) override { ++count; }

    std::atomic<int> count = 0;
};

// Runs a function on a thread of its own, and waits for it when it goes out of scope.
class Background {
public:
    explicit Background(std::function<void()> function) : function_(std::move(function)) {
        // The thread receives the address of this object, so a Background must stay where it was
        // built. Starting it in the body ensures that function_ is already in place.
        REQUIRE(thread_.Start([](void* self) { static_cast<Background*>(self)->function_(); }, this));
    }

private:
    std::function<void()> function_;
    // Declared after function_, so it is destroyed first and the function outlives the thread that
    // runs it.
    NativeThread thread_;
};

#ifdef _WIN32
void Pause() {
    Sleep(1);
}

int CountThreads() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // The snapshot holds the threads of the whole system, whatever process id is passed, so
        // those of other processes are skipped.
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
}
#else
void Pause() {
    usleep(1000);
}

int CountThreads() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}));
}
#endif

// The system may list a thread for a moment after it has been joined.
bool ThreadsFallTo(int count) {
    // Gives up after 5000 pauses of about a millisecond, so a leaked thread costs some seconds
    // instead of a hang.
    for (int attempt = 0; attempt < 5000 && CountThreads() > count; ++attempt) Pause();
    return CountThreads() <= count;
}

// With 4:2:2 sampling an MCU covers 16 x 8 pixels, so this picture is 6 MCUs across and 75 down,
// 450 in all. The restart positions in the tests below follow from these numbers.
DctImage TallImage() {
    return Quantize(MakePicture(90, 600, 3), k422);
}

}  // namespace

TEST_CASE("Every task has run exactly once when the pool has been drained") {
    for (const int workers : {0, 1, 2}) {
        CAPTURE(workers);
        CountingRecycler recycler;
        std::vector<int> runs(300);
        CThreadPool pool(recycler);
        if (workers > 0) REQUIRE(pool.StartThreads(workers) == Result::Ok);
        // Batches grow by one task each, 1, 2, 3 and so on up to 24, which add up to exactly 300.
        // Another size for runs must be such a sum too, or the last subspan would reach past the
        // end.
        for (size_t pushed = 0, batch = 1; pushed < runs.size(); ++batch) {
            for (int& count : std::span(runs).subspan(pushed, batch)) {
                Push(pool, [&count] { return ++count, Result::Ok; });
            }
            pushed += batch;
            // The counts in runs are plain ints, so they may be read only once a drain has waited
            // for the workers. Drain leaves the pool usable for the next batch.
            REQUIRE((pushed < runs.size() ? pool.Drain() : pool.DrainAndJoin()) == Result::Ok);
            REQUIRE(std::ranges::count(runs, 1) == pushed);
            REQUIRE(recycler.count == pushed);
        }
    }
}

TEST_CASE("More work never starts fewer workers, and never more than are allowed") {
    using std::chrono::microseconds;
    CHECK(WorkersWorthStarting(microseconds(10), 2) == 0);
    CHECK(WorkersWorthStarting(std::chrono::hours(1), 0) == 0);
    CHECK(WorkersWorthStarting(std::chrono::hours(1), 1) == 1);
    CHECK(WorkersWorthStarting(std::chrono::hours(1), 2) == 2);
    int previous = 0;
    for (microseconds work(1); work < std::chrono::seconds(10); work *= 2) {
        CAPTURE(work.count());
        const int count = WorkersWorthStarting(work, 2);
        CHECK(count >= previous);
        previous = count;
    }
}

TEST_CASE("The first failure in a worker is kept, and no task starts after it") {
    CountingRecycler recycler;
    cEvent started(cEvent::Reset::Manual, false);
    cEvent mayFail(cEvent::Reset::Manual, false);
    std::atomic<int> laterRuns = 0;
    const auto later = [&] { return ++laterRuns, Result::NoMemory; };
    CThreadPool pool(recycler);
    REQUIRE(pool.StartThreads(1) == Result::Ok);
    Push(pool, [&] {
        started.Set();
        mayFail.Wait();
        return Result::InvalidOperation;
    });
    // Enough to wake the worker, and too few for the caller to run any itself.
    for (int task = 0; task < 6; ++task) Push(pool, later);
    // From here the only worker sits inside the failing task, and the six later ones are queued
    // behind it.
    started.Wait();
    mayFail.Set();
    while (pool.FirstError() == Result::Ok) Pause();
    // Pushed when the error is already known, so a late task is covered as well as the six that
    // were waiting.
    Push(pool, later);
    CHECK(pool.DrainAndJoin() == Result::InvalidOperation);
    CHECK(laterRuns == 0);
    CHECK(recycler.count == 0);
}

TEST_CASE("A task that fails ends the image with its code") {
    Engine engine(WriteJpeg(TallImage()), 2);
    REQUIRE(engine.Begin() == Result::Ok);
    Push(engine->workers->pool, [] { return Result::InvalidOperation; });
    CHECK(engine.Step() == Result::InvalidOperation);
    CHECK(engine->state == ImageState::Idle);
}

// The decoder adds coefficients to zeros, so whatever a task's last band left behind would show in the next one.
TEST_CASE("A task gives out its room cleared, also where a broken MCU wrote behind the blocks that were kept") {
    constexpr size_t kRoom = 12;
    const Reconstruction nothingToWrite;
    CIDCTAndConvertTask task(nothingToWrite, nullptr);
    // Each pass checks what the one before it left behind. After 5 were kept, blocks 5 to 11 still
    // held -1 outside the span that Run saw, yet the next pass must find all 12 zero. The final 12
    // is there to check the pass that kept none.
    for (const size_t kept : {kRoom, size_t{5}, size_t{0}, kRoom}) {
        CAPTURE(kept);
        REQUIRE(task.Reset({}, 0, kRoom) == Result::Ok);
        REQUIRE(task.Blocks().size() == kRoom);
        CHECK(std::ranges::all_of(task.Blocks(), [](const Block& block) { return block == Block{}; }));
        for (Block& block : task.Blocks()) block.fill(-1);
        task.Blocks() = task.Blocks().first(kept);
        REQUIRE(task.Run() == Result::Ok);
    }
}

TEST_CASE("Workers write the bytes that the calling thread would, and are done with a region when it is reported") {
    const DctImage image = TallImage();
    const Bytes sequential = WriteJpeg(image, {.restartInterval = 7});
    // Its last scan shows each band as soon as it is decoded.
    const Bytes progressive = WriteJpeg(image, {.scans = ProgressiveScript(3), .restartInterval = 7});
    struct Case {
        const Bytes* stream;
        int workers;
    };
    for (const Case& item : {Case{&sequential, 1}, {&sequential, 2}, {&progressive, 1}, {&progressive, 2}}) {
        const bool isProgressive = item.stream == &progressive;
        CAPTURE(item.workers);
        CAPTURE(isProgressive);
        Engine alone(*item.stream);
        Engine pooled(*item.stream, item.workers);
        for (Engine* engine : {&alone, &pooled}) {
            (*engine)->cropWindow = {3, 21, 83, 590};
            (*engine)->bandRequest.byteBudget = 40000;
            REQUIRE(engine->Begin() == Result::Ok);
        }
        while (alone->state != ImageState::Idle) {
            REQUIRE(alone.Step() == Result::Ok);
            REQUIRE(pooled.Step() == Result::Ok);
            // Compared after each step and not just at the end, since a worker still writing to a
            // region already reported could show up here.
            REQUIRE(pooled.Frame() == alone.Frame());
        }
        CHECK(pooled.Regions() == alone.Regions());
    }
}

TEST_CASE("No thread outlives a frame, whether it succeeds or fails") {
    const DctImage image = TallImage();
    Segments damaged = JpegSegments(image, {.restartInterval = 200});
    // Of the 450 MCUs, restarts follow the 200th and the 400th, as RST0 and RST1. Giving the
    // second the number of the first makes the loss occur late in the frame.
    Find(damaged, code::kRst0 + 1)->code = code::kRst0;

    Engine running(WriteJpeg(image), 2);
    REQUIRE(running.Begin() == Result::Ok);
    // The first worker starts the second, which may not exist yet. That leaves one thread of slack, which a leak in
    // each of the three frames exceeds.
    const int idleLimit = CountThreads() - 1;
    EndDecode(*running);
    REQUIRE(ThreadsFallTo(idleLimit));

    const DecodeOptions options = FrameFor(image, 24, ProcessorWith(SimdLevel::Sse, 3));
    CHECK(ResultOf(WriteJpeg(image), options) == Result::Ok);
    CHECK(ResultOf(Join(damaged), options) == Result::RestartLost);
    CHECK(ThreadsFallTo(idleLimit));
}

TEST_CASE("Rows count as complete only when they and all above them are finished across the width") {
    CCompletedRegion region;
    const auto add = [&](const BandRect& rect) {
        REQUIRE(region.Add(rect) == Result::Ok);
        BandRect rows;
        return region.GetCompleted(64, rows) ? rows : kEmptyRect;
    };
    CHECK(add({0, 16, 64, 24}) == kEmptyRect);
    CHECK(add({0, 0, 32, 8}) == kEmptyRect);
    CHECK(add({32, 0, 64, 8}) == BandRect{0, 0, 64, 8});
    CHECK(add({0, 32, 64, 40}) == kEmptyRect);
    CHECK(add({32, 8, 64, 16}) == kEmptyRect);
    // This closes rows 8 to 16, and the report runs on to 24 because the rows added first no
    // longer have a gap above them. It starts at 8, as rows 0 to 8 were given out before.
    CHECK(add({0, 8, 32, 16}) == BandRect{0, 8, 64, 24});
    CHECK(add({0, 24, 64, 32}) == BandRect{0, 24, 64, 40});
}

TEST_CASE("Another thread may take each row as soon as it is reported complete") {
    const DctImage image = TallImage();
    const FrameBuffer expected = DecodeFrame(WriteJpeg(image), FrameFor(image));
    Engine engine(WriteJpeg(image), 2);
    BandRect rows;
    CHECK(GetCompletedRows(*engine, rows) == Completion::NotTracked);
    engine->options.Set(OptionFlag::TrackCompletedRegion);
    REQUIRE(engine.Begin() == Result::Ok);

    int goodRows = 0;
    {
        std::atomic<bool> finished = false;
        const Background viewer([&] {
            for (bool last = false; !last;) {
                // The flag is read before the poll, so one more poll follows the end of decoding.
                // In the other order, rows completed between the last poll and the flag would be
                // missed.
                last = finished;
                if (GetCompletedRows(*engine, rows) != Completion::NewRows) continue;
                for (int y = rows.y0; y < rows.y1; ++y) {
                    goodRows += std::ranges::equal(engine.Frame().Row(y), expected.Row(y)) ? 1 : 0;
                }
            }
        });
        // A failing REQUIRE would leave the block before the flag is set, and the viewer's
        // destructor would then wait for a loop that never ends.
        CHECK(engine.Finish() == Result::Ok);
        finished = true;
    }
    CHECK(goodRows == image.height);
}

TEST_CASE("A band in which a restart was lost is not complete until it has been resumed") {
    // The loss is in the middle of the second band.
    Segments segments = JpegSegments(TallImage(), {.restartInterval = 9});
    // Nine MCUs are one row of 6 and 3 of the next, so the first marker falls within rows 8 to 16.
    segments.erase(Find(segments, code::kRst0));
    Engine engine(Join(segments), 2);
    engine->options.Set(OptionFlag::TrackCompletedRegion);
    REQUIRE(engine.Run() == Result::RestartLost);
    BandRect rows;
    CHECK(GetCompletedRows(*engine, rows) == Completion::NewRows);
    CHECK(rows == BandRect{0, 0, 90, 8});
    REQUIRE(engine.Finish() == Result::Ok);
    CHECK(GetCompletedRows(*engine, rows) == Completion::NewRows);
    CHECK(rows == BandRect{0, 8, 90, 600});
}

TEST_CASE("Frames that are decoded at the same time do not disturb each other") {
    const Picture picture = MakePicture(90, 200, 3);
    const DctImage image = Quantize(picture, k420);
    const Bytes streams[] = {WriteJpeg(image), WriteJpeg(image, {.scans = ProgressiveScript(3)}),
                             WriteLossless(picture), WritePrax(picture, {.fields = PraxFields::EvenFirst}).data};
    const DecodeOptions options{.width = picture.width, .height = picture.height};
    // Sized before the threads start. Each caller appends to its own element alone, so no lock is
    // needed.
    std::vector<std::vector<FrameBuffer>> frames(std::size(streams));
    {
        std::vector<std::unique_ptr<Background>> callers(frames.size());
        for (size_t index = 0; index < frames.size(); ++index) {
            // The index is copied because the loop goes on changing it while the callers already
            // run.
            callers[index] = std::make_unique<Background>([&, index] {
                for (int round = 0; round < 5; ++round) frames[index].push_back(Decode(streams[index], options).frame);
            });
        }
    }
    for (size_t index = 0; index < frames.size(); ++index) {
        CHECK(std::ranges::count(frames[index], DecodeFrame(streams[index], options)) == 5);
    }
}

}  // namespace vexa::test
