/*
 * Turns rows of input pixels into blocks of samples for whole MCUs, and picks the routine that
 * does so for a given context. FetchOneComponent fills one block per MCU, while ColorMcu walks the
 * chrominance positions of an MCU and gathers the pixels under each. The templates after them bind
 * these loops to a converter and a subsampling. SelectBlockFetcher starts from the colour type,
 * and for YCC lets SelectYCCFetchers weigh the stream flags, the pixel format and the SimdLevel. A
 * combination that has no fetcher comes out as null.
 */
#include "codec/encode/kernels/block_fetchers.h"

#include "codec/encode/kernels/pixel_converters.h"

namespace vexa {
namespace {

using enum OutputFormat;

// Needs kBlockSide row pointers and gives each MCU one block, so that MCU 3 covers pixels 24 to 31
// of those rows.
template <int (*readSample)(const uint8_t*, ptrdiff_t)>
void FetchOneComponent(const uint8_t* const* rows, int mcuCount, Block* blocks) {
    for (ptrdiff_t mcu = 0; mcu < mcuCount; ++mcu) {
        for (int y = 0; y < kBlockSide; ++y) {
            for (int x = 0; x < kBlockSide; ++x) {
                blocks[mcu][y * kBlockSide + x] = static_cast<int16_t>(readSample(rows[y], mcu * kBlockSide + x));
            }
        }
    }
}

// An MCU with h x v blocks of luminance, one block for each chrominance and, if the converter has a fourth component,
// h x v blocks of that.
template <typename Converter, int h, int v>
struct ColorMcu {
    static constexpr bool kHasFourth = requires { Converter::FourthSample; };
    static constexpr int kCellPixels = h * v;
    static constexpr int kCbBlock = kCellPixels;
    static constexpr int kCrBlock = kCellPixels + 1;
    // Comes after the luminance blocks, Cb and Cr. With 2 x 2 sampling the fourth component starts
    // at block 6, and an MCU has 10 blocks with it and 6 without.
    static constexpr int kFourthBlock = kCellPixels + 2;
    static constexpr int kBlockCount = kFourthBlock + (kHasFourth ? kCellPixels : 0);

    // Here x and y count from the top left pixel of the MCU, not of the image. With h = 2, the
    // pixel at x = 9, y = 3 goes to block 1, position 25, and the one at x = 9, y = 11 to block 3,
    // same position.
    static void StoreFullResolution(Block* blocks, int x, int y, int sample) {
        Block& block = blocks[y / kBlockSide * h + x / kBlockSide];
        block[y % kBlockSide * kBlockSide + x % kBlockSide] = static_cast<int16_t>(sample);
    }

    // Fetches the pixels under one chrominance sample.
    static void FetchCell(const uint8_t* const* rows, ptrdiff_t left, int column, int row, Block* blocks) {
        int cb = 0;
        int cr = 0;
        // With 2 x 2 sampling, column 5 of row 2 covers x = 10 and 11 in rows 4 and 5.
        for (int y = row * v; y < (row + 1) * v; ++y) {
            for (int x = column * h; x < (column + 1) * h; ++x) {
                // `left` shifts only the read, as the store wants x relative to the MCU. The
                // converter is told how many pixels share a chrominance sample, both here and in
                // FinishChroma, because cb and cr are sums over the cell until then.
                const PixelTerms<int> terms = Converter::template Convert<kCellPixels>(rows[y], left + x);
                StoreFullResolution(blocks, x, y, terms.y);
                if constexpr (kHasFourth) {
                    StoreFullResolution(blocks + kFourthBlock, x, y, Converter::FourthSample(rows[y], left + x));
                }
                cb += terms.cb;
                cr += terms.cr;
            }
        }
        const int position = row * kBlockSide + column;
        blocks[kCbBlock][position] = static_cast<int16_t>(Converter::template FinishChroma<kCellPixels>(cb));
        blocks[kCrBlock][position] = static_cast<int16_t>(Converter::template FinishChroma<kCellPixels>(cr));
    }

    // Needs v * kBlockSide row pointers, 16 for 2 x 2 sampling. Each MCU moves the read position
    // by h * kBlockSide pixels and `blocks` by kBlockCount, so the two must stay in step.
    static void Fetch(const uint8_t* const* rows, int mcuCount, Block* blocks) {
        for (ptrdiff_t mcu = 0; mcu < mcuCount; ++mcu, blocks += kBlockCount) {
            for (int row = 0; row < kBlockSide; ++row) {
                for (int column = 0; column < kBlockSide; ++column) {
                    FetchCell(rows, mcu * h * kBlockSide, column, row, blocks);
                }
            }
        }
    }
};

template <typename Converter>
constexpr BlockFetchRoutine Fetch444 = ColorMcu<Converter, 1, 1>::Fetch;
template <typename Converter>
constexpr BlockFetchRoutine Fetch422 = ColorMcu<Converter, 2, 1>::Fetch;
template <typename Converter>
constexpr BlockFetchRoutine Fetch420 = ColorMcu<Converter, 2, 2>::Fetch;

template <OutputFormat format>
constexpr auto FetchGrayBlock = FetchOneComponent<ReadGraySample<format>>;
template <OutputFormat format>
constexpr auto FetchGray12Block = FetchOneComponent<ReadGray12Sample<format>>;
template <OutputFormat format>
constexpr auto FetchUntransformedBlock = Fetch444<UntransformedConverter<format>>;

template <OutputFormat format>
constexpr auto FetchYCC444Block = Fetch444<TableConverter<format>>;
template <OutputFormat format>
constexpr auto FetchYCC422Block = Fetch422<TableConverter<format>>;
template <OutputFormat format>
constexpr auto FetchYCC420Block = Fetch420<TableConverter<format>>;

template <OutputFormat format>
constexpr auto FetchAltTransformBlock444 = Fetch444<AltTransformConverter<format>>;
template <OutputFormat format>
constexpr auto FetchAltTransformBlock422 = Fetch422<AltTransformConverter<format>>;
template <OutputFormat format>
constexpr auto FetchAltTransformBlock420 = Fetch420<AltTransformConverter<format>>;

// The gray entry is the same routine that FormatFetchers holds for OneByte. The colour entries use
// Q15Converter where the format's own set has TableConverter, so choosing between them is a choice
// of arithmetic.
constexpr auto FetchGrayBlock_MMX = FetchGrayBlock<OneByte>;
constexpr auto FetchYCC444Block24_MMX = Fetch444<Q15Converter<BGR24>>;
constexpr auto FetchYCC422Block24_MMX = Fetch422<Q15Converter<BGR24>>;
constexpr auto FetchYCC420Block24_MMX = Fetch420<Q15Converter<BGR24>>;
constexpr auto FetchYCC444Block32_MMX = Fetch444<Q15Converter<BGR32>>;
constexpr auto FetchYCC422Block32_MMX = Fetch422<Q15Converter<BGR32>>;
constexpr auto FetchYCC420Block32_MMX = Fetch420<Q15Converter<BGR32>>;

constexpr auto FetchYUY2Block444 = Fetch444<PackedYUVConverter<kLumaByteOfYUY2>>;
constexpr auto FetchYUY2Block422 = Fetch422<PackedYUVConverter<kLumaByteOfYUY2>>;
constexpr auto FetchYUY2Block420 = Fetch420<PackedYUVConverter<kLumaByteOfYUY2>>;
constexpr auto FetchUYVYBlock444 = Fetch444<PackedYUVConverter<kLumaByteOfUYVY>>;
constexpr auto FetchUYVYBlock422 = Fetch422<PackedYUVConverter<kLumaByteOfUYVY>>;
constexpr auto FetchUYVYBlock420 = Fetch420<PackedYUVConverter<kLumaByteOfUYVY>>;

template <typename Converter>
constexpr ColorFetchers kFourComponentFetchers{Fetch444<Converter>, Fetch422<Converter>, Fetch420<Converter>};

// For the placeholder layouts, whose MCUs have no blocks.
void FetchNothingBlock(const uint8_t* const*, int, Block*) {}

// The fetchers that take one format of pixel, whatever the SimdLevel. Null where there is none.
struct FormatFetchers {
    BlockFetchRoutine gray = nullptr;
    BlockFetchRoutine gray12 = nullptr;
    ColorFetchers table{};
    ColorFetchers altTransform{};
    BlockFetchRoutine untransformed = nullptr;
};

template <OutputFormat format>
constexpr FormatFetchers MakeFormatFetchers() {
    FormatFetchers fetchers{FetchGrayBlock<format>,
                            FetchGray12Block<format>,
                            {FetchYCC444Block<format>, FetchYCC422Block<format>, FetchYCC420Block<format>}};
    // Both members stay null for the other formats, and the converters are not even instantiated
    // for them.
    if constexpr (format == BGR24 || format == BGR32) {
        fetchers.altTransform = {FetchAltTransformBlock444<format>, FetchAltTransformBlock422<format>,
                                 FetchAltTransformBlock420<format>};
        fetchers.untransformed = FetchUntransformedBlock<format>;
    }
    return fetchers;
}

FormatFetchers GetFormatFetchers(OutputFormat format) {
    switch (format) {
        case OneByte: return MakeFormatFetchers<OneByte>();
        case TwoBytes: return MakeFormatFetchers<TwoBytes>();
        case BGR24: return MakeFormatFetchers<BGR24>();
        case BGR32: return MakeFormatFetchers<BGR32>();
        // Packed12 fills gray12 alone. The members left out are null, as all of them are for an
        // unlisted format.
        case Packed12: return {.gray12 = FetchGray12Block<Packed12>};
        default: return {};
    }
}

// The order of the tests matters. AltTransform overrides all that follows, so two-byte pixels then
// get null. Packed YUV is settled before the SimdLevel is looked at, and other two-byte pixels
// fall through to the table. BGR pixels take the kernels only if the level is not Plain and
// GenericColorPath is not set.
ColorFetchers SelectYCCFetchers(const CJPEGContext& context, const FetchKernels& kernels) {
    const ColorGeometry& geometry = context.geometry;
    if (context.flags.Has(StreamFlag::AltTransform)) return GetFormatFetchers(geometry.outputFormat).altTransform;
    if (geometry.outputFormat == TwoBytes) {
        if (geometry.colorMode == ColorMode::YUY2) return kernels.yuy2;
        if (geometry.colorMode == ColorMode::UYVY) return kernels.uyvy;
    }
    if (context.processor.simdLevel != SimdLevel::Plain && !context.flags.Has(StreamFlag::GenericColorPath)) {
        if (geometry.outputFormat == BGR24) return kernels.bgr24;
        if (geometry.outputFormat == BGR32) return kernels.bgr32;
    }
    return GetFormatFetchers(geometry.outputFormat).table;
}

// Any format but BGR32 gives three null members. Neither the stream flags nor the SimdLevel play a
// part here.
ColorFetchers SelectFourComponentFetchers(const CJPEGContext& context) {
    if (context.geometry.outputFormat != BGR32) return {};
    return context.options.Has(OptionFlag::Ycck) ? kFourComponentFetchers<YcckConverter>
                                                 : kFourComponentFetchers<FourChannelConverter>;
}

}  // namespace

// The extern declaration in the header gives this constant external linkage. Without it, a
// constexpr object would be local to this file and kernel_table.cpp could not link to it.
constexpr FetchKernels kPortableFetchKernels{
    .gray = FetchGrayBlock_MMX,
    .bgr24 = {FetchYCC444Block24_MMX, FetchYCC422Block24_MMX, FetchYCC420Block24_MMX},
    .bgr32 = {FetchYCC444Block32_MMX, FetchYCC422Block32_MMX, FetchYCC420Block32_MMX},
    .yuy2 = {FetchYUY2Block444, FetchYUY2Block422, FetchYUY2Block420},
    .uyvy = {FetchUYVYBlock444, FetchUYVYBlock422, FetchUYVYBlock420},
};

BlockFetchRoutine SelectBlockFetcher(const CJPEGContext& context, const FetchKernels& kernels) {
    const OutputFormat format = context.geometry.outputFormat;
    switch (context.geometry.colorType) {
        case ColorType::Gray: return format == OneByte ? kernels.gray : GetFormatFetchers(format).gray;
        case ColorType::Gray12: return GetFormatFetchers(format).gray12;
        case ColorType::ThreeComponents: return GetFormatFetchers(format).untransformed;
        case ColorType::YCC444: return SelectYCCFetchers(context, kernels).to444;
        case ColorType::YCC420: return SelectYCCFetchers(context, kernels).to420;
        case ColorType::FourComponents: return SelectFourComponentFetchers(context).to444;
        case ColorType::FourComponents422: return SelectFourComponentFetchers(context).to422;
        case ColorType::FourComponents420: return SelectFourComponentFetchers(context).to420;
        // A routine that does nothing, since null would mean that the colour type cannot be made.
        case ColorType::Placeholder411:
        case ColorType::Placeholder440: return FetchNothingBlock;
        default: return SelectYCCFetchers(context, kernels).to422;
    }
}

}  // namespace vexa
