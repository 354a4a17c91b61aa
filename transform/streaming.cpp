// The way of one frame through the transform: ProcessInput keeps a sample and ProcessOutput decodes it.

#include <windows.h>

#include <mmsystem.h>

#include <new>
#include <span>
#include <utility>

#include "codec/codec.h"
#include "platform/buffer_lock.h"
#include "platform/hresult.h"
#include "support/locks/auto_lock_section.h"
#include "support/trace/trace.h"
#include "transform/decoder_transform.h"

namespace vexa {
namespace {

HRESULT MapDecodeResult(int codecResult) {
    if (codecResult == kFrameSuccess || codecResult == 0) return S_OK;
    return codecResult == ResultCode(Result::NoMemory) ? kDecoderOutOfMemory : kDecoderFailed;
}

// Hardware faults are deliberately not caught: the codec's workers might still be writing to the frame.
HRESULT RunCodec(std::span<uint8_t> input, uint8_t* output, FormatKind kind, const FrameLayout& layout,
                 const PRAXSideHeader* sideHeader) noexcept {
    try {
        const int bottomUpHeight = -static_cast<int>(layout.height);
        return MapDecodeResult(DecompressFrame(input.data(), static_cast<uint32_t>(input.size()), output,
                                               static_cast<int>(kind), static_cast<int>(layout.width), bottomUpHeight,
                                               static_cast<int>(layout.bitsPerPixel), sideHeader));
    } catch (const std::bad_alloc&) {
        return kDecoderOutOfMemory;
    } catch (...) {
        return kDecoderFailed;
    }
}

// A pipeline may hand the same output sample back for every frame, so a flag that the input lacks is taken off. A
// sample offers no way to take a time off, and the times that the input lacks are left as they are.
HRESULT CopyFlagsAndTimes(IMFSample& input, IMFSample& output) {
    for (const GUID& flag : {MFSampleExtension_Discontinuity, MFSampleExtension_CleanPoint}) {
        UINT32 value = 0;
        RETURN_IF_FAILED(SUCCEEDED(input.GetUINT32(flag, &value)) ? output.SetUINT32(flag, value)
                                                                  : output.DeleteItem(flag));
    }
    LONGLONG time = 0;
    if (SUCCEEDED(input.GetSampleDuration(&time))) RETURN_IF_FAILED(output.SetSampleDuration(time));
    if (SUCCEEDED(input.GetSampleTime(&time))) RETURN_IF_FAILED(output.SetSampleTime(time));
    return S_OK;
}

}  // namespace

STDMETHODIMP CMFDecPRAX::GetInputStatus(DWORD stream, DWORD* flags) {
    TraceMessage("GetInputStatus\n");
    const CAutoLockSection guard(&transformLock_);
    if (!flags) return E_POINTER;
    RETURN_IF_FAILED(CheckStream(stream));
    // Without both types no input would be taken, and a client told to send some would go round for ever.
    if (!HasMatchingTypes()) return MF_E_TRANSFORM_TYPE_NOT_SET;
    *flags = HasPendingSample() ? 0 : MFT_INPUT_STATUS_ACCEPT_DATA;
    return S_OK;
}

STDMETHODIMP CMFDecPRAX::GetOutputStatus(DWORD* flags) {
    TraceMessage("GetOutputStatus\n");
    const CAutoLockSection guard(&transformLock_);
    if (!flags) return E_POINTER;
    *flags = HasPendingSample() ? MFT_OUTPUT_STATUS_SAMPLE_READY : 0;
    return S_OK;
}

STDMETHODIMP CMFDecPRAX::ProcessMessage(MFT_MESSAGE_TYPE message, ULONG_PTR /*parameter*/) {
    const CAutoLockSection guard(&transformLock_);
    switch (message) {
        case MFT_MESSAGE_SET_D3D_MANAGER: return E_NOTIMPL;
        case MFT_MESSAGE_COMMAND_FLUSH: ReleasePendingSample(); break;
        case MFT_MESSAGE_NOTIFY_BEGIN_STREAMING:
        case MFT_MESSAGE_NOTIFY_START_OF_STREAM: BeginStreaming(); break;
        case MFT_MESSAGE_NOTIFY_END_STREAMING:
        case MFT_MESSAGE_NOTIFY_END_OF_STREAM: EndStreaming(); break;
        // That includes a drain: the next ProcessOutput delivers the one sample there can be.
        default: break;
    }
    return S_OK;
}

// A failure stops no frame. The codec then detects the stream's form by itself, and the next input tries again; that
// leaves the frame dropping as the first try with an output type set it, or nothing would ever be dropped.
HRESULT CMFDecPRAX::BeginStreaming() {
    if (streaming_) return S_OK;
    if (!dropperStarted_) {
        ResetFrameDropping();
        dropperStarted_ = static_cast<bool>(output_.type);
    }
    const FormatKind kind = GetFormatKind(input_.copy);
    if (kind == FormatKind::Detect || !output_.type) return E_UNEXPECTED;
    formatKind_ = kind;
    streaming_ = true;
    return S_OK;
}

STDMETHODIMP CMFDecPRAX::ProcessInput(DWORD stream, IMFSample* sample, DWORD flags) {
    const CAutoLockSection guard(&transformLock_);
    if (!sample) return E_POINTER;
    RETURN_IF_FAILED(CheckStream(stream));
    if (flags != 0) return E_INVALIDARG;
    if (!HasMatchingTypes()) return MF_E_TRANSFORM_TYPE_NOT_SET;
    if (HasPendingSample()) return MF_E_NOTACCEPTING;
    DWORD bufferCount = 0;
    RETURN_IF_FAILED(sample->GetBufferCount(&bufferCount));
    if (bufferCount == 0) return E_FAIL;

    BeginStreaming();
    if (!ShouldDropFrame(*sample)) pendingSample_ = ComPtr(sample);
    return S_OK;
}

STDMETHODIMP CMFDecPRAX::ProcessOutput(DWORD flags, DWORD count, MFT_OUTPUT_DATA_BUFFER* outputs, DWORD* status) {
    const CAutoLockSection guard(&transformLock_);
    if (flags != 0) return E_INVALIDARG;
    if (!outputs || !status) return E_POINTER;
    if (count != 1 || !outputs->pSample) return E_INVALIDARG;
    if (!HasMatchingTypes()) return MF_E_TRANSFORM_TYPE_NOT_SET;
    if (!HasPendingSample()) return MF_E_TRANSFORM_NEED_MORE_INPUT;

    // The sample is used up whatever becomes of it, so that one bad frame cannot block the stream.
    const ComPtr<IMFSample> input = std::move(pendingSample_);
    RETURN_IF_FAILED(DecodeSample(*input, *outputs->pSample));
    outputs->dwStatus = 0;
    *status = 0;
    return CopyFlagsAndTimes(*input, *outputs->pSample);
}

HRESULT CMFDecPRAX::DecodeSample(IMFSample& input, IMFSample& output) {
    ComPtr<IMFMediaBuffer> inputBuffer;
    ComPtr<IMFMediaBuffer> outputBuffer;
    RETURN_IF_FAILED(input.ConvertToContiguousBuffer(inputBuffer.Put()));
    RETURN_IF_FAILED(output.ConvertToContiguousBuffer(outputBuffer.Put()));

    const CAutoLockSection guard(&decodeLock_);
    const DWORD start = timeGetTime();
    RETURN_IF_FAILED(DecodeFrame(*inputBuffer, *outputBuffer));
    dropper_.RecordDecodeTime(timeGetTime() - start);
    return S_OK;
}

HRESULT CMFDecPRAX::DecodeFrame(IMFMediaBuffer& input, IMFMediaBuffer& output) const {
    const BufferLock frame(input);
    RETURN_IF_FAILED(frame.Result());
    const BufferLock rows(output);
    RETURN_IF_FAILED(rows.Result());
    if (rows.Storage().size() < layout_.frameBytes) return MF_E_BUFFERTOOSMALL;

    RETURN_IF_FAILED(
        RunCodec(frame.Content(), rows.Storage().data(), formatKind_, layout_, GetSideHeader(input_.copy)));
    return output.SetCurrentLength(layout_.frameBytes);
}

}  // namespace vexa
