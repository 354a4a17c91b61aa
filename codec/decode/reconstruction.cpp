/*
 * Turns runs of coefficient blocks into pixels in the caller's rows. PlanReconstruction picks the
 * kernels and batch size once, and ReconstructMcus then splits each run into MCUs that can be
 * written straight to the caller's rows and MCUs that the visible window cuts. Both kinds pass
 * through the same inverse DCT and converter, by way of one sample buffer. The plan's quantisation
 * tables must be set between the two calls.
 */
#include "codec/decode/reconstruction.h"

#include <algorithm>

#include "codec/arithmetic.h"
#include "codec/decode/kernels/pixel_rows.h"

namespace vexa {
namespace {

// Keeps mcusPerBatch at one or more for each valid layout. At 0, ReconstructMcus would return
// without writing.
static_assert(kBlocksPerBatch >= kMaxBlocksPerMcu);

constexpr size_t kMaxPixelBytes = 4;

using McuRows = std::array<uint8_t*, kMaxMcuSide>;

// Precision is tested first, so 12-bit frames get their own routine at each SIMD level.
InverseDCTRoutine SelectInverseDCT(const CJPEGContext& context, const DecodeKernelTable& kernels) {
    if (context.frame.precision == 12) return kernels.InverseDCT12;
    if (context.processor.simdLevel == SimdLevel::Plain) return kernels.InverseDCT;
    return context.processor.simdLevel == SimdLevel::Mmx ? kernels.InverseDCT_MMX : kernels.InverseDCT_SSE;
}

// Governs the converters alone. SelectInverseDCT does not ask it, so a SIMD transform may be
// paired with a plain converter.
bool IsMmxPermitted(const CJPEGContext& context) {
    const ColorGeometry& geometry = context.geometry;
    if (context.processor.simdLevel == SimdLevel::Plain) return false;
    if (geometry.colorType == ColorType::Gray) return geometry.outputFormat == OutputFormat::OneByte;
    return geometry.outputFormat == OutputFormat::BGR24 && !context.flags.Has(StreamFlag::GenericColorPath);
}

OutputConverter SelectFourComponentConverter(const CJPEGContext& context, const DecodeKernelTable& kernels) {
    if (!context.options.HasAny({OptionFlag::Cmyk, OptionFlag::Ycck})) return kernels.ConvertGenericMCU;
    // Narrower pixels have no room for four inks.
    const bool cmyk = context.colorOptions.cmykOutput && context.geometry.outputFormat == OutputFormat::BGR32;
    return cmyk ? kernels.ConvertCMYKMCU : kernels.ConvertCMYKToBGRMCU;
}

OutputConverter SelectOutputConverter(const CJPEGContext& context, const DecodeKernelTable& kernels) {
    const bool mmx = IsMmxPermitted(context);
    // Gray, four-component and untransformed images do not go through this, so AltTransform has no
    // effect on them.
    const auto unlessAltTransform = [&](OutputConverter converter) {
        return context.flags.Has(StreamFlag::AltTransform) ? kernels.ConvertAltTransformMCU : converter;
    };
    switch (context.geometry.colorType) {
        case ColorType::Gray:
            if (context.frame.precision == 12) return kernels.ConvertGray12MCU;
            return mmx ? kernels.ConvertGrayMCU_MMX : kernels.ConvertGrayMCU;
        case ColorType::YCC422:
            return unlessAltTransform(mmx ? kernels.ConvertYCC422MCU_MMX : kernels.ConvertYCC422MCU);
        case ColorType::YCC444:
            return unlessAltTransform(mmx ? kernels.ConvertYCC444MCU_MMX : kernels.ConvertYCC444MCU);
        case ColorType::YCC420:
            return unlessAltTransform(mmx ? kernels.ConvertYCC420MCU_MMX : kernels.ConvertYCC420MCU);
        case ColorType::Placeholder411:
        case ColorType::Placeholder440: return unlessAltTransform(kernels.ConvertNothingMCU);
        case ColorType::FourComponents:
        case ColorType::FourComponents420:
        case ColorType::FourComponents422: return SelectFourComponentConverter(context, kernels);
        default:
            if (context.flags.Has(StreamFlag::Untransformed)) return kernels.ConvertUntransformedMCU;
            return unlessAltTransform(kernels.ConvertGenericMCU);
    }
}

// If this fails, the setup keeps the component order that MakeConverterSetup gave it. The range
// check matters because the indices come from the options, not from the frame.
bool HasValidComponentOrder(const CJPEGContext& context) {
    const ComponentOrder& order = context.colorOptions.componentOrder;
    const auto exists = [&](int index) { return index >= 0 && index < context.geometry.layout.componentCount; };
    return context.flags.Has(StreamFlag::Nitf) && order.count == 3 && std::ranges::all_of(order.components, exists);
}

// With 4:2:0 an MCU has 6 blocks, so a batch holds 96 / 6 = 16 MCUs and componentOfBlock repeats 0
// 0 0 0 1 2 sixteen times. The factors must add up to blocksPerMcu, or the fill would run past the
// array. A layout without blocks leaves mcusPerBatch at 0.
void PlanBatches(const SamplingLayout& layout, Reconstruction& plan) {
    if (plan.setup.blocksPerMcu == 0) return;
    plan.mcusPerBatch = kBlocksPerBatch / plan.setup.blocksPerMcu;
    uint8_t* next = plan.componentOfBlock.data();
    for (int mcu = 0; mcu < plan.mcusPerBatch; ++mcu) {
        for (int component = 0; component < layout.componentCount; ++component) {
            next = std::fill_n(next, layout.factors.h[component] * layout.factors.v[component], component);
        }
    }
}

// Turns MCUs of one call's run into pixels. MCUs are numbered as in the tile.
class RunWriter {
public:
    // Keeps references to the plan and the target, so both must outlive the writer.
    RunWriter(const Reconstruction& plan, std::span<const Block> blocks, int firstMcu, const BandTarget& target)
        : plan_(plan), setup_(plan.setup), blocks_(blocks), firstMcu_(firstMcu), target_(target) {}

    // For MCUs whose whole width is visible and starts at a byte. Their hidden rows all go to one spare row.
    void WriteInPlace(int begin, int end) {
        const BandRect& visible = target_.visible;
        // A batch is at most 96 blocks wide, so one row needs no more than 96 * 8 * 4 = 3072
        // bytes.
        std::array<uint8_t, kMaxPixelBytes * kBlockSide * kBlocksPerBatch> spare;
        if (visible.y0 > 0 || visible.y1 < setup_.mcuHeight) spare.fill(0);
        for (int mcu = begin; mcu < end; mcu += plan_.mcusPerBatch) {
            // Not negative, as the first whole MCU starts at or after visible.x0. With x0 = 10,
            // 16-pixel MCUs and 24 bits a pixel, MCU 1 starts at byte (16 - 10) * 3 = 18.
            const int offset = (mcu * setup_.mcuWidth - visible.x0) * BitsPerPixel(setup_.format) / 8;
            McuRows rows;
            for (int y = 0; y < setup_.mcuHeight; ++y) {
                rows[y] = y >= visible.y0 && y < visible.y1 ? target_.rows[y - visible.y0] + offset : spare.data();
            }
            Convert(mcu, std::min(plan_.mcusPerBatch, end - mcu), rows);
        }
    }

    // The internal rows first take the caller's pixels, so what a converter leaves alone comes back unchanged.
    void WriteClipped(int mcu) {
        const BandRect& visible = target_.visible;
        const int left = mcu * setup_.mcuWidth;
        const BandRect part = Intersect(visible, {left, 0, left + setup_.mcuWidth, setup_.mcuHeight});
        std::array<std::array<uint8_t, kMaxMcuSide * kMaxPixelBytes>, kMaxMcuSide> storage;
        McuRows rows;
        for (int y = 0; y < setup_.mcuHeight; ++y) {
            storage[y].fill(0);
            rows[y] = storage[y].data();
        }
        // Both windows start at the same pixel, counted from different origins. If x0 = 10 and
        // MCUs are 16 wide, MCU 0 has column 0 in the caller's rows and column 10 in the internal
        // ones.
        const RowWindow callers{&target_.rows[part.y0 - visible.y0], part.x0 - visible.x0};
        const RowWindow internal{&rows[part.y0], part.x0 - left};
        CopyOutputRows(setup_.format, internal, callers, part.Width(), part.Height());
        Convert(mcu, 1, rows);
        CopyOutputRows(setup_.format, callers, internal, part.Width(), part.Height());
    }

private:
    // The rows must already point at the first pixel of `mcu`, but blocks are counted from
    // firstMcu_, where blocks_ begins. Every batch starts at an MCU, so componentOfBlock serves
    // from its first entry, and a short batch uses just the front of it.
    void Convert(int mcu, int count, const McuRows& rows) {
        const Block* blocks = blocks_.data() + ptrdiff_t{mcu - firstMcu_} * setup_.blocksPerMcu;
        const BlockRun run{blocks, plan_.componentOfBlock.data(), plan_.quant.data(), count * setup_.blocksPerMcu};
        plan_.inverseDCT(run, samples_.data());
        plan_.convert(setup_, {samples_.data(), rows.data(), 0, count});
    }

    // Overwritten by each Convert. It takes 96 * 64 * 2 = 12288 bytes inside the writer, which
    // ReconstructMcus keeps on its stack.
    alignas(64) std::array<int16_t, size_t{kBlocksPerBatch} * kBlockSize> samples_;
    const Reconstruction& plan_;
    const ConverterSetup& setup_;
    std::span<const Block> blocks_;
    int firstMcu_;
    const BandTarget& target_;
};

}  // namespace

Reconstruction PlanReconstruction(const CJPEGContext& context, int adobeTransform) {
    const DecodeKernelTable kernels = GetDecodeKernelTable(context.processor.instructions);
    Reconstruction plan;
    plan.inverseDCT = SelectInverseDCT(context, kernels);
    plan.convert = SelectOutputConverter(context, kernels);
    // Replaces the whole setup, so the fields below have to be set after it, and PlanBatches needs
    // its blocksPerMcu.
    plan.setup = MakeConverterSetup(context.geometry.layout, context.geometry.outputFormat);
    plan.setup.flags = context.flags;
    plan.setup.options = context.options;
    plan.setup.adobeTransform = adobeTransform;
    if (HasValidComponentOrder(context)) plan.setup.rgbComponents = context.colorOptions.componentOrder.components;
    PlanBatches(context.geometry.layout, plan);
    return plan;
}

void ReconstructMcus(const Reconstruction& plan, std::span<const Block> blocks, int firstMcu,
                     const BandTarget& target) {
    // Also guards the division by blocksPerMcu below, which is 0 in just this case.
    if (plan.mcusPerBatch == 0) return;
    const ConverterSetup& setup = plan.setup;
    const int width = setup.mcuWidth;
    const int endMcu = firstMcu + static_cast<int>(blocks.size()) / setup.blocksPerMcu;
    const BandRect part = Intersect(target.visible, {firstMcu * width, 0, endMcu * width, setup.mcuHeight});
    if (part.Empty()) return;

    // Where pixels share bytes, a window that starts at an odd pixel shifts every MCU by half a byte.
    const bool byteAligned = target.visible.x0 * BitsPerPixel(setup.format) % 8 == 0;
    const int wholeBegin = DivideRoundingUp(part.x0, width);
    // With 16-pixel MCUs and columns 10 to 69 visible, MCUs 1 to 3 are whole, and 0 and 4 are
    // clipped. With 18 to 27, wholeBegin is 2 but 28 / 16 is 1; without the max, MCU 1 would be
    // written twice. An unaligned window has an empty whole range, so each of its MCUs is clipped.
    const int wholeEnd = byteAligned ? std::max(part.x1 / width, wholeBegin) : wholeBegin;
    RunWriter writer(plan, blocks, firstMcu, target);
    if (part.x0 % width != 0) writer.WriteClipped(wholeBegin - 1);
    writer.WriteInPlace(wholeBegin, wholeEnd);
    for (int mcu = wholeEnd; mcu * width < part.x1; ++mcu) writer.WriteClipped(mcu);
}

}  // namespace vexa
