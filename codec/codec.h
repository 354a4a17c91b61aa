// The codec's public face: one call decodes a frame, one call encodes a frame. docs/FORMATS.md describes the streams.
// Any number of threads may make these calls at once.

#pragma once

#include <cstdint>

namespace vexa {

// clang-format off
// What a codec function reports. The entry points return a failure as its plain integer.
enum class [[nodiscard]] Result {
    Ok = 0,
    NoMemory = -1,
    OutputOverflow = -5,
    InputEndedInHeader = -7,
    UnsupportedStream = -9,
    FrameChanged = -11,
    InvalidArgument = -13,
    QualityOutOfRange = -21,
    DepthMismatch = -27,
    NotCompressing = -30,
    ImageInProgress = -31,
    InvalidTableKind = -32,
    BytesMissing = -34,
    SegmentNotIndexed = -35,
    InvalidQuantScale = -36,
    InvalidCode = -37,
    UnknownFormat = -38,
    InvalidScan = -39,
    InvalidColorMode = -40,
    UnknownPixelFormat = -41,
    InvalidSize = -44,
    InvalidBandLimit = -45,
    BandBudgetTooSmall = -46,
    InvalidSampling = -48,
    InvalidQuantTable = -49,
    InvalidDCTable = -50,
    InvalidACTable = -51,
    InputEndedInSegment = -52,
    NoCallback = -53,
    TooManyDCTables = -54,
    TooManyACTables = -55,
    InvalidCropWindow = -56,
    EmptyMcuRow = -58,
    InvalidOperation = -59,
    EntropyDataEnded = -62,
    RestartLost = -806,
    NoSegmentData = -814,
    JpegLsStream = -1588,
};
// clang-format on

inline constexpr int kFrameSuccess = 1;

// What DecompressFrame and CompressFrame return for a result: kFrameSuccess, or the negative code. It does not apply
// to BuildPRAXSideHeader, whose success is zero.
constexpr int ResultCode(Result result) {
    return result == Result::Ok ? kFrameSuccess : static_cast<int>(result);
}

// Format codes that only DecompressFrame takes. It reads kFormatPRAX, kFormatPRAXAlternate and kFormatPRAXPayload as
// PRAX with the header in the stream, and every other code as JPEG.
inline constexpr int kFormatDetect = 0;
inline constexpr int kFormatMotionJpeg = -10;  // A frame without a DHT uses the tables of T.81 Annex K.
inline constexpr int kFormatPRAXSide = -5;
inline constexpr int kFormatPRAXSideAlternate = -20;

// PRAX whose sampling follows from the quality.
inline constexpr int kFormatPRAX = 5;
inline constexpr int kFormatPRAXAlternate = 20;
inline constexpr int kFormatPRAXSeparateFields = 138;  // Two fields are two images rather than one.
inline constexpr int kFormatPRAXPayload = 165;         // The encoder writes the entropy-coded data alone.

// PRAX of a fixed sampling.
inline constexpr int kFormatPRAX444 = 11;
inline constexpr int kFormatPRAX420 = 22;
inline constexpr int kFormatPRAX422 = 24;
inline constexpr int kFormatPRAXFourChannel444 = 394;
inline constexpr int kFormatPRAXFourChannel420 = 395;
inline constexpr int kFormatPRAXFourChannel422 = 396;

// JPEG interchange streams.
inline constexpr int kFormatJpeg444 = 10;
inline constexpr int kFormatJpeg420 = 21;
inline constexpr int kFormatJpeg422 = 23;
inline constexpr int kFormatExif422 = 98;
inline constexpr int kFormatExif420 = 101;
inline constexpr int kFormatJpegGeneric444 = 171;
inline constexpr int kFormatJpegGeneric420 = 172;
inline constexpr int kFormatJpegGeneric422 = 173;
inline constexpr int kFormatJpegRGB = 182;
inline constexpr int kFormatJpegFourChannel444 = 391;
inline constexpr int kFormatJpegFourChannel420 = 392;
inline constexpr int kFormatJpegFourChannel422 = 393;

// The flags of CompressFrame.
inline constexpr uint32_t kCompressNoApp0 = 0x2000;
inline constexpr uint32_t kCompressTwoFields = 0x10000;
inline constexpr uint32_t kCompressMotion = 0x20000;  // JPEG gets an AVI1 segment, PRAX a prefix and no header.
inline constexpr uint32_t kCompressNoDHT = 0x40000;
inline constexpr uint32_t kCompressFieldBit = 0x80000;
inline constexpr uint32_t kCompressStatistics = 0x800000;

inline constexpr int kQualityLossless = 0;

// Describes a PRAX stream whose frames carry only a short prefix. It travels behind the media type's bitmap header.
struct PRAXSideHeader {
    uint32_t size;
    int32_t width;
    int32_t frameRows;
    uint16_t reserved;
    uint16_t quality;
    uint8_t sampling;
    uint8_t version;
    uint8_t format;
    uint8_t extra;
};
static_assert(sizeof(PRAXSideHeader) == 20);

inline constexpr uint8_t kPRAXSideHeaderVersion = 32;

// The layout of Windows' BITMAPINFOHEADER.
struct BitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// Decodes one frame into abs(height) rows, each padded to a multiple of four bytes; a negative height stores them
// bottom-up. Rows that the frame does not reach keep their contents. The input is only read, never written, so it may
// lie in read-only memory and other readers may see it while the call runs; the pointer is not const only because
// programs are built against this declaration. Returns kFrameSuccess or a negative Result.
int DecompressFrame(uint8_t* input, uint32_t inputSize, uint8_t* output, int format, int width, int height,
                    int bitsPerPixel, const PRAXSideHeader* sideHeader);

// Encodes the bitmap that `header` describes. `size` holds the capacity of `out` and, after a success, the bytes
// written. A larger `quality` quantises more coarsely. `rows2`, if given, replaces the top `rows2Count` rows. Returns
// kFrameSuccess or a negative Result.
int CompressFrame(const uint8_t* rows, const BitmapInfoHeader* header, uint8_t* out, uint32_t* size, int quality,
                  uint32_t flags, int format, const uint8_t* rows2, int rows2Count);

// Describes the frames that CompressFrame writes with kCompressMotion for the same arguments. `extra` is a byte of the
// caller's own. Returns 0, not kFrameSuccess, or a negative Result.
int BuildPRAXSideHeader(PRAXSideHeader* out, int width, int height, int depth, int quality, int format, int extra);

}  // namespace vexa
