/*
 * Runs the registry functions inside a PrivateRegistry, so every test case starts with empty roots
 * and may delete freely. Inputs are written with PutStrings or the functions under test, and the
 * outcome is read back with ValuesOf, which shows types as well as contents. FailingWrites makes
 * the writing of values fail for a scope, to check what is reported and what is left in the
 * registry after a step that failed halfway.
 */
#include <windows.h>

#include <doctest/doctest.h>
#include <strmif.h>
#include <uuids.h>

#include "support/registry/class_names.h"
#include "support/registry/key_deletion.h"
#include "support/registry/numbered_list.h"
#include "support/registry/registry_access.h"
#include "support/registry/source_registration.h"
#include "support/registry/typed_values.h"
#include "tests/support/import_override.h"
#include "tests/support/registry/private_registry.h"

namespace vexa::test {
namespace {

const auto kUser = HKEY_CURRENT_USER;
const auto kMachine = HKEY_LOCAL_MACHINE;
const auto kClasses = HKEY_CLASSES_ROOT;

constexpr CLSID kFilter = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr const char* kFilterText = "{01234567-89AB-CDEF-0102-030405060708}";
constexpr const char* kStreamText = "{E436EB83-524F-11CE-9F53-0020AF0BA770}";
constexpr const char* kAviText = "{E436EB88-524F-11CE-9F53-0020AF0BA770}";

// The character type is a parameter because the narrow and wide functions differ in the name they
// take, and each needs a replacement of its own signature.
template <typename Char>
LSTATUS WINAPI RefuseWrite(HKEY, const Char*, DWORD, DWORD, const BYTE*, DWORD) {
    return ERROR_ACCESS_DENIED;
}

// Keys still open and values can still be deleted, as in a registry that has run out of room.
struct FailingWrites {
    ImportOverride narrow{RegSetValueExA, RefuseWrite<char>};
    ImportOverride wide{RegSetValueExW, RefuseWrite<wchar_t>};
};

TEST_CASE_FIXTURE(PrivateRegistry, "Typed values are read by their size, with a default for anything else") {
    CHECK(WriteRegDword(kUser, "a\\b", "number", 7));
    CHECK(WriteRegDouble(kUser, "a\\b", "real", 1.5));
    CHECK(WriteRegStringW(kUser, L"a\\b", L"text", L"abc"));
    CHECK(WriteRegStringW(kUser, L"a\\b", L"short", L"a"));
    // The double is stored neither as a number nor as a string, so it reads as "?". The wide
    // strings come back as narrow text.
    CHECK(ValuesOf(kUser, "a\\b") == Values{{"number", "#7"}, {"real", "?"}, {"text", "abc"}, {"short", "a"}});

    CHECK(ReadRegDword(kUser, "a\\b", "number", 9) == 7);
    // The type is not looked at: "abc" and its terminator are four bytes, which read as a number,
    // lowest byte first, give 0x00636261.
    CHECK(ReadRegDword(kUser, "a\\b", "text", 9) == 0x636261);
    // The double has eight bytes and "a" with its terminator two, so neither has the size of a
    // DWORD.
    for (const char* name : {"real", "short", "missing"}) CHECK(ReadRegDword(kUser, "a\\b", name, 9) == 9);
    CHECK(ReadRegDword(kUser, "missing", "number", 9) == 9);
    CHECK(ReadRegDouble(kUser, "a\\b", "real", 9) == 1.5);
    CHECK(QueryRegDouble(MakeKey(kUser, "a\\b").Get(), "number", 9) == 9);
}

TEST_CASE_FIXTURE(PrivateRegistry, "A failed registry write is reported as a failure") {
    UniqueKey key;
    // Two registrations bring the count to 2. Unregistering must then write a lower count instead
    // of deleting the key, and that write is what fails below.
    for (int i = 0; i < 2; ++i) REQUIRE(RegisterMediaType(MEDIATYPE_Stream, MEDIASUBTYPE_Avi, kFilter, key) == S_OK);
    CHECK(SetRegString(key.Get(), "text", nullptr) == E_INVALIDARG);
    const FailingWrites failing;
    CHECK_FALSE(WriteRegDword(kUser, "a", "number", 7));
    CHECK_FALSE(WriteRegDouble(kUser, "a", "real", 1.5));
    CHECK_FALSE(WriteRegStringW(kUser, L"a", L"text", L"abc"));
    CHECK(SetSourceFilterW(L"a", kFilter) == E_FAIL);
    CHECK(AddToNumberedList(key.Get(), "a") == E_ACCESSDENIED);
    CHECK(UnregisterMediaType(MEDIATYPE_Stream, MEDIASUBTYPE_Avi) == E_FAIL);
    CHECK(RegisterMediaType(MEDIATYPE_Stream, MEDIASUBTYPE_Avi, kFilter, key) == E_ACCESSDENIED);
    // The handle from the earlier success is given up on failure, so a caller cannot go on with a
    // stale key.
    CHECK_FALSE(key);
}

TEST_CASE_FIXTURE(PrivateRegistry, "A renamed setting moves to its new name and is never lost") {
    // Opened for reading only. The migration reads through this handle and gets its write access
    // from the root and path that are passed along.
    const UniqueKey key = MakeKey(kUser, "a", KEY_READ);
    const auto migrate = [&] { return MigrateRegDword(key.Get(), "old", "new", kUser, "a", 9); };
    // Neither name exists, so the default is returned. It is not stored either, as the next
    // comparison of values shows.
    CHECK(migrate() == 9);

    WriteRegDword(kUser, "a", "old", 1);
    {
        const FailingWrites failing;
        CHECK(migrate() == 1);
        // The old value may be deleted only after the new one is written. With the write refused,
        // the setting survives under its old name and is still returned.
        CHECK(ValuesOf(kUser, "a") == Values{{"old", "#1"}});
    }
    CHECK(migrate() == 1);
    CHECK(ValuesOf(kUser, "a") == Values{{"new", "#1"}});

    WriteRegDword(kUser, "a", "old", 2);
    // When both names exist, the new one wins and the old one is removed unread.
    CHECK(migrate() == 1);
    CHECK(ValuesOf(kUser, "a") == Values{{"new", "#1"}});
}

TEST_CASE_FIXTURE(PrivateRegistry, "A numbered list holds each text once and stays dense") {
    const UniqueKey key = MakeKey(kUser, "list");
    // Adding "a" a second time succeeds without a new entry.
    for (const char* text : {"a", "bb", "a", "c"}) CHECK(AddToNumberedList(key.Get(), text) == S_OK);
    const Values whole = {{"0", "a"}, {"1", "bb"}, {"2", "c"}};
    REQUIRE(ValuesOf(kUser, "list") == whole);

    DWORD number = 0;
    CHECK(FindInNumberedList(key.Get(), "bb", number));
    CHECK(number == 1);
    CHECK_FALSE(FindInNumberedList(key.Get(), "BB", number));
    // The search respects case and finds nothing. It then leaves the first free number, 3, which
    // is where a new text would go.
    CHECK(number == 3);

    SUBCASE("when a text is removed") {
        // "d" is not in the list, and removing it is still a success. Removing "a" moves each
        // later text down by one, so that the numbers start at 0 again.
        for (const char* text : {"d", "a"}) CHECK(RemoveFromNumberedList(key.Get(), text) == S_OK);
        CHECK(ValuesOf(kUser, "list") == Values{{"0", "bb"}, {"1", "c"}});
    }
    SUBCASE("unless a move fails, which loses no other text") {
        const FailingWrites failing;
        CHECK(RemoveFromNumberedList(key.Get(), "a") == E_ACCESSDENIED);
        // "a" is gone, but "bb" could not be copied to 0. It must keep its old number until the
        // copy has succeeded, even if that leaves a gap.
        CHECK(ValuesOf(kUser, "list") == Values{{"1", "bb"}, {"2", "c"}});
    }
    SUBCASE("and is not overwritten when it cannot be read") {
        // This key can be written but not read. Taking the failed read for an empty list would put
        // "d" at number 0, over "a".
        CHECK(AddToNumberedList(MakeKey(kUser, "list", KEY_SET_VALUE).Get(), "d") == E_ACCESSDENIED);
        CHECK(ValuesOf(kUser, "list") == whole);
    }
}

TEST_CASE_FIXTURE(PrivateRegistry, "Matching values are removed, but an empty string matches nothing") {
    PutStrings(kUser, "a", {{"1", "*.vxa;*.vxb"}, {"2", "vx"}, {"3", ""}, {"4", "*.VXA"}, {"5", ".vxa"}});
    const char* const texts[] = {"", ".vxa"};
    CHECK(RemoveMatchingValues(MakeKey(kUser, "a", KEY_READ).Get(), texts) == E_ACCESSDENIED);
    // A value matches if it contains the text or is contained in it: "*.vxa;*.vxb" contains
    // ".vxa", and "vx" is part of it. Case counts, so "*.VXA" stays. An empty string is part of
    // every other, so it must be skipped on both sides or the whole key would be emptied.
    CHECK(RemoveMatchingValues(MakeKey(kUser, "a").Get(), texts) == S_OK);
    CHECK(ValuesOf(kUser, "a") == Values{{"3", ""}, {"4", "*.VXA"}});
}

TEST_CASE_FIXTURE(PrivateRegistry, "Deleting a key tree takes all of it and nothing else") {
    for (HKEY root : {kUser, kMachine, kClasses}) {
        MakeKey(root, "a\\b\\c");
        MakeKey(root, "other");
        // This name has no spelling in a Western ANSI code page, so a deletion that lists subkeys
        // by narrow names could miss it and leave the tree standing.
        REQUIRE(WriteRegStringW(root, L"a\\\u4E2D", L"", L""));
    }
    // Each of these could be taken for the root itself, and the deletion would then empty it.
    for (const char* subkey : {static_cast<const char*>(nullptr), "", "\\"}) {
        CHECK(DeleteRegKeyTree(kClasses, subkey) == E_INVALIDARG);
    }
    // The nearest ANSI spelling of the last name is "a".
    for (const wchar_t* subkey : {static_cast<const wchar_t*>(nullptr), L"", L"\u0101"}) {
        CHECK(DeleteClassesRootKeyW(subkey) == E_INVALIDARG);
    }
    // A plain deletion refuses a key that still has subkeys, so "c" has to go before "b".
    CHECK(FAILED(DeleteRegKeyA(kClasses, "a\\b")));
    CHECK(DeleteRegKeyA(kClasses, "a\\b\\c") == S_OK);

    CHECK(DeleteClassesRootKeyW(L"a") == S_OK);
    // One root has already lost the key. It is enough that another still has it, and the error
    // below comes when none does.
    CHECK(DeleteRegKeyEverywhere("a") == S_OK);
    CHECK(DeleteRegKeyEverywhere("a") == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    for (HKEY root : {kUser, kMachine, kClasses}) {
        CHECK_FALSE(KeyExists(root, "a"));
        CHECK(KeyExists(root, "other"));
    }
}

TEST_CASE_FIXTURE(PrivateRegistry, "A media type's key counts its registrations and goes with the last") {
    const std::string path = std::string("Media Type\\") + kStreamText + "\\" + kAviText;
    UniqueKey key;
    for (const char* count : {"#1", "#2"}) {
        REQUIRE(RegisterMediaType(MEDIATYPE_Stream, MEDIASUBTYPE_Avi, kFilter, key) == S_OK);
        CHECK(ValuesOf(kClasses, path) == Values{{"Usage Count", count}, {"Source Filter", kFilterText}});
    }
    CHECK(UnregisterMediaType(MEDIATYPE_Stream, MEDIASUBTYPE_Avi) == S_OK);
    REQUIRE(OpenMediaTypeKey(MEDIATYPE_Stream, MEDIASUBTYPE_Avi, key) == S_OK);
    // The first of two removals lowers the count and keeps the key, since another registration
    // still relies on it.
    CHECK(QueryRegDword(key.Get(), "Usage Count", 0) == 1);
    CHECK(UnregisterMediaType(MEDIATYPE_Stream, MEDIASUBTYPE_Avi) == S_OK);
    CHECK_FALSE(KeyExists(kClasses, path));

    CHECK(SetSourceFilterW(L"rtsp", kFilter) == S_OK);
    CHECK(ValuesOf(kClasses, "rtsp") == Values{{"Source Filter", kFilterText}});
}

TEST_CASE_FIXTURE(PrivateRegistry, "A file extension is registered with DirectShow, the player and the shell") {
    const std::string player = R"(SOFTWARE\Microsoft\MediaPlayer\Player\Extensions\)";
    const std::string permissions = R"(SOFTWARE\Microsoft\Multimedia\WMPlayer\Extensions)";
    // The registry lists "9" after "10".
    PutStrings(kMachine, player + "Types", {{"9", "*.avi"}, {"10", "*.old"}});
    for (const std::string& path : {player + "Descriptions", player + "MUIDescriptions", permissions}) {
        MakeKey(kMachine, path);
    }

    const std::string tooLong(300, 'x');
    // 300 characters are more than the 255 a registry key name can have, so the first entry is
    // invalid. "*.old" is already in the list of types.
    const FileExtension entries[] = {
        {"", "", "*.x", tooLong.c_str()}, {"Old", "@old", "*.old", ".old"}, {"New", "@new", "*.new", ".new"}};
    CHECK(RegisterFileExtensions(entries, MEDIATYPE_Stream, MEDIASUBTYPE_Avi, kFilter) == ERROR_INVALID_PARAMETER);
    // Passes just the last entry, which is valid.
    CHECK(RegisterFileExtensions(std::span(entries).last(1), MEDIATYPE_Stream, MEDIASUBTYPE_Avi, kFilter) == 0);

    CHECK(ValuesOf(kClasses, R"(Media Type\Extensions\.new)") ==
          Values{{"Source Filter", kFilterText}, {"Media Type", kStreamText}, {"Subtype", kAviText}});
    // The new number is one above the highest, compared as numbers. Going by the last name listed,
    // "9", would give 10 and overwrite "*.old".
    CHECK(ValuesOf(kMachine, player + "Types") == Values{{"9", "*.avi"}, {"10", "*.old"}, {"11", "*.new"}});
    // The descriptions use the same number as the type, which ties the three lists together.
    // "*.old" gets no second number and no description.
    CHECK(ValuesOf(kMachine, player + "Descriptions") == Values{{"11", "New"}});
    CHECK(ValuesOf(kMachine, player + "MUIDescriptions") == Values{{"11", "@new"}});
    CHECK(ValuesOf(kMachine, permissions + "\\.new") == Values{{"Runtime", "#7"}, {"Permissions", "#15"}});
    CHECK(ValuesOf(kClasses, R"(.new\ShellEx\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1})") ==
          Values{{"", "{c5a40261-cd64-4ccf-84cb-c394da41d590}"}});
}

TEST_CASE_FIXTURE(PrivateRegistry, "A class's registered name is cut to the buffer") {
    char name[5] = "";
    // The class has no key yet, so there is no name, and both functions say so.
    CHECK_FALSE(ClsidNameToAnsi(kFilter, name));
    CHECK_FALSE(ClsidNameFromText(BracedText(kFilter).data()));

    // The name of a class is the default value of its key, written here under the empty name.
    PutStrings(kClasses, std::string("CLSID\\") + kFilterText, {{"", std::string(300, 'n')}});
    REQUIRE(ClsidNameToAnsi(kFilter, name));
    // Five bytes hold four characters and the terminator.
    CHECK(std::string(name) == "nnnn");
    // 259 characters and a terminator make 260, so a long name is cut here as well rather than
    // refused.
    CHECK(ClsidNameFromText(BracedText(kFilter).data()) == std::wstring(259, L'n'));
}

}  // namespace
}  // namespace vexa::test
