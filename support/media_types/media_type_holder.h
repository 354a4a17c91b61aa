// A media type in the DirectShow layout that owns its format block and one reference on its format object, and the
// functions that copy and free a plain AM_MEDIA_TYPE.

#pragma once

#include <windows.h>

#include <strmif.h>
#include <uuids.h>

#include <span>

namespace vexa {

// The bytes of the format block. A null block is empty whatever size it declares.
inline std::span<BYTE> FormatBytes(const AM_MEDIA_TYPE& type) {
    return {type.pbFormat, type.pbFormat ? type.cbFormat : 0};
}

// Overwrites `target` without freeing it. Out of memory, the copy has no format block but is still safe to free.
HRESULT MediaTypeCopy(AM_MEDIA_TYPE& target, const AM_MEDIA_TYPE& source);

// Frees what the structure points to, and not the structure.
void MediaTypeFree(AM_MEDIA_TYPE& type);

// A copy in COM task memory, to be given to MediaTypeDelete, or null when memory runs out.
AM_MEDIA_TYPE* MediaTypeNew(const AM_MEDIA_TYPE& source);
void MediaTypeDelete(AM_MEDIA_TYPE* type);

class CMediaTypeHolder : public AM_MEDIA_TYPE {
public:
    CMediaTypeHolder() { InitEmpty(); }
    explicit CMediaTypeHolder(const GUID& majorType) : CMediaTypeHolder() { majortype = majorType; }
    // `failure` is written only when the copy fails.
    explicit CMediaTypeHolder(const AM_MEDIA_TYPE& source, HRESULT* failure = nullptr);
    CMediaTypeHolder(const CMediaTypeHolder& source) : CMediaTypeHolder(source, nullptr) {}
    CMediaTypeHolder(CMediaTypeHolder&& source) noexcept : AM_MEDIA_TYPE(source) { source.InitEmpty(); }
    CMediaTypeHolder& operator=(const CMediaTypeHolder& source);
    CMediaTypeHolder& operator=(CMediaTypeHolder&& source) noexcept;
    ~CMediaTypeHolder() { MediaTypeFree(*this); }

    // Out of memory, both leave the holder without a format block, and only Assign says so.
    HRESULT Assign(const AM_MEDIA_TYPE& source);
    CMediaTypeHolder& CopyFrom(const AM_MEDIA_TYPE& source);

    // Frees nothing, so it is only for a holder that owns nothing.
    void InitEmpty();

    void SetMajorType(const GUID& guid) { majortype = guid; }
    void SetSubtypeGuid(const GUID& guid) { subtype = guid; }
    void SetFormatTypeGuid(const GUID& guid) { formattype = guid; }
    void SetTemporallyCompressed(bool compressed) { bTemporalCompression = compressed; }

    // A size of 0 stands for samples of variable size, in both directions.
    void SetFixedSampleSize(ULONG size);
    ULONG GetFixedSampleSize() const { return bFixedSizeSamples ? lSampleSize : 0; }
    void SetVariableSampleSize() { bFixedSizeSamples = FALSE; }

    BYTE* FormatBlock() const { return pbFormat; }

    // Both return a block of `size` bytes, and only Resize keeps the content. Out of memory, nothing changes and they
    // return the old block if it is large enough, or else null. A size of 0 clears the block.
    BYTE* ResizeFormatBlock(ULONG size);
    BYTE* ReplaceFormatBlock(ULONG size);

    // `bytes` may lie within the present block.
    bool SetFormatBlock(const void* bytes, ULONG size);
    void ClearFormatBlock();

    bool HasMajorType() const { return majortype != GUID_NULL; }
    bool IsPartialType() const { return !HasMajorType() || formattype == GUID_NULL; }

    // GUID_NULL in the pattern matches anything. A VideoInfo block matches its VideoInfo2 form with square pixels.
    bool MatchesPattern(const AM_MEDIA_TYPE& pattern) const;

private:
    BYTE* ChangeFormatBlock(ULONG size, std::span<const BYTE> content);
};

static_assert(sizeof(CMediaTypeHolder) == sizeof(AM_MEDIA_TYPE));

}  // namespace vexa
