// The transform's media types: which it offers, which it accepts, and what it derives from them.

#include <algorithm>
#include <utility>

#include "platform/hresult.h"
#include "platform/media_type_conversion.h"
#include "support/locks/auto_lock_section.h"
#include "support/media_types/bitmap_header.h"
#include "support/media_types/frame_timing.h"
#include "support/trace/trace.h"
#include "transform/decoder_transform.h"

namespace vexa {
namespace {

// Keeps the rectangles and the frame time that the block already holds.
void DescribeRgbFrame(const FrameLayout& layout, VIDEOINFOHEADER& info) {
    info.bmiHeader = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(layout.width);
    info.bmiHeader.biHeight = static_cast<LONG>(layout.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(layout.bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = layout.frameBytes;
    info.dwBitRate = BitRate(layout.frameBytes, info.AvgTimePerFrame);
    info.dwBitErrorRate = 0;
}

}  // namespace

STDMETHODIMP CMFDecPRAX::GetInputAvailableType(DWORD stream, DWORD index, IMFMediaType** type) {
    TraceMessage("GetInputAvailableType (stream = %d, type index = %d)\n", static_cast<int>(stream),
                 static_cast<int>(index));
    const CAutoLockSection guard(&transformLock_);
    if (!type) return E_INVALIDARG;
    RETURN_IF_FAILED(CheckStream(stream));
    // An output type narrows the offer to one type: the current one if there is one.
    if (output_.type && index != 0) return MF_E_NO_MORE_TYPES;
    if (output_.type && input_.type) return CloneMediaType(input_.type.Get(), type);
    return CreateInputTypeForIndex(index, type);
}

HRESULT CMFDecPRAX::CreateInputTypeForIndex(DWORD index, IMFMediaType** type) {
    if (index >= InputSubtypeTable.size()) return MF_E_NO_MORE_TYPES;
    ComPtr<IMFMediaType> created;
    RETURN_IF_FAILED(MFCreateMediaType(created.Put()));
    RETURN_IF_FAILED(created->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video));
    RETURN_IF_FAILED(created->SetGUID(MF_MT_SUBTYPE, InputSubtypeTable[index]));
    *type = created.Detach();
    return S_OK;
}

STDMETHODIMP CMFDecPRAX::GetOutputAvailableType(DWORD stream, DWORD index, IMFMediaType** type) {
    TraceMessage("GetOutputAvailableType (stream = %d, type index = %d)\n", static_cast<int>(stream),
                 static_cast<int>(index));
    const CAutoLockSection guard(&transformLock_);
    if (!type) return E_INVALIDARG;
    RETURN_IF_FAILED(CheckStream(stream));
    if (!input_.type) return MF_E_TRANSFORM_TYPE_NOT_SET;
    if (index != 0) return MF_E_NO_MORE_TYPES;
    return BuildOutputType(type);
}

HRESULT CMFDecPRAX::BuildOutputType(IMFMediaType** type) const {
    *type = nullptr;
    const OutputSubtype* output = FindOutputSubtype(layout_.bitsPerPixel);
    if (!output) return MF_E_TRANSFORM_TYPE_NOT_SET;
    if (input_.copy.majortype != MFMediaType_Video) return E_UNEXPECTED;

    CMediaTypeHolder holder;
    RETURN_IF_FAILED(holder.Assign(input_.copy));
    BYTE* block = holder.ResizeFormatBlock(sizeof(VIDEOINFOHEADER));
    if (!block) return E_OUTOFMEMORY;
    DescribeRgbFrame(layout_, *reinterpret_cast<VIDEOINFOHEADER*>(block));
    holder.SetSubtypeGuid(output->subtype);
    holder.SetFormatTypeGuid(FORMAT_VideoInfo);
    holder.SetTemporallyCompressed(false);
    holder.SetFixedSampleSize(layout_.frameBytes);

    ComPtr<IMFMediaType> created;
    RETURN_IF_FAILED(MFCreateMediaType(created.Put()));
    RETURN_IF_FAILED(InitMFMediaType(holder, *created));
    *type = created.Detach();
    return S_OK;
}

STDMETHODIMP CMFDecPRAX::SetInputType(DWORD stream, IMFMediaType* type, DWORD flags) {
    TraceMessage("CMFDecPRAX::SetInputType\n");
    const CAutoLockSection guard(&transformLock_);
    RETURN_IF_FAILED(CheckTypeChange(stream, flags));
    if (type) RETURN_IF_FAILED(OnCheckInputType(*type));
    return flags == MFT_SET_TYPE_TEST_ONLY ? S_OK : OnSetInputType(type);
}

STDMETHODIMP CMFDecPRAX::SetOutputType(DWORD stream, IMFMediaType* type, DWORD flags) {
    TraceMessage("CMFDecPRAX::SetOutputType\n");
    const CAutoLockSection guard(&transformLock_);
    RETURN_IF_FAILED(CheckTypeChange(stream, flags));
    if (type) RETURN_IF_FAILED(OnCheckOutputType(*type));
    return flags == MFT_SET_TYPE_TEST_ONLY ? S_OK : OnSetOutputType(type);
}

HRESULT CMFDecPRAX::CheckTypeChange(DWORD stream, DWORD flags) const {
    RETURN_IF_FAILED(CheckStream(stream));
    if (flags != 0 && flags != MFT_SET_TYPE_TEST_ONLY) return E_INVALIDARG;
    return HasPendingSample() ? MF_E_TRANSFORM_CANNOT_CHANGE_MEDIATYPE_WHILE_PROCESSING : S_OK;
}

HRESULT CMFDecPRAX::OnCheckInputType(IMFMediaType& type) {
    TraceMessage("OnCheckInputType\n");
    GUID subtype;
    RETURN_IF_FAILED(GetVideoSubtype(type, subtype));
    if (std::ranges::count(InputSubtypeTable, subtype) == 0) return MF_E_INVALIDMEDIATYPE;
    uint32_t bitsPerPixel = 0;
    RETURN_IF_FAILED(GetMediaTypeBitCount(&type, bitsPerPixel));
    FrameLayout layout;
    return GetFrameLayout(type, bitsPerPixel, layout);
}

HRESULT CMFDecPRAX::OnCheckOutputType(IMFMediaType& type) const {
    TraceMessage("OnCheckOutputType\n");
    OutputRequest request;
    RETURN_IF_FAILED(GetOutputRequest(type, request));
    const bool fits = input_.type ? request.IsMetBy(layout_) : request.CanBeMet();
    return fits ? S_OK : MF_E_INVALIDMEDIATYPE;
}

HRESULT CMFDecPRAX::OnSetInputType(IMFMediaType* type) {
    TraceMessage("CMFDecPRAX::OnSetInputType\n");
    formatKind_ = FormatKind::Detect;
    EndStreaming();
    RETURN_IF_FAILED(input_.Store(type));
    UpdateFormatInfo();
    TraceMessage("Frame size: %d x %d\n", static_cast<int>(layout_.width), static_cast<int>(layout_.height));
    // An output type that no longer describes the frames goes, so that GetOutputCurrentType reports
    // MF_E_TRANSFORM_TYPE_NOT_SET and a client negotiates it again, as the documented contract has it. Clearing the
    // input alone leaves the output type for the next input type to be judged against.
    if (type && output_.type && !outputRequest_.IsMetBy(layout_)) ClearOutputType();
    return S_OK;
}

void CMFDecPRAX::ClearOutputType() {
    outputRequest_ = {};
    output_.Store(nullptr);
}

HRESULT CMFDecPRAX::OnSetOutputType(IMFMediaType* type) {
    TraceMessage("CMFDecPRAX::OnSetOutputType\n");
    outputRequest_ = {};
    if (type) RETURN_IF_FAILED(GetOutputRequest(*type, outputRequest_));
    return output_.Store(type);
}

HRESULT CMFDecPRAX::CurrentType::Store(IMFMediaType* newType) {
    type = ComPtr(newType);
    CMediaTypeHolder converted;
    if (type) RETURN_IF_FAILED(InitAMMediaType(*type, converted));
    copy = std::move(converted);
    return S_OK;
}

HRESULT CMFDecPRAX::UpdateFormatInfo() {
    layout_ = {};
    if (!input_.type) return S_OK;
    const BITMAPINFOHEADER* bitmap = LocateBitmapHeader(input_.copy);
    return bitmap ? GetFrameLayout(*input_.type, bitmap->biBitCount, layout_) : MF_E_INVALIDMEDIATYPE;
}

// The two disagree only after an input type was stored that could not be converted, and so left the sizes as they were.
bool CMFDecPRAX::HasMatchingTypes() const {
    return input_.type && output_.type && outputRequest_.IsMetBy(layout_);
}

STDMETHODIMP CMFDecPRAX::GetInputCurrentType(DWORD stream, IMFMediaType** type) {
    const CAutoLockSection guard(&transformLock_);
    RETURN_IF_FAILED(CheckCurrentType(input_, stream, type));
    return CloneMediaType(input_.type.Get(), type);
}

STDMETHODIMP CMFDecPRAX::GetOutputCurrentType(DWORD stream, IMFMediaType** type) {
    const CAutoLockSection guard(&transformLock_);
    RETURN_IF_FAILED(CheckCurrentType(output_, stream, type));
    return CompleteOutputType(type);
}

HRESULT CMFDecPRAX::CheckCurrentType(const CurrentType& current, DWORD stream, IMFMediaType** type) {
    if (!type) return E_POINTER;
    RETURN_IF_FAILED(CheckStream(stream));
    return current.type ? S_OK : MF_E_TRANSFORM_TYPE_NOT_SET;
}

// Players disagree about which way up RGB without a stride is, so the type reported is the one offered, with what the
// caller's type states over it. Until there is an input type that it fits, it is the caller's type as it was set.
HRESULT CMFDecPRAX::CompleteOutputType(IMFMediaType** type) const {
    if (!HasMatchingTypes()) return CloneMediaType(output_.type.Get(), type);
    ComPtr<IMFMediaType> complete;
    RETURN_IF_FAILED(BuildOutputType(complete.Put()));
    RETURN_IF_FAILED(CopyItemsOver(*output_.type, *complete));
    *type = complete.Detach();
    return S_OK;
}

}  // namespace vexa
