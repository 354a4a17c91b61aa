#include "tests/transform/client.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/buffer_lock.h"
#include "transform/identifiers.h"

namespace vexa::test {
namespace {

template <typename Function>
Function* FindExport(HMODULE library, const char* name) {
    const FARPROC address = GetProcAddress(library, name);
    if (!address) throw std::runtime_error(std::string("vexadec.dll does not export ") + name);
    return std::bit_cast<Function*>(address);
}

ComPtr<IMFSample> MakeSampleOf(uint32_t capacity, std::span<const uint8_t> content) {
    ComPtr<IMFMediaBuffer> buffer;
    Must(MFCreateMemoryBuffer(capacity, buffer.Put()));
    const BufferLock lock(*buffer);
    Must(lock.Result());
    std::ranges::fill(lock.Storage(), 0);
    std::ranges::copy(content, lock.Storage().begin());
    Must(buffer->SetCurrentLength(content.size()));
    ComPtr<IMFSample> sample;
    Must(MFCreateSample(sample.Put()));
    Must(sample->AddBuffer(buffer.Get()));
    return sample;
}

ComPtr<IMFSample> MakeOutputSampleFor(IMFTransform& transform) {
    MFT_OUTPUT_STREAM_INFO info{};
    Must(transform.GetOutputStreamInfo(0, &info));
    return MakeOutputSample(info.cbSize);
}

// Sets the input type if there is none, and then the output type if there is none, as the transform offers it.
void NegotiateMissingTypes(IMFTransform& transform, IMFMediaType& inputType) {
    ComPtr<IMFMediaType> type;
    if (transform.GetInputCurrentType(0, type.Put()) == MF_E_TRANSFORM_TYPE_NOT_SET) {
        Must(transform.SetInputType(0, &inputType, 0));
    }
    if (transform.GetOutputCurrentType(0, type.Put()) != MF_E_TRANSFORM_TYPE_NOT_SET) return;
    Must(transform.GetOutputAvailableType(0, 0, type.Put()));
    Must(transform.SetOutputType(0, type.Get(), 0));
}

class PlatformUntilExit {
public:
    PlatformUntilExit() { Must(MFStartup(MF_VERSION, MFSTARTUP_LITE)); }
    ~PlatformUntilExit() { MFShutdown(); }
    PlatformUntilExit(const PlatformUntilExit&) = delete;
    PlatformUntilExit& operator=(const PlatformUntilExit&) = delete;
};

}  // namespace

void Must(HRESULT result, const char* file, int line) {
    if (SUCCEEDED(result)) return;
    std::array<char, 512> message{};
    std::snprintf(message.data(), message.size(), "%s:%d: a call failed with 0x%08lX", file, line, result);
    throw std::runtime_error(message.data());
}

MediaSession::MediaSession() {
    Must(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // Each start of the platform starts the threads of its work queues, and 32-bit Wine kills the whole process with
    // SIGSEGV when the process ends while one of them is still starting. Kept from the first session to the end of the
    // program, the platform starts once, long before the end, and each session only counts a start.
    static const PlatformUntilExit platform;
    Must(MFStartup(MF_VERSION, MFSTARTUP_LITE));
}

MediaSession::~MediaSession() {
    MFShutdown();
    CoUninitialize();
}

DecoderLibrary::DecoderLibrary() : library_(LoadLibraryW(L"vexadec.dll")) {
    if (!library_) throw std::runtime_error("vexadec.dll does not load");
}

HRESULT DecoderLibrary::GetClassObject(REFCLSID clsid, REFIID iid, void** out) const {
    return FindExport<decltype(DllGetClassObject)>(library_.Get(), "DllGetClassObject")(clsid, iid, out);
}

HRESULT DecoderLibrary::Call(const char* entryPoint) const {
    return FindExport<HRESULT WINAPI()>(library_.Get(), entryPoint)();
}

ComPtr<IMFTransform> DecoderLibrary::CreateTransform() const {
    ComPtr<IClassFactory> factory;
    ComPtr<IMFTransform> transform;
    Must(GetClassObject(CLSID_ZQVDecPRAX, IID_IClassFactory, factory.PutVoid()));
    Must(factory->CreateInstance(nullptr, __uuidof(IMFTransform), transform.PutVoid()));
    return transform;
}

GUID Subtype(std::string_view text) {
    GUID subtype = MFVideoFormat_Base;
    std::memcpy(&subtype, text.data(), std::min(text.size(), sizeof subtype));
    return subtype;
}

ComPtr<IMFMediaType> MakePartialType(const GUID& subtype) {
    ComPtr<IMFMediaType> type;
    Must(MFCreateMediaType(type.Put()));
    Must(type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video));
    Must(type->SetGUID(MF_MT_SUBTYPE, subtype));
    return type;
}

ComPtr<IMFMediaType> MakeInputType(const VideoFormat& format) {
    auto type = MakePartialType(Subtype(format.subtype));
    Must(MFSetAttributeSize(type.Get(), MF_MT_FRAME_SIZE, format.width, format.height));
    Must(MFSetAttributeRatio(type.Get(), MF_MT_FRAME_RATE, 25, 1));
    Must(type->SetUINT32(MF_MT_BITCOUNT, format.bitsPerPixel));
    if (format.sideHeader) {
        const auto* bytes = reinterpret_cast<const UINT8*>(&*format.sideHeader);
        Must(type->SetBlob(MF_MT_USER_DATA, bytes, sizeof(PRAXSideHeader)));
    }
    return type;
}

void Negotiate(IMFTransform& transform, IMFMediaType& inputType) {
    ComPtr<IMFMediaType> outputType;
    Must(transform.SetInputType(0, &inputType, 0));
    Must(transform.GetOutputAvailableType(0, 0, outputType.Put()));
    Must(transform.SetOutputType(0, outputType.Get(), 0));
}

ComPtr<IMFSample> MakeSample(std::span<const uint8_t> content) {
    return MakeSampleOf(content.size(), content);
}

ComPtr<IMFSample> MakeOutputSample(uint32_t capacity) {
    return MakeSampleOf(capacity, {});
}

Bytes ContentOf(IMFSample& sample) {
    ComPtr<IMFMediaBuffer> buffer;
    Must(sample.ConvertToContiguousBuffer(buffer.Put()));
    const BufferLock lock(*buffer);
    Must(lock.Result());
    return {lock.Content().begin(), lock.Content().end()};
}

HRESULT PullOutput(IMFTransform& transform, IMFSample& output) {
    MFT_OUTPUT_DATA_BUFFER buffer{0, &output, 0, nullptr};
    DWORD status = 0;
    return transform.ProcessOutput(0, 1, &buffer, &status);
}

std::optional<Bytes> DecodeByContract(IMFTransform& transform, IMFMediaType& inputType, std::span<const uint8_t> frame,
                                      int calls) {
    bool sending = true;
    for (int call = 0; call < calls; ++call) {
        HRESULT result = S_OK;
        if (sending) {
            DWORD status = 0;
            result = transform.GetInputStatus(0, &status);
            if (result == S_OK) {
                result = status & MFT_INPUT_STATUS_ACCEPT_DATA ? transform.ProcessInput(0, MakeSample(frame).Get(), 0)
                                                               : MF_E_NOTACCEPTING;
            }
            if (result == MF_E_NOTACCEPTING) sending = false;
        } else {
            const auto output = MakeOutputSampleFor(transform);
            result = PullOutput(transform, *output);
            if (result == S_OK) return ContentOf(*output);
            if (result == MF_E_TRANSFORM_NEED_MORE_INPUT) sending = true;
        }
        if (result == MF_E_TRANSFORM_TYPE_NOT_SET) {
            NegotiateMissingTypes(transform, inputType);
        } else if (result != MF_E_NOTACCEPTING && result != MF_E_TRANSFORM_NEED_MORE_INPUT) {
            Must(result);
        }
    }
    return std::nullopt;
}

Bytes Decode(IMFTransform& transform, std::span<const uint8_t> frame) {
    const auto output = MakeOutputSampleFor(transform);
    Must(transform.ProcessInput(0, MakeSample(frame).Get(), 0));
    return PullOutput(transform, *output) == S_OK ? ContentOf(*output) : Bytes();
}

ComPtr<IMFMediaEvent> MakeLagEvent(int64_t lag, VARTYPE valueType, MediaEventType type, const GUID& extendedType) {
    PROPVARIANT value{};
    value.vt = valueType;
    value.hVal.QuadPart = lag;
    ComPtr<IMFMediaEvent> event;
    Must(MFCreateMediaEvent(type, extendedType, S_OK, &value, event.Put()));
    return event;
}

std::string DropPattern(IMFTransform& transform, std::span<const uint8_t> frame, int count, int64_t duration) {
    std::string pattern;
    const auto output = MakeOutputSampleFor(transform);
    const auto input = MakeSample(frame);
    Must(input->SetUINT32(MFSampleExtension_CleanPoint, TRUE));
    if (duration != 0) Must(input->SetSampleDuration(duration));
    for (int i = 0; i < count; ++i) {
        Must(transform.ProcessInput(0, input.Get(), 0));
        const HRESULT result = PullOutput(transform, *output);
        if (result != MF_E_TRANSFORM_NEED_MORE_INPUT) Must(result);
        pattern += result == S_OK ? 'k' : 'd';
    }
    return pattern;
}

}  // namespace vexa::test
