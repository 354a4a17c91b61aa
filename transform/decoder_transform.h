// The library's one COM class: a synchronous Media Foundation transform that decodes one JPEG-family or PRAX frame from
// each input sample into bottom-up RGB rows.

#pragma once

#include <windows.h>

#include <atomic>

#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "platform/dispatch.h"
#include "platform/media_foundation.h"
#include "platform/module_lock.h"
#include "platform/simple_lock.h"
#include "support/media_types/media_type_holder.h"
#include "transform/formats.h"
#include "transform/frame_dropper.h"
#include "transform/identifiers.h"

namespace vexa {

inline constexpr TypeLibraryId kTypeLibrary = {LIBID_ZQVDecPRAXLib, 1, 0};

// Any thread may call any operation. Where both locks are needed, the transform lock is taken first.
class CMFDecPRAX final : public BaseObject,
                         public IMFTransform,
                         public IMFQualityAdvise2,
                         public DispatchImpl<IZQVDecPRAX, kTypeLibrary> {
public:
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

    // The object and its streams, in decoder_transform.cpp.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetStreamLimits(DWORD* inputMinimum, DWORD* inputMaximum, DWORD* outputMinimum,
                                 DWORD* outputMaximum) override;
    STDMETHODIMP GetStreamCount(DWORD* inputs, DWORD* outputs) override;
    STDMETHODIMP GetInputStreamInfo(DWORD stream, MFT_INPUT_STREAM_INFO* info) override;
    STDMETHODIMP GetOutputStreamInfo(DWORD stream, MFT_OUTPUT_STREAM_INFO* info) override;
    STDMETHODIMP GetAttributes(IMFAttributes** attributes) override;

    // Media types, in type_negotiation.cpp.
    STDMETHODIMP GetInputAvailableType(DWORD stream, DWORD index, IMFMediaType** type) override;
    STDMETHODIMP GetOutputAvailableType(DWORD stream, DWORD index, IMFMediaType** type) override;
    STDMETHODIMP SetInputType(DWORD stream, IMFMediaType* type, DWORD flags) override;
    STDMETHODIMP SetOutputType(DWORD stream, IMFMediaType* type, DWORD flags) override;
    STDMETHODIMP GetInputCurrentType(DWORD stream, IMFMediaType** type) override;
    STDMETHODIMP GetOutputCurrentType(DWORD stream, IMFMediaType** type) override;

    // Frames, in streaming.cpp.
    STDMETHODIMP GetInputStatus(DWORD stream, DWORD* flags) override;
    STDMETHODIMP GetOutputStatus(DWORD* flags) override;
    STDMETHODIMP ProcessMessage(MFT_MESSAGE_TYPE message, ULONG_PTR parameter) override;
    STDMETHODIMP ProcessInput(DWORD stream, IMFSample* sample, DWORD flags) override;
    STDMETHODIMP ProcessOutput(DWORD flags, DWORD count, MFT_OUTPUT_DATA_BUFFER* outputs, DWORD* status) override;

    // Quality advice, in quality_control.cpp.
    STDMETHODIMP SetDropMode(MF_QUALITY_DROP_MODE mode) override;
    STDMETHODIMP GetDropMode(MF_QUALITY_DROP_MODE* mode) override;
    STDMETHODIMP DropTime(LONGLONG amount) override;
    STDMETHODIMP NotifyQualityEvent(IMFMediaEvent* event, DWORD* flags) override;

    // The streams are fixed, and there is only one level of quality.
    STDMETHODIMP GetStreamIDs(DWORD, DWORD*, DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP GetInputStreamAttributes(DWORD, IMFAttributes**) override { return E_NOTIMPL; }
    STDMETHODIMP GetOutputStreamAttributes(DWORD, IMFAttributes**) override { return E_NOTIMPL; }
    STDMETHODIMP DeleteInputStream(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP AddInputStreams(DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetOutputBounds(LONGLONG, LONGLONG) override { return E_NOTIMPL; }
    STDMETHODIMP ProcessEvent(DWORD, IMFMediaEvent*) override { return E_NOTIMPL; }
    STDMETHODIMP SetQualityLevel(MF_QUALITY_LEVEL) override { return E_NOTIMPL; }
    STDMETHODIMP GetQualityLevel(MF_QUALITY_LEVEL*) override { return E_NOTIMPL; }

private:
    // The caller's type, and a copy in the DirectShow layout from the moment it was set.
    struct CurrentType {
        ComPtr<IMFMediaType> type;
        CMediaTypeHolder copy;

        // A null type empties both. A type that cannot be converted is stored, but leaves the copy as it is.
        HRESULT Store(IMFMediaType* newType);
    };

    CMFDecPRAX();
    ~CMFDecPRAX() override = default;

    static HRESULT CheckStream(DWORD stream) { return stream == 0 ? S_OK : MF_E_INVALIDSTREAMNUMBER; }

    HRESULT LoadSettings();
    void ClearAttributes();

    static HRESULT CreateInputTypeForIndex(DWORD index, IMFMediaType** type);
    HRESULT BuildOutputType(IMFMediaType** type) const;
    HRESULT CompleteOutputType(IMFMediaType** type) const;
    static HRESULT CheckCurrentType(const CurrentType& current, DWORD stream, IMFMediaType** type);
    HRESULT CheckTypeChange(DWORD stream, DWORD flags) const;
    static HRESULT OnCheckInputType(IMFMediaType& type);
    HRESULT OnCheckOutputType(IMFMediaType& type) const;
    HRESULT OnSetInputType(IMFMediaType* type);
    HRESULT OnSetOutputType(IMFMediaType* type);
    void ClearOutputType();
    HRESULT UpdateFormatInfo();
    bool HasMatchingTypes() const;

    HRESULT BeginStreaming();
    void EndStreaming() { streaming_ = dropperStarted_ = false; }
    bool HasPendingSample() const { return static_cast<bool>(pendingSample_); }
    void ReleasePendingSample() { pendingSample_.Reset(); }
    HRESULT DecodeSample(IMFSample& input, IMFSample& output);
    HRESULT DecodeFrame(IMFMediaBuffer& input, IMFMediaBuffer& output) const;

    void ResetFrameDropping();
    bool ShouldDropFrame(IMFSample& sample);

    ReferenceCount references_;
    // Nothing creates a store, so the settings that would fill it have no effect.
    ComPtr<IMFAttributes> attributes_;
    // Reported back but never consulted.
    std::atomic<MF_QUALITY_DROP_MODE> dropMode_ = MF_DROP_MODE_NONE;

    // Guards the members from here to the decode lock.
    CSimpleLock transformLock_;
    CurrentType input_;
    CurrentType output_;
    FrameLayout layout_;
    OutputRequest outputRequest_;
    FormatKind formatKind_ = FormatKind::Detect;
    bool streaming_ = false;
    // Whether this stream's frame dropping has been reset, which happens once even when the start is retried.
    bool dropperStarted_ = false;
    ComPtr<IMFSample> pendingSample_;

    // Guards the dropper, and is held for the length of a decode.
    CSimpleLock decodeLock_;
    FrameDropper dropper_;
};

}  // namespace vexa
