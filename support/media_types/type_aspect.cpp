/*
 * Converts between the picture's aspect ratio, as stored in a format block, and the shape of its
 * pixels. A block that cannot store a ratio is first converted to one that can.
 */
#include "support/media_types/type_aspect.h"

#include "platform/hresult.h"
#include "support/media_types/aspect_ratio.h"
#include "support/media_types/format_conversion.h"
#include "support/media_types/picture_geometry.h"
#include "support/media_types/video_block.h"

namespace vexa {

HRESULT GetPixelAspectRatio(const AM_MEDIA_TYPE& type, SIZE& pixelAspect) {
    SIZE size;
    SIZE pictureAspect;
    RETURN_IF_FAILED(GetPictureSizeAndAspect(type, size, pictureAspect));
    pixelAspect = PixelAspectFromPicture(size, pictureAspect);
    return S_OK;
}

HRESULT SetPictureAspectRatio(CMediaTypeHolder& type, SIZE aspect) {
    const BITMAPINFOHEADER* header = LocateBitmapHeader(type);
    if (StartsWithVideoInfo2(type)) {
        if (!header) return type.pbFormat ? VFW_E_INVALID_MEDIA_TYPE : E_POINTER;
    } else {
        if (!header) return VFW_E_INVALIDMEDIATYPE;
        // Cross-multiplied to avoid division: 4:3 on 640x480 compares 4 * 480 with 3 * 640, both
        // 1920, and needs no conversion.
        if (aspect.cx * AbsoluteHeight(*header) == int64_t{aspect.cy} * header->biWidth) return S_OK;
        // `header` points into the block as it was before this call, so it is not used afterwards.
        RETURN_IF_FAILED(MakeVideoInfo2InPlace(type));
    }
    StorePictureAspect(BlockAs<VIDEOINFOHEADER2>(type), aspect.cx, aspect.cy);
    return S_OK;
}

}  // namespace vexa
