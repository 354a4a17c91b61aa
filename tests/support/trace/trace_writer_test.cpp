#include <windows.h>

#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/unique_handle.h"
#include "support/system/retry.h"
#include "support/trace/trace_writer_link.h"
#include "tests/platform/test_thread.h"
#include "tests/support/fake_clocks.h"
#include "tests/support/import_override.h"

namespace vexa::test {
namespace {

constexpr DWORD kPatienceMs = 20000;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

UniqueHandle OpenForReading(const std::wstring& path, DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE) {
    return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
}

// A trace path that does not exist yet, and what the writers make of it.
class TracePath {
public:
    TracePath() {
        wchar_t folder[MAX_PATH];
        REQUIRE(GetTempPathW(MAX_PATH, folder) != 0);
        const std::wstring name = L"vexa" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        path_ = folder + name;
        relocated_ = path_ + L"\\" + name;
        Remove();
    }
    ~TracePath() { Remove(); }

    const wchar_t* Get() const { return path_.c_str(); }
    std::string Text() const { return TextOf(path_); }
    std::string RelocatedText() const { return TextOf(relocated_); }

    UniqueHandle OpenSharedBlock() const {
        char name[2 * MAX_PATH];
        std::snprintf(name, sizeof name, "%08lX.322.%ls", GetCurrentProcessId(), Get());
        std::ranges::replace(name, '\\', '/');
        return UniqueHandle(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name));
    }

private:
    static std::string TextOf(const std::wstring& path) {
        const UniqueHandle file = OpenForReading(path);
        if (!file) return "";
        std::string text(GetFileSize(file.Get(), nullptr), '\0');
        DWORD size = 0;
        ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &size, nullptr);
        return text;
    }

    void Remove() const {
        DeleteFileW(relocated_.c_str());
        RemoveDirectoryW(Get());
        DeleteFileW(Get());
    }

    std::wstring path_;
    std::wstring relocated_;
};

class TracingModule {
public:
    TracingModule(const wchar_t* name, const TracePath& path) : name_(name), library_(LoadLibraryW(name)) {
        REQUIRE(library_);
        Export<void(const wchar_t*)>("StartTrace")(path.Get());
    }

    void Trace(const std::string& text, bool flush = false) const {
        Export<void(const char*, bool)>("TraceLine")(text.c_str(), flush);
    }

    void Unload() {
        library_.Reset();
        REQUIRE_FALSE(GetModuleHandleW(name_));
    }

private:
    template <typename Function>
    Function* Export(const char* name) const {
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(library_.Get(), name)));
    }

    const wchar_t* name_;
    UniqueLibrary library_;
};

// Runs a function on a thread of its own until the end of the scope.
constexpr int kLinesPerThread = 300;

std::string NumberedLine(char thread, int number) {
    return std::string(40, thread) + std::to_string(number);
}

// Alternates between two modules and flushes now and then, so that the flushes of several threads race.
TestThread TraceNumberedLines(char thread, const TracingModule& even, const TracingModule& odd) {
    return TestThread([thread, &even, &odd] {
        for (int i = 0; i < kLinesPerThread; ++i) (i % 2 ? odd : even).Trace(NumberedLine(thread, i), i % 15 == 0);
    });
}

void CheckNumberedLines(const std::string& text, char thread) {
    std::string expected;
    for (int i = 0; i < kLinesPerThread; ++i) expected += NumberedLine(thread, i) + '\r';
    std::string found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(thread)) found += line;
    }
    CHECK(found == expected);
}

TEST_CASE("Two modules share one file from several threads and unload in either order") {
    for (const int firstToLeave : {0, 1}) {
        const TracePath path;
        TracingModule modules[] = {{L"tracing_module_a.dll", path}, {L"tracing_module_b.dll", path}};
        TracingModule& staying = modules[1 - firstToLeave];
        modules[0].Trace("this module builds the writer and owns the timer");
        {
            const TestThread threads[] = {TraceNumberedLines('A', modules[0], modules[1]),
                                          TraceNumberedLines('B', modules[1], modules[0]),
                                          TraceNumberedLines('C', modules[0], modules[1])};
        }
        {
            const TestThread threads[] = {TraceNumberedLines('D', staying, staying),
                                          TraceNumberedLines('E', staying, staying)};
            modules[firstToLeave].Unload();
        }
        staying.Trace("by the timer");
        CHECK(RetryFor(kPatienceMs, 50, [&] { return path.Text().ends_with("by the timer\r\n"); }));
        CHECK(path.OpenSharedBlock());
        staying.Unload();
        CHECK_FALSE(path.OpenSharedBlock());

        const std::string text = path.Text();
        for (const char thread : {'A', 'B', 'C', 'D', 'E'}) CheckNumberedLines(text, thread);
        CHECK(text.ends_with("by the timer\r\nunloaded\r\n"));
        CHECK(std::ranges::count(text, '\n') == 5 * kLinesPerThread + 4);
    }
}

TEST_CASE("Every module follows the file into a directory of its name") {
    const TracePath path;
    REQUIRE(CreateDirectoryW(path.Get(), nullptr));
    const TracingModule first(L"tracing_module_a.dll", path);
    const TracingModule second(L"tracing_module_b.dll", path);
    first.Trace("first", true);
    second.Trace("second", true);
    CHECK(path.RelocatedText() == std::string(kByteOrderMark) + "first\r\nsecond\r\n");
}

// Like the root of the system drive, this lets a user make the file only inside a directory of the same name.
HANDLE WINAPI CreateOnlyInSubdirectory(const wchar_t* path, DWORD access, DWORD sharing, SECURITY_ATTRIBUTES* security,
                                       DWORD disposition, DWORD attributes, HANDLE model) {
    char narrow[2 * MAX_PATH];
    std::snprintf(narrow, sizeof narrow, "%ls", path);
    if (std::strstr(narrow, ".txt\\")) {
        return CreateFileA(narrow, access, sharing, security, disposition, attributes, model);
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}

TEST_CASE("A file that may not be created is put into a new directory of its name") {
    const TracePath path;
    const ImportOverride denial(CreateFileW, CreateOnlyInSubdirectory);
    const BYTE text[] = {'a'};
    TraceFile(path.Get()).Append(text);
    CHECK(path.RelocatedText() == std::string(kByteOrderMark) + "a");
}

TEST_CASE("The timer leaves text alone for 50 ms after a write") {
    const TracePath path;
    FakeClocks clocks;
    CTraceWriterLink link;
    CTraceWriter* writer = link.Acquire(path.Get(), kTraceWriterLayout);
    REQUIRE(writer);
    writer->Append("a");
    writer->Flush();
    writer->Append("b");
    clocks.Pass(50);
    TraceFlushTimerProc(writer, TRUE);
    CHECK(path.Text().ends_with("a"));
    clocks.Pass(1);
    TraceFlushTimerProc(writer, TRUE);
    CHECK(path.Text().ends_with("ab"));
}

TEST_CASE("A module can unload while its timer waits for a busy file") {
    const TracePath path;
    TracingModule module(L"tracing_module_a.dll", path);
    module.Trace("written", true);
    UniqueHandle busy = OpenForReading(path.Get(), 0);
    module.Trace("dropped");
    Sleep(700);
    module.Unload();
    busy.Reset();
    CHECK(path.Text() == std::string(kByteOrderMark) + "written\r\n");
}

TEST_CASE("The file gets one byte-order mark and CR LF line ends, also after being busy") {
    const TracePath path;
    CTraceWriterLink link;
    CTraceWriter* writer = link.Acquire(path.Get(), kTraceWriterLayout);
    REQUIRE(writer);
    writer->Append("a\rb\nc\r\nd\n\r");
    writer->Flush();

    UniqueHandle busy = OpenForReading(path.Get(), 0);
    {
        const TestThread otherReader([&] {
            Sleep(20);
            busy.Reset();
        });
        writer->Append("e");
        writer->Flush();
    }
    CHECK(path.Text() == std::string(kByteOrderMark) + "a\r\nb\r\nc\r\nd\r\n\r\ne");
}

TEST_CASE("Links wait their turn for the shared block without raising its counter") {
    const TracePath path;
    std::array<CTraceWriterLink, 4> links;
    CTraceWriter* writer = links[0].Acquire(path.Get(), kTraceWriterLayout);
    CHECK(links[1].Acquire(path.Get(), kTraceWriterLayout + 1) != writer);
    auto* header =
        static_cast<TraceSharedHeader*>(MapViewOfFile(path.OpenSharedBlock().Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    REQUIRE(header);

    header->spinCounter = 1;
    CTraceWriter* joined[2] = {};
    {
        const TestThread first([&] { joined[0] = links[2].Acquire(path.Get(), kTraceWriterLayout); });
        const TestThread second([&] { joined[1] = links[3].Acquire(path.Get(), kTraceWriterLayout); });
        // A link that cannot get the block in time still writes its text and gives up its share.
        writer->Append("text");
        links[0].Close();
        CHECK(path.Text().ends_with("text"));
        CHECK(InterlockedDecrement(&header->spinCounter) == 0);
    }
    CHECK((joined[0] == writer && joined[1] == writer));
    links[2].Close();
    CHECK(header->writer == writer);
    links[3].Close();
    CHECK(header->writer == nullptr);
    UnmapViewOfFile(header);
}

}  // namespace
}  // namespace vexa::test
