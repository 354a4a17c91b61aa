// The transform's quality face, through which a pipeline that runs late asks for frames to be dropped.

#include <windows.h>

#include <propidl.h>

#include "platform/hresult.h"
#include "support/locks/auto_lock_section.h"
#include "transform/decoder_transform.h"

namespace vexa {
namespace {

// The duration of one frame, or 0 when the type does not tell.
int64_t FrameDuration(IMFMediaType& type) {
    // A missing or unusable frame rate ends as 0, which the dropper takes for unknown. A rate of
    // 25/1 gives 400,000 units of 100 ns.
    UINT32 numerator = 0;
    UINT32 denominator = 0;
    UINT64 duration = 0;
    if (FAILED(MFGetAttributeRatio(&type, MF_MT_FRAME_RATE, &numerator, &denominator))) return 0;
    if (FAILED(MFFrameRateToAverageTimePerFrame(numerator, denominator, &duration))) return 0;
    return static_cast<int64_t>(duration);
}

// Writes `lag` only for a VT_I8 value. The variant is cleared whatever its type, since another
// type may own memory.
HRESULT GetLag(IMFMediaEvent& event, LONGLONG& lag) {
    PROPVARIANT value{};
    if (FAILED(event.GetValue(&value))) return E_INVALIDARG;
    const bool isLag = value.vt == VT_I8;
    if (isLag) lag = value.hVal.QuadPart;
    PropVariantClear(&value);
    return isLag ? S_OK : E_INVALIDARG;
}

}  // namespace

// Stores the mode for GetDropMode to report. ShouldDropFrame does not consult it: the dropper
// alone decides there.
STDMETHODIMP CMFDecPRAX::SetDropMode(MF_QUALITY_DROP_MODE mode) {
    if (static_cast<int>(mode) > MF_DROP_MODE_5) return MF_E_NO_MORE_DROP_MODES;
    dropMode_ = mode;
    return S_OK;
}

STDMETHODIMP CMFDecPRAX::GetDropMode(MF_QUALITY_DROP_MODE* mode) {
    if (!mode) return E_POINTER;
    *mode = dropMode_;
    return S_OK;
}

STDMETHODIMP CMFDecPRAX::DropTime(LONGLONG amount) {
    // The lock is the one DecodeSample holds while it decodes and records the time taken, so a
    // call made meanwhile waits for that frame.
    const CAutoLockSection guard(&decodeLock_);
    dropper_.SetTimeToDrop(amount);
    return S_OK;
}

STDMETHODIMP CMFDecPRAX::NotifyQualityEvent(IMFMediaEvent* event, DWORD* flags) {
    if (!event) return E_INVALIDARG;
    if (!flags) return E_POINTER;
    MediaEventType type = MEUnknown;
    RETURN_IF_FAILED(event->GetType(&type));
    if (type != MEQualityNotify) return E_INVALIDARG;

    GUID extendedType;
    RETURN_IF_FAILED(event->GetExtendedType(&extendedType));
    if (extendedType == MF_QUALITY_NOTIFY_SAMPLE_LAG) {
        LONGLONG lag = 0;
        RETURN_IF_FAILED(GetLag(*event, lag));
        // The lag becomes the time to drop. Quality notices of another extended type change
        // nothing and still succeed.
        DropTime(lag);
    }
    *flags = 0;
    return S_OK;
}

void CMFDecPRAX::ResetFrameDropping() {
    ComPtr<IMFMediaType> output;
    // The completed type is used because the client's own output type may lack a frame rate that
    // the input type supplies. Without an output type the duration is 0. This is settled before
    // the lock is taken, and the new dropper then forgets the time to drop, the run counts and the
    // average decode time.
    const int64_t defaultDuration =
        output_.type && SUCCEEDED(CompleteOutputType(output.Put())) ? FrameDuration(*output) : 0;
    const CAutoLockSection guard(&decodeLock_);
    dropper_ = FrameDropper(defaultDuration);
}

bool CMFDecPRAX::ShouldDropFrame(IMFSample& sample) {
    LONGLONG duration = 0;
    // A sample without a duration passes 0, for which the dropper's default stands in. One without
    // the clean point attribute counts as part of the current run.
    if (FAILED(sample.GetSampleDuration(&duration))) duration = 0;
    const bool cleanPoint = MFGetAttributeUINT32(&sample, MFSampleExtension_CleanPoint, FALSE) != FALSE;
    const CAutoLockSection guard(&decodeLock_);
    return dropper_.ShouldDrop(duration, cleanPoint);
}

}  // namespace vexa
