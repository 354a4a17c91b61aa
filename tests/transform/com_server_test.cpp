#include <windows.h>

#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "tests/transform/clip_frame.h"
#include "tests/transform/registered_decoder.h"
#include "transform/identifiers.h"

namespace vexa::test {
namespace {

using KeyNames = std::set<std::string>;

// Runs regsvr32 silently on the DLL and returns its exit code.
DWORD RunRegsvr32(const std::wstring& options = L"") {
    std::wstring command =
        L"regsvr32 /s " + options + L" \"" + std::filesystem::absolute("vexadec.dll").wstring() + L'"';
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    REQUIRE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    WaitForSingleObject(process.Get(), INFINITE);
    DWORD exitCode = STILL_ACTIVE;
    GetExitCodeProcess(process.Get(), &exitCode);
    return exitCode;
}

void CollectKeys(const std::string& path, int depth, KeyNames& names) {
    UniqueKey key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS) return;
    std::array<char, 256> name{};
    for (DWORD index = 0; RegEnumKeyA(key.Get(), index, name.data(), name.size()) == ERROR_SUCCESS; ++index) {
        const std::string child = path + '\\' + name.data();
        names.insert(child);
        if (depth > 1) CollectKeys(child, depth - 1, names);
    }
}

// The keys in every place where COM, OLE Automation or Media Foundation keep an entry.
KeyNames RegistrationKeys() {
    KeyNames names;
    for (const std::string view : {"", "Wow6432Node\\"}) {
        for (const char* place : {"CLSID", "Interface", "TypeLib"}) CollectKeys(view + place, 1, names);
        CollectKeys(view + "MediaFoundation", 4, names);
    }
    return names;
}

std::string KeysMissingFrom(const KeyNames& names, const KeyNames& expected) {
    std::string missing;
    for (const std::string& name : expected) missing += names.contains(name) ? "" : name + '\n';
    return missing;
}

std::string ClassValue(const std::string& subkey, const char* name) {
    const std::string key = R"(CLSID\{7C4E19A2-0B6D-4F83-9E25-4A1D6C8B3F70})" + subkey;
    std::array<char, MAX_PATH> text{};
    DWORD size = text.size();
    RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text.data(), &size);
    return text.data();
}

TEST_CASE("regsvr32 enters the class, and regsvr32 /u leaves no key behind") {
    Must(DecoderLibrary().UnregisterServer());
    const KeyNames before = RegistrationKeys();

    REQUIRE(RunRegsvr32() == 0);
    CHECK(ClassValue("", nullptr) == "VEXA MF PRAX Decoder");
    CHECK(ClassValue(R"(\InprocServer32)", "ThreadingModel") == "Both");
    CHECK(std::filesystem::equivalent(ClassValue(R"(\InprocServer32)", nullptr), "vexadec.dll"));
    const std::string added = KeysMissingFrom(before, RegistrationKeys());
    for (const char* place :
         {"CLSID\\{7C4E19A2", "TypeLib\\{7C4E19A3", "Interface\\{7C4E19A4", "Transforms\\7c4e19a2"}) {
        CHECK_MESSAGE(added.find(place) != std::string::npos, added);
    }

    REQUIRE(RunRegsvr32(L"/u") == 0);
    const KeyNames after = RegistrationKeys();
    CHECK(KeysMissingFrom(before, after) == "");
    CHECK(KeysMissingFrom(after, before) == "");
}

TEST_CASE_FIXTURE(RegisteredDecoder, "Media Foundation lists the decoder's name and its types in order") {
    UniqueTaskMemory<wchar_t> name;
    UniqueTaskMemory<MFT_REGISTER_TYPE_INFO> inputs;
    UniqueTaskMemory<MFT_REGISTER_TYPE_INFO> outputs;
    UINT32 inputCount = 0;
    UINT32 outputCount = 0;
    Must(MFTGetInfo(CLSID_ZQVDecPRAX, name.Put(), inputs.Put(), &inputCount, outputs.Put(), &outputCount, nullptr));
    CHECK(std::wstring(name.Get()) == L"VEXA MF PRAX Decoder");
    CHECK(std::ranges::equal(std::span(inputs.Get(), inputCount), kSubtypes, {}, &MFT_REGISTER_TYPE_INFO::guidSubtype,
                             Subtype));
    CHECK(std::ranges::equal(std::span(outputs.Get(), outputCount),
                             std::array{MFVideoFormat_RGB24, MFVideoFormat_RGB32}, {},
                             &MFT_REGISTER_TYPE_INFO::guidSubtype));
}

TEST_CASE("The class factory makes only our class, and only a transform or a lock keeps the library loaded") {
    const DecoderLibrary library;
    ComPtr<IClassFactory> factory;
    ComPtr<IUnknown> object;
    CHECK(library.GetClassObject(LIBID_ZQVDecPRAXLib, IID_IUnknown, object.PutVoid()) == CLASS_E_CLASSNOTAVAILABLE);
    CHECK(library.GetClassObject(CLSID_ZQVDecPRAX, IID_IDispatch, object.PutVoid()) == E_NOINTERFACE);
    CHECK(library.GetClassObject(CLSID_ZQVDecPRAX, IID_IClassFactory, nullptr) == E_POINTER);
    Must(library.GetClassObject(CLSID_ZQVDecPRAX, IID_IClassFactory, factory.PutVoid()));

    CHECK(factory->CreateInstance(factory.Get(), IID_IUnknown, object.PutVoid()) == CLASS_E_NOAGGREGATION);
    CHECK(factory->CreateInstance(factory.Get(), IID_IDispatch, object.PutVoid()) == E_NOINTERFACE);
    CHECK(factory->CreateInstance(nullptr, IID_IClassFactory, object.PutVoid()) == E_NOINTERFACE);
    CHECK(factory->CreateInstance(nullptr, IID_IUnknown, nullptr) == E_POINTER);
    CHECK(library.CanUnloadNow() == S_OK);

    Must(factory->CreateInstance(nullptr, IID_IUnknown, object.PutVoid()));
    CHECK(library.CanUnloadNow() == S_FALSE);
    Must(factory->LockServer(TRUE));
    object.Reset();
    CHECK(library.CanUnloadNow() == S_FALSE);
    Must(factory->LockServer(FALSE));
    CHECK(library.CanUnloadNow() == S_OK);
}

TEST_CASE_FIXTURE(RegisteredDecoder, "COM unloads the library once it is unused, and loads it again") {
    const ClipFrame frame = MakeClipFrame({});
    for (int round = 0; round < 2; ++round) {
        auto transform = Create();
        Negotiate(*transform, frame.format);
        CoFreeUnusedLibrariesEx(0, 0);
        CHECK(Decode(*transform, frame.data) == frame.rows);
        transform.Reset();
        CHECK(DecoderLibrary().CanUnloadNow() == S_OK);
        CoFreeUnusedLibrariesEx(0, 0);
        CHECK(GetModuleHandleW(L"vexadec.dll") == nullptr);
    }
}

// The name and the help text of a type or a library.
std::wstring DocumentationOf(auto& described) {
    UniqueBstr name;
    UniqueBstr help;
    Must(described.GetDocumentation(MEMBERID_NIL, name.Put(), help.Put(), nullptr, nullptr));
    return std::wstring(name.Get()) + L": " + help.Get();
}

TEST_CASE_FIXTURE(RegisteredDecoder, "The dispatch face describes itself from the type library and has no members") {
    const auto dispatch = Query<IDispatch>(*Create());
    UINT count = 0;
    ComPtr<ITypeInfo> info;
    ComPtr<ITypeLib> library;
    Must(dispatch->GetTypeInfoCount(&count));
    CHECK(count == 1);
    CHECK(dispatch->GetTypeInfo(1, 0, info.Put()) == DISP_E_BADINDEX);
    Must(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()));
    CHECK(DocumentationOf(*info) == L"IZQVDecPRAX: VEXA MF PRAX Decoder Interface");
    Must(info->GetContainingTypeLib(library.Put(), &count));
    CHECK(DocumentationOf(*library) == L"ZQVDecPRAXLib: VEXA MF PRAX Decoder Library");
    Must(library->GetTypeInfoOfGuid(CLSID_ZQVDecPRAX, info.Put()));
    CHECK(DocumentationOf(*info) == L"ZQVDecPRAX: VEXA MF PRAX Decoder");

    std::wstring name = L"Decode";
    wchar_t* names = name.data();
    DISPID member = 0;
    DISPPARAMS noArguments{};
    CHECK(dispatch->GetIDsOfNames(IID_NULL, &names, 1, 0, &member) == DISP_E_UNKNOWNNAME);
    // The second is IUnknown::Release, which a script must not be able to call.
    for (const DISPID id : {1, 0x60000002}) {
        CHECK(FAILED(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &noArguments, nullptr, nullptr, nullptr)));
    }
    CHECK(ReferencesOf(*dispatch) == 1);
}

}  // namespace
}  // namespace vexa::test
