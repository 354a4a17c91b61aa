// The transform as a COM object: creation, identity, settings and the description of its two streams.

#include "transform/decoder_transform.h"

#include <memory>
#include <new>

#include "platform/hresult.h"
#include "support/locks/auto_lock_section.h"
#include "support/trace/trace.h"
#include "transform/settings.h"

namespace vexa {

HRESULT CMFDecPRAX::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (outer) return CLASS_E_NOAGGREGATION;
    const auto transform = ComPtr<IMFTransform>::Adopt(new (std::nothrow) CMFDecPRAX);
    return transform ? transform->QueryInterface(iid, out) : E_OUTOFMEMORY;
}

CMFDecPRAX::CMFDecPRAX() {
    LoadSettings();
}

HRESULT CMFDecPRAX::LoadSettings() {
    UniqueKey key;
    RETURN_IF_FAILED(HResultFromWin32(OpenSettingsKey(key)));
    DWORD valueType = REG_NONE;
    DWORD size = 0;
    RETURN_IF_FAILED(HResultFromWin32(QuerySettingsBlob(key.Get(), valueType, nullptr, size)));
    if (valueType != REG_BINARY) return S_FALSE;

    const std::unique_ptr<BYTE[]> blob(new (std::nothrow) BYTE[size]);
    if (!blob) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(HResultFromWin32(QuerySettingsBlob(key.Get(), valueType, blob.get(), size)));
    if (!attributes_) return S_FALSE;

    const HRESULT result = MFInitAttributesFromBlob(attributes_.Get(), blob.get(), size);
    if (FAILED(result)) ClearAttributes();
    return result;
}

void CMFDecPRAX::ClearAttributes() {
    if (attributes_) attributes_->DeleteAllItems();
}

STDMETHODIMP CMFDecPRAX::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == __uuidof(IMFTransform)) {
        *out = static_cast<IMFTransform*>(this);
    } else if (iid == IID_IDispatch || iid == __uuidof(IZQVDecPRAX)) {
        *out = static_cast<IZQVDecPRAX*>(this);
    } else if (iid == __uuidof(IMFQualityAdvise) || iid == __uuidof(IMFQualityAdvise2)) {
        *out = static_cast<IMFQualityAdvise2*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CMFDecPRAX::AddRef() {
    return references_.Increment();
}

STDMETHODIMP_(ULONG) CMFDecPRAX::Release() {
    const ULONG remaining = references_.Decrement();
    if (remaining == 0) delete this;
    return remaining;
}

STDMETHODIMP CMFDecPRAX::GetStreamLimits(DWORD* inputMinimum, DWORD* inputMaximum, DWORD* outputMinimum,
                                         DWORD* outputMaximum) {
    if (!inputMinimum || !inputMaximum || !outputMinimum || !outputMaximum) return E_POINTER;
    *inputMinimum = *inputMaximum = *outputMinimum = *outputMaximum = 1;
    return S_OK;
}

STDMETHODIMP CMFDecPRAX::GetStreamCount(DWORD* inputs, DWORD* outputs) {
    if (!inputs || !outputs) return E_POINTER;
    *inputs = *outputs = 1;
    return S_OK;
}

STDMETHODIMP CMFDecPRAX::GetInputStreamInfo(DWORD stream, MFT_INPUT_STREAM_INFO* info) {
    TraceMessage("GetInputStreamInfo\n");
    const CAutoLockSection guard(&transformLock_);
    if (!info) return E_POINTER;
    RETURN_IF_FAILED(CheckStream(stream));
    *info = {};
    info->dwFlags = MFT_INPUT_STREAM_WHOLE_SAMPLES | MFT_INPUT_STREAM_SINGLE_SAMPLE_PER_BUFFER;
    info->cbSize = layout_.frameBytes;
    return S_OK;
}

STDMETHODIMP CMFDecPRAX::GetOutputStreamInfo(DWORD stream, MFT_OUTPUT_STREAM_INFO* info) {
    const CAutoLockSection guard(&transformLock_);
    if (!info) return E_POINTER;
    RETURN_IF_FAILED(CheckStream(stream));
    *info = {};
    info->dwFlags = MFT_OUTPUT_STREAM_WHOLE_SAMPLES | MFT_OUTPUT_STREAM_SINGLE_SAMPLE_PER_BUFFER |
                    MFT_OUTPUT_STREAM_FIXED_SAMPLE_SIZE;
    info->cbSize = output_.type ? layout_.frameBytes : 0;
    return S_OK;
}

STDMETHODIMP CMFDecPRAX::GetAttributes(IMFAttributes** attributes) {
    if (!attributes) return E_POINTER;
    attributes_.CopyTo(attributes);
    return attributes_ ? S_OK : E_NOTIMPL;
}

}  // namespace vexa
