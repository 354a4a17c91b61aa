// A Media Foundation client for the tests and the benchmark. It knows the decoder only by its published identifiers,
// may be used on any thread, and throws when a call that ought to succeed does not.

#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "codec/codec.h"
#include "platform/com_ptr.h"
#include "platform/media_foundation.h"
#include "platform/unique_handle.h"
#include "tests/common/picture.h"

namespace vexa::test {

// The defaults name the place of the call.
void Must(HRESULT result, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Starts COM and Media Foundation for a scope. The platform itself, once started, stays up until the program ends.
class MediaSession {
public:
    MediaSession();
    ~MediaSession();
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;
};

// The DLL beside the program, loaded without the help of the registry.
class DecoderLibrary {
public:
    DecoderLibrary();

    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) const;
    HRESULT CanUnloadNow() const { return Call("DllCanUnloadNow"); }
    HRESULT RegisterServer() const { return Call("DllRegisterServer"); }
    HRESULT UnregisterServer() const { return Call("DllUnregisterServer"); }
    ComPtr<IMFTransform> CreateTransform() const;

private:
    HRESULT Call(const char* entryPoint) const;

    UniqueLibrary library_;
};

// Four characters give a FOURCC subtype; sixteen are the GUID's bytes.
GUID Subtype(std::string_view text);

inline constexpr std::string_view kSubtypes[] = {
    "VEXA", "dmb1", "JPEG", "jpeg", "Vjpg", "mjpa", "mjpaISOMEDIATYPE", "mjpb", "mjpbISOMEDIATYPE", "mjpg", "AVRn",
};

struct VideoFormat {
    std::string_view subtype = "mjpg";
    uint32_t width = 33;
    uint32_t height = 20;
    uint32_t bitsPerPixel = 24;
    std::optional<PRAXSideHeader> sideHeader = std::nullopt;

    uint32_t FrameBytes() const { return (width * bitsPerPixel + 31) / 32 * 4 * height; }
};

// A type with nothing but its major type and subtype.
ComPtr<IMFMediaType> MakePartialType(const GUID& subtype);
// 25 frames a second.
ComPtr<IMFMediaType> MakeInputType(const VideoFormat& format);
// Sets the input type and then the output type that the transform offers for it.
void Negotiate(IMFTransform& transform, IMFMediaType& inputType);
inline void Negotiate(IMFTransform& transform, const VideoFormat& format) {
    Negotiate(transform, *MakeInputType(format));
}

ComPtr<IMFSample> MakeSample(std::span<const uint8_t> content);
// Room for `capacity` bytes, all zero, of which none is in use.
ComPtr<IMFSample> MakeOutputSample(uint32_t capacity);
Bytes ContentOf(IMFSample& sample);

HRESULT PullOutput(IMFTransform& transform, IMFSample& output);
// A client written from the documented contract of IMFTransform, with an endless supply of one frame: it sends input
// while GetInputStatus asks for it, pulls output once ProcessInput refuses more, and negotiates whatever type a call
// reports missing. Gives the first frame that comes out, or nothing when none has after `calls` calls.
std::optional<Bytes> DecodeByContract(IMFTransform& transform, IMFMediaType& inputType, std::span<const uint8_t> frame,
                                      int calls = 20);
// One frame in and out. Gives nothing when ProcessOutput fails.
Bytes Decode(IMFTransform& transform, std::span<const uint8_t> frame);

ComPtr<IMFMediaEvent> MakeLagEvent(int64_t lag, VARTYPE valueType = VT_I8, MediaEventType type = MEQualityNotify,
                                   const GUID& extendedType = MF_QUALITY_NOTIFY_SAMPLE_LAG);

// Pushes clean points of the given duration through, and returns a 'k' for each one kept and a 'd' for each one
// dropped.
std::string DropPattern(IMFTransform& transform, std::span<const uint8_t> frame, int count, int64_t duration);

template <typename Interface>
ComPtr<Interface> Query(IUnknown& object) {
    ComPtr<Interface> face;
    Must(object.QueryInterface(__uuidof(Interface), face.PutVoid()));
    return face;
}

inline ULONG ReferencesOf(IUnknown& object) {
    object.AddRef();
    return object.Release();
}

}  // namespace vexa::test
