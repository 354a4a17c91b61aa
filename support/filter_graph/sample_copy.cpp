#include "support/filter_graph/sample_copy.h"

#include <cstring>

#include "platform/hresult.h"
#include "support/media_types/media_type_holder.h"

namespace vexa {
namespace {

template <auto Get, auto Set>
void CopyTimes(IMediaSample& source, IMediaSample& target) {
    LONGLONG start = 0;
    LONGLONG stop = 0;
    if ((source.*Get)(&start, &stop) == S_OK) (target.*Set)(&start, &stop);
}

template <auto Is, auto Set>
HRESULT CopyMark(IMediaSample& source, IMediaSample& target) {
    const HRESULT answer = (source.*Is)();
    if (answer != S_OK && answer != S_FALSE) return E_UNEXPECTED;
    (target.*Set)(answer == S_OK);
    return S_OK;
}

void CopyType(IMediaSample& source, IMediaSample& target) {
    AM_MEDIA_TYPE* type = nullptr;
    source.GetMediaType(&type);
    target.SetMediaType(type);
    MediaTypeDelete(type);
}

HRESULT CopyData(IMediaSample& source, IMediaSample& target) {
    const LONG length = source.GetActualDataLength();
    BYTE* from = nullptr;
    BYTE* to = nullptr;
    if (FAILED(source.GetPointer(&from)) || FAILED(target.GetPointer(&to))) return E_UNEXPECTED;
    if (length < 0 || length > target.GetSize()) return E_UNEXPECTED;
    std::memmove(to, from, length);
    target.SetActualDataLength(length);
    return S_OK;
}

}  // namespace

HRESULT CopySampleProperties(IMediaSample& source, IMediaSample& target, uint32_t flags) {
    using Sample = IMediaSample;
    if (flags & kCopyTime) CopyTimes<&Sample::GetTime, &Sample::SetTime>(source, target);
    if (flags & kCopyMediaTime) CopyTimes<&Sample::GetMediaTime, &Sample::SetMediaTime>(source, target);
    if (flags & kCopyMediaType) CopyType(source, target);
    if (flags & kCopyPreroll) RETURN_IF_FAILED((CopyMark<&Sample::IsPreroll, &Sample::SetPreroll>(source, target)));
    if (flags & kCopyDiscontinuity) {
        RETURN_IF_FAILED((CopyMark<&Sample::IsDiscontinuity, &Sample::SetDiscontinuity>(source, target)));
    }
    if (flags & kCopySyncPoint) {
        RETURN_IF_FAILED((CopyMark<&Sample::IsSyncPoint, &Sample::SetSyncPoint>(source, target)));
    }
    return flags & kCopyData ? CopyData(source, target) : S_OK;
}

}  // namespace vexa
