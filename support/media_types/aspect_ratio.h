// Arithmetic on the shapes of pictures and pixels. A ratio is a SIZE, read as width : height.

#pragma once

#include <windows.h>

namespace vexa {

// Enlarges one side until the picture has the given shape. The height keeps its sign. Nothing changes when a term of
// the ratio is not positive, or the side would not fit in 32 bits.
void FitToAspect(SIZE& size, SIZE aspect);

// Leaves the ratio alone when a term is 1 or less.
void ReduceRatio(SIZE& ratio);

// The size, never smaller, at which square pixels show a picture whose own pixels have the given shape.
SIZE ScaleToPixelAspect(SIZE size, SIZE pixelAspect);

// The shape of one pixel of a bitmap that is shown with the given shape.
SIZE PixelAspectFromPicture(SIZE size, SIZE pictureAspect);

enum class MpegVersion { Mpeg1, Mpeg2 };

struct MpegAspect {
    bool isPixelAspect = true;  // Otherwise the ratio is that of the whole picture.
    SIZE ratio{1, 1};
};

// What the aspect code of a sequence header stands for. A reserved code gives square pixels.
MpegAspect MpegAspectRatio(MpegVersion version, int code);

// The shape in which to show the picture: a size in square pixels, or the bare ratio where the code gives the
// picture's.
SIZE MpegAspectToDisplay(SIZE size, MpegVersion version, int code);

}  // namespace vexa
