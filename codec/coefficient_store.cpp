/*
 * Sizes one buffer for all the coefficients of an image and hands it out one row of MCUs at a
 * time; the row width that creation stores is what later accesses compute their offsets from.
 */
#include "codec/coefficient_store.h"

#include "codec/arithmetic.h"
#include "codec/result.h"

namespace vexa {
namespace {

uint64_t RowBytes(const CoefficientStore& store) {
    // Widened before the multiplication, so that neither a row's size nor the products that
    // callers build on it are computed in 32 bits.
    return static_cast<uint64_t>(store.blocksPerRow) * sizeof(Block);
}

}  // namespace

Result AllocCoefficientStore(const FrameDescription& frame, const ColorGeometry& geometry, CoefficientStore& store) {
    RETURN_IF_ERROR(CreateCoefficientStore(frame, geometry, store));
    return store.buffer.Zero();
}

Result CreateCoefficientStore(const FrameDescription& frame, const ColorGeometry& geometry, CoefficientStore& store) {
    store.mcusPerRow = DivideRoundingUp(frame.width, geometry.layout.mcuWidth);
    store.blocksPerRow = store.mcusPerRow * geometry.blocksPerMcu;
    return store.buffer.Create(RowBytes(store) * DivideRoundingUp(frame.height, geometry.layout.mcuHeight));
}

Result GetMcuRow(CoefficientStore& store, int mcuRow, std::span<Block>& blocks) {
    std::span<uint8_t> bytes;
    RETURN_IF_ERROR(store.buffer.GetRange(RowBytes(store) * mcuRow, RowBytes(store), bytes));
    blocks = {reinterpret_cast<Block*>(bytes.data()), static_cast<size_t>(store.blocksPerRow)};
    return Result::Ok;
}

}  // namespace vexa
