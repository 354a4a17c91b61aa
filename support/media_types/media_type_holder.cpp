/*
 * Copies, frees, edits and compares media types whose format block is COM task memory. Resizing
 * and replacing go through ChangeFormatBlock, which allocates the new block before the old one is
 * freed, so content may come from the old block and a failed allocation loses nothing. Assignment
 * builds a full copy first and swaps it in, and the temporary then frees the former contents.
 */
#include "support/media_types/media_type_holder.h"

#include <objbase.h>

#include <algorithm>
#include <cstring>

#include "support/media_types/bitmap_header.h"
#include "support/media_types/convert_to_video_info.h"
#include "support/media_types/equivalence.h"

namespace vexa {
namespace {

void FreeFormatBlock(AM_MEDIA_TYPE& type) {
    if (type.cbFormat != 0) CoTaskMemFree(type.pbFormat);
    // With both fields cleared, a second call does nothing.
    type.cbFormat = 0;
    type.pbFormat = nullptr;
}

// Gives the type a new block that starts with `content`, which may lie within the old one.
bool AllocateFormatBlock(AM_MEDIA_TYPE& type, ULONG size, std::span<const BYTE> content) {
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(size));
    if (!block) return false;
    // The copy has to precede the free, which may take `content` with it. Bytes past the copied
    // content are not initialized.
    std::copy_n(content.begin(), std::min<size_t>(size, content.size()), block);
    FreeFormatBlock(type);
    type.cbFormat = size;
    type.pbFormat = block;
    return true;
}

bool IsVideoInfoFormOf(const AM_MEDIA_TYPE& plain, const AM_MEDIA_TYPE& extended) {
    if (plain.formattype != FORMAT_VideoInfo || !IsSquarePixelVideoInfo2(extended)) return false;
    CMediaTypeHolder converted;
    return ConvertToVideoInfo(extended, converted) && FormatBlocksEqual(FormatBytes(plain), FormatBytes(converted));
}

}  // namespace

HRESULT MediaTypeCopy(AM_MEDIA_TYPE& target, const AM_MEDIA_TYPE& source) {
    const std::span<const BYTE> block = FormatBytes(source);
    target = source;
    // The assignment above also copied the source's block pointer. It must go before the
    // allocation, which would otherwise free the source's block.
    target.cbFormat = 0;
    target.pbFormat = nullptr;
    if (target.pUnk) target.pUnk->AddRef();
    if (block.empty()) return S_OK;
    return AllocateFormatBlock(target, static_cast<ULONG>(block.size()), block) ? S_OK : E_OUTOFMEMORY;
}

void MediaTypeFree(AM_MEDIA_TYPE& type) {
    FreeFormatBlock(type);
    if (type.pUnk) type.pUnk->Release();
    type.pUnk = nullptr;
}

AM_MEDIA_TYPE* MediaTypeNew(const AM_MEDIA_TYPE& source) {
    auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!type || SUCCEEDED(MediaTypeCopy(*type, source))) return type;
    // The failed copy may still hold a reference on the format object, which this releases along
    // with the structure.
    MediaTypeDelete(type);
    return nullptr;
}

void MediaTypeDelete(AM_MEDIA_TYPE* type) {
    if (!type) return;
    MediaTypeFree(*type);
    CoTaskMemFree(type);
}

CMediaTypeHolder::CMediaTypeHolder(const AM_MEDIA_TYPE& source, HRESULT* failure) {
    // The base is not initialized yet, which is fine because MediaTypeCopy overwrites its target
    // without freeing anything.
    const HRESULT result = MediaTypeCopy(*this, source);
    if (FAILED(result) && failure) *failure = result;
}

CMediaTypeHolder& CMediaTypeHolder::operator=(const CMediaTypeHolder& source) {
    if (this != &source) CopyFrom(source);
    return *this;
}

CMediaTypeHolder& CMediaTypeHolder::operator=(CMediaTypeHolder&& source) noexcept {
    // The source receives this holder's old contents, and its destructor frees them.
    std::swap<AM_MEDIA_TYPE>(*this, source);
    return *this;
}

HRESULT CMediaTypeHolder::Assign(const AM_MEDIA_TYPE& source) {
    if (this == &source) return S_OK;
    // The copy comes first, because the source may borrow this holder's block or format object.
    HRESULT result = S_OK;
    *this = CMediaTypeHolder(source, &result);
    return result;
}

CMediaTypeHolder& CMediaTypeHolder::CopyFrom(const AM_MEDIA_TYPE& source) {
    Assign(source);
    return *this;
}

void CMediaTypeHolder::InitEmpty() {
    static_cast<AM_MEDIA_TYPE&>(*this) = {};
    SetFixedSampleSize(1);
}

void CMediaTypeHolder::SetFixedSampleSize(ULONG size) {
    bFixedSizeSamples = size != 0;
    // A size of 0 leaves the old number in place, and GetFixedSampleSize goes by the flag.
    if (size != 0) lSampleSize = size;
}

BYTE* CMediaTypeHolder::ResizeFormatBlock(ULONG size) {
    return ChangeFormatBlock(size, FormatBytes(*this));
}

BYTE* CMediaTypeHolder::ReplaceFormatBlock(ULONG size) {
    return ChangeFormatBlock(size, {});
}

bool CMediaTypeHolder::SetFormatBlock(const void* bytes, ULONG size) {
    const BYTE* oldBlock = pbFormat;
    BYTE* block = ChangeFormatBlock(size, {static_cast<const BYTE*>(bytes), size});
    // A size of 0 clears the block and also gives null, but counts as success.
    if (!block) return size == 0;
    // The same pointer means that nothing has been copied yet: the size was equal, or a shrink
    // found no memory. The ranges may overlap, hence memmove. A new block cannot have the old
    // address, because both exist at once during the change, and it must not be filled here, since
    // `bytes` may have been freed with the old one.
    if (block == oldBlock) std::memmove(block, bytes, size);
    return true;
}

void CMediaTypeHolder::ClearFormatBlock() {
    FreeFormatBlock(*this);
}

bool CMediaTypeHolder::MatchesPattern(const AM_MEDIA_TYPE& pattern) const {
    if (pattern.majortype != GUID_NULL && pattern.majortype != majortype) return false;
    if (pattern.subtype != GUID_NULL && pattern.subtype != subtype) return false;
    // Settled before the blocks are looked at, so a malformed block does not matter to such a
    // pattern.
    if (pattern.formattype == GUID_NULL) return true;
    if (HasMalformedVideoBlock(*this) || HasMalformedVideoBlock(pattern)) return false;
    if (pattern.formattype == formattype) return FormatBlocksEqual(FormatBytes(*this), FormatBytes(pattern));
    // Either side may be the one with the VideoInfo block, so both orders are tried.
    return IsVideoInfoFormOf(*this, pattern) || IsVideoInfoFormOf(pattern, *this);
}

// `content` is copied only into a newly allocated block.
BYTE* CMediaTypeHolder::ChangeFormatBlock(ULONG size, std::span<const BYTE> content) {
    if (size == 0) {
        ClearFormatBlock();
        return nullptr;
    }
    const size_t oldSize = FormatBytes(*this).size();
    if (size == oldSize || AllocateFormatBlock(*this, size, content)) return pbFormat;
    // Reached when memory runs out: with 88 bytes held, a request for 40 gets the old block and
    // one for 112 gets null. The declared size stays 88 in both cases.
    return size < oldSize ? pbFormat : nullptr;
}

}  // namespace vexa
