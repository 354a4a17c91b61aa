#include "support/system/files.h"

#include <doctest/doctest.h>

#include <array>
#include <string>

#include "platform/unique_handle.h"
#include "support/system/ansi_text.h"
#include "tests/support/import_override.h"

namespace vexa::test {
namespace {

struct TempFile {
    TempFile() { REQUIRE(MakeTempFileName(path) == 0); }
    ~TempFile() { DeleteFileW(path); }

    UniqueHandle Open(int openFlags, int permissions = 0x180) const {
        return UniqueHandle(OpenFileWithFlags(path, openFlags, permissions));
    }

    std::string Content() const {
        std::array<char, 16> bytes{};
        const int64_t count = ReadFileBytes(Open(0).Get(), bytes.data(), bytes.size());
        REQUIRE(count >= 0);
        return {bytes.data(), static_cast<size_t>(count)};
    }

    wchar_t path[kTempPathLength] = {};
};

TEST_CASE_FIXTURE(TempFile, "Open flags decide the access and what becomes of the content") {
    struct Case {
        int openFlags;
        bool reads;
        bool writes;
        const char* content;
    };
    for (const Case& c : {Case{0, true, false, "abc"}, Case{1, false, true, "abc"}, Case{3, true, true, "abc"},
                          Case{0x102, true, true, ""}, Case{0x201, false, true, ""}}) {
        CAPTURE(c.openFlags);
        REQUIRE(WriteFileBytes(Open(0x101).Get(), "abc", 3) == 3);
        const UniqueHandle file = Open(c.openFlags);
        CHECK(Content() == c.content);
        char byte = 0;
        CHECK((ReadFileBytes(file.Get(), &byte, 1) != -1) == c.reads);
        CHECK((WriteFileBytes(file.Get(), &byte, 1) == 1) == c.writes);
    }
    CHECK(DeleteFileByName(path) == 0);
    CHECK(DeleteFileByName(path) == -1);
    CHECK_FALSE(Open(0x202));
    CHECK(OpenFileWithFlags(nullptr, 0x102, 0) == INVALID_HANDLE_VALUE);
}

TEST_CASE_FIXTURE(TempFile, "Permissions decide what others may do with an open file") {
    for (const int permissions : {0x180, 0x100, 0x080, 0}) {
        CAPTURE(permissions);
        const UniqueHandle file = Open(0, permissions);
        CHECK(static_cast<bool>(Open(0)) == (permissions >= 0x100));
        CHECK(static_cast<bool>(Open(1)) == (permissions == 0x180));
    }
}

TEST_CASE_FIXTURE(TempFile, "A file is truncated, sought from its end in 64 bits, and deleted on closing") {
    HANDLE file = CreateDeleteOnCloseFile(path);
    REQUIRE(WriteFileBytes(file, "abcdef", 6) == 6);
    CHECK(TruncateFile(file, 4) == 0);
    CHECK(TruncateFile(file, -1) == -1);
    CHECK(SeekFile(file, -1) == 3);
    CHECK(SeekFile(file, 0x1'8000'0000) == 0x1'8000'0004);
    CHECK(SeekFile(file, -5) == -1);
    CHECK(FileExistsW(path));
    CHECK(CloseFileHandle(file) == 0);
    CHECK_FALSE(FileExistsW(path));
    CHECK(CloseFileHandle(nullptr) == -1);
    CHECK(TruncateFile(INVALID_HANDLE_VALUE, 0) == -1);
}

TEST_CASE_FIXTURE(TempFile, "A temporary file has the library's prefix, and failing to make one is reported") {
    CHECK(std::wstring(path).find(L"\\VX") != std::wstring::npos);
    struct Missing {
        static DWORD WINAPI Directory(DWORD, wchar_t* out) {
            return std::wstring(L"C:\\no\\such\\").copy(out, MAX_PATH);
        }
    };
    const ImportOverride missing(GetTempPathW, Missing::Directory);
    wchar_t other[kTempPathLength] = {};
    CHECK(MakeTempFileName(other) == -1);
}

TEST_CASE_FIXTURE(TempFile, "Writing a new file replaces nothing and reports a short write") {
    const auto name = ToAnsi(path);
    DeleteFileW(path);
    CHECK_FALSE(FileExistsA(name.get()));
    CHECK(WriteNewFile(name.get(), "abc", 3) == S_OK);
    CHECK(WriteNewFile(name.get(), "de", 2) == HRESULT_FROM_WIN32(ERROR_FILE_EXISTS));
    CHECK(Content() == "abc");

    struct Short {
        static BOOL WINAPI Write(HANDLE, const void*, DWORD count, DWORD* written, OVERLAPPED*) {
            *written = count - 1;
            SetLastError(ERROR_SUCCESS);
            return TRUE;
        }
    };
    DeleteFileW(path);
    const ImportOverride shortWrites(WriteFile, Short::Write);
    CHECK(WriteNewFile(name.get(), "abc", 3) == HRESULT_FROM_WIN32(ERROR_WRITE_FAULT));
    CHECK(FileExistsA(name.get()));
}

}  // namespace
}  // namespace vexa::test
