/*
 * Exercises the byte buffers for exact growth, text with a single closing NUL, conversion to and
 * from wide text, and failure without side effects. CBuffer and CHeapBuffer run through the same
 * growth test by way of their base class. TinyBuffer stands in where a test needs every growth to
 * move the block or a small request to fail.
 */
#include "support/buffers/buffer.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "platform/unique_handle.h"
#include "support/system/last_error.h"

namespace vexa::test {
namespace {

using namespace std::string_literals;

std::string ContentOf(const CBaseBuffer& buffer) {
    return {buffer.Bytes().begin(), buffer.Bytes().end()};
}

// Holds at most 8 bytes. It moves and spoils its block whenever it grows, which shows up a stale pointer.
class TinyBuffer : public CBaseBuffer {
public:
    // The blocks are static, so freeing does nothing.
    TinyBuffer() : CBaseBuffer([](void*) {}, Reallocate) {}

private:
    static void* Reallocate(void* block, int size) {
        using Block = char[8];
        // All TinyBuffers share these two blocks, so only one may be in use at a time.
        static Block blocks[2];
        // Refused before anything is copied or spoiled, so the old block keeps its content.
        if (size > static_cast<int>(sizeof(Block))) return nullptr;
        // A buffer without a block counts as being in the second one and so receives the first.
        const int old = block == blocks[0] ? 0 : 1;
        std::ranges::copy(blocks[old], blocks[1 - old]);
        std::ranges::fill(blocks[old], '?');
        return blocks[1 - old];
    }
};

TEST_CASE("A buffer grows to exactly the size needed and shrinks only when freed") {
    const std::unique_ptr<CBaseBuffer> buffers[] = {std::make_unique<CBuffer>(), std::make_unique<CHeapBuffer>()};
    for (const auto& buffer : buffers) {
        CHECK(buffer->Reserve(10));
        // A null source gives zero bytes, and 8 of them fit in the 10 reserved, so the capacity
        // stays.
        CHECK(buffer->Assign(nullptr, 8) == S_OK);
        CHECK(buffer->Capacity() == 10);

        const auto* piece = reinterpret_cast<const BYTE*>("abc");
        int count = 3;
        // Afterwards `piece` and `count` describe the whole content, the 8 zeros and the 3 new
        // bytes, and no longer the source.
        CHECK(buffer->AppendAndGet(piece, count) == S_OK);
        CHECK(std::string(piece, piece + count) == "\0\0\0\0\0\0\0\0abc"s);
        CHECK(buffer->Capacity() == 11);

        BYTE* room = nullptr;
        // The 4 bytes of room begin behind the 11 in use, which takes the capacity to 15.
        CHECK(buffer->GetWritePointer(&room, 4) == S_OK);
        CHECK(room == buffer->Data() + 11);
        buffer->SetEmpty();
        CHECK(buffer->Capacity() == 15);
        buffer->Free();
        CHECK(buffer->Capacity() == 0);
    }
}

TEST_CASE("Text operations leave exactly one NUL") {
    CBuffer text;
    text.AppendChar('x');
    text.AppendChar('y');
    CHECK(ContentOf(text) == "xy\0"s);
    text.Format("%d", 42);
    text.AppendFormat("%s", "ab");
    // A length of -1 takes the text up to its NUL, 2 takes just "ef", and 0 adds nothing. Each
    // append writes over the NUL left by the one before.
    text.AppendWide(L"cd", -1, CP_ACP);
    text.AppendWide(L"efg", 2, CP_ACP);
    text.AppendWide(L"h", 0, CP_ACP);
    text.Terminate();
    CHECK(ContentOf(text) == "42abcdef\0"s);

    // With the literal's own NUL these are 4 bytes. Dropping one NUL leaves 3, and trimming the
    // rest leaves the letter.
    text.Assign("a\0\0", 4);
    text.DropTrailingNul();
    CHECK(text.Size() == 3);
    text.TrimTrailingNuls();
    CHECK(text.Size() == 1);
}

TEST_CASE("A buffer can append its own content") {
    TinyBuffer text;
    text.Format("abc");
    // Growing moves the block and fills the old one with question marks, so the source has to be
    // located again after the growth.
    CHECK(text.AppendText(text) == S_OK);
    CHECK(ContentOf(text) == "abcabc\0"s);
}

TEST_CASE("Text that takes three bytes a character converts to UTF-8 and back") {
    CBuffer text;
    CHECK(text.AssignWide(L"\u20AC\u20AC", 2, CP_UTF8) == S_OK);
    CHECK(text.AppendWide(L"\u65E5\u672C\u8A9E", -1, CP_UTF8) == S_OK);
    CHECK(ContentOf(text) == "\xE2\x82\xAC\xE2\x82\xAC\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\0"s);

    UniqueBstr wide;
    REQUIRE(text.ToBSTR(wide.Put(), CP_UTF8) == S_OK);
    CHECK(std::wstring(wide.Get(), SysStringLen(wide.Get())) == L"\u20AC\u20AC\u65E5\u672C\u8A9E");

    // Five characters would fit, but the closing NUL needs a sixth place.
    wchar_t noRoomForNul[5];
    CHECK(text.ToWide(noRoomForNul, CP_UTF8) == HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    CHECK(text.ToWide({}, CP_UTF8) == HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    CHECK(FAILED(text.AppendWide(L"a", 1, 12345)));
}

TEST_CASE("A failed operation is reported and leaves the bytes as they were") {
    TinyBuffer buffer;
    // All 8 bytes are taken, so anything that needs a ninth is refused by Reallocate.
    buffer.Assign("12345678", 8);
    const auto* const original = reinterpret_cast<const BYTE*>("9");
    const BYTE* piece = original;
    int count = 1;

    // "%8d" makes 8 characters and needs a ninth byte for the NUL. INT_MAX - 8 more bytes make
    // exactly INT_MAX, a valid size that merely cannot be had, while INT_MAX - 7 in the next list
    // overflows and is an invalid argument.
    for (const HRESULT result : {buffer.AppendAndGet(piece, count), buffer.AppendChar('9'), buffer.Terminate(),
                                 buffer.Assign(nullptr, 9), buffer.Format("%8d", 1), buffer.AppendFormat("9"),
                                 buffer.AssignWide(L"123456789", -1, CP_ACP), buffer.ReserveMore(INT_MAX - 8)}) {
        CHECK(result == E_OUTOFMEMORY);
    }
    for (const HRESULT result : {buffer.ReserveMore(INT_MAX - 7), buffer.GetWritePointer(nullptr, -1),
                                 buffer.Append(piece, INT_MAX), buffer.Append(piece, -1), buffer.Assign(piece, -1),
                                 buffer.AppendWide(L"a", INT_MAX, CP_ACP), buffer.AssignWide(L"a", INT_MAX, CP_ACP)}) {
        CHECK(result == E_INVALIDARG);
    }
    CHECK(buffer.Swap(nullptr) == E_POINTER);
    CHECK(ContentOf(buffer) == "12345678");
    // The arguments that AppendAndGet would redirect must also be untouched after it fails.
    CHECK((piece == original && count == 1));
}

TEST_CASE("The extra block moves with a swap and goes with an empty block or a Free") {
    const auto extraOf = [](const CBuffer& buffer) {
        BYTE* data = nullptr;
        // Starts at -1, so that a call which leaves it unset does not pass for an empty block.
        int size = -1;
        buffer.GetExtra(&data, &size);
        return std::string(data, data + size);
    };
    CBuffer first;
    CBuffer second;
    first.Assign("main", 4);
    first.SetExtra("extra", 5);
    CHECK(first.Swap(&second) == S_OK);
    CHECK(ContentOf(first) + extraOf(first) == "");
    CHECK(ContentOf(second) + extraOf(second) == "mainextra");

    // doctest runs the test case from its start for each subcase, so both begin with a filled
    // extra block.
    SUBCASE("empty block") {
        second.SetExtra("extra", 0);
    }
    SUBCASE("Free") {
        // Called through the base class, it must still release the extra block that CBuffer adds.
        static_cast<CBaseBuffer&>(second).Free();
    }
    CHECK(extraOf(second) == "");
}

TEST_CASE("The last error becomes a result code") {
    // Zero stays S_OK. A plain error keeps its low 16 bits under 0x8007, so 0x10002 becomes
    // 0x80070002. A value that is already a failure code passes unchanged.
    for (const auto& [error, result] : {std::pair{0U, 0U}, {0x10002U, 0x80070002U}, {0x80004005U, 0x80004005U}}) {
        SetLastError(error);
        CHECK(static_cast<unsigned>(HResultFromLastError()) == result);
    }
}

}  // namespace
}  // namespace vexa::test
