/*
 * Works out how an image is cut into cells, bands and regions, and walks the bands in coding
 * order. `PlanBands` checks the request, lets `RegionChooser` pick a mode and a size, and
 * `ApplyShape` turns these into the step, tile and region sizes of the plan. After that the plan
 * carries all the state: `AdvanceBand` moves only the band, and `BeginBand` sets the region from
 * wherever the band is. A caller therefore advances, asks `IsBandInRegion`, and begins a new
 * region once the band has left the old one.
 */
#include "codec/band_plan.h"

#include "codec/arithmetic.h"
#include "codec/result.h"

namespace vexa {
namespace {

// An upper bound for one row of a region. At 24 bits a row of 400,000 pixels takes 1,200,000 bytes
// and exceeds it, which sends `Choose` to a second, narrower choice.
constexpr int64_t kMaxRegionRowBytes = 1 << 20;

struct RegionShape {
    BandMode mode = BandMode::RowsOfCells;
    int width = 0;
    int height = 0;
};

// The sizes that a region's shape is chosen from.
class RegionChooser {
public:
    // A cell can be smaller than an MCU when the image itself is, so the least region is the
    // smaller of the two in each direction.
    RegionChooser(const BandGeometry& image, int cellWidth, int cellHeight)
        : image_(image),
          cellWidth_(cellWidth),
          cellHeight_(cellHeight),
          leastWidth_(std::min(cellWidth, image.mcuWidth)),
          leastHeight_(std::min(cellHeight, image.mcuHeight)) {}

    Result Choose(const BandRequest& request, RegionShape& shape, bool& fromBudget) const {
        // A size counts only when both of its sides are given, and it then wins over a budget. One
        // side alone is ignored.
        const bool sizeGiven = request.regionWidth != 0 && request.regionHeight != 0;
        fromBudget = !sizeGiven && request.byteBudget != 0;
        if (sizeGiven) {
            RETURN_IF_ERROR(FromSize(request.regionWidth, request.regionHeight, shape));
        } else if (fromBudget) {
            RETURN_IF_ERROR(FromBudget(request.byteBudget, shape));
        } else {
            // A region across several cells must contain them whole, so it needs the full cell
            // height. With a smaller height `FromSize` would fall back to part of a single cell.
            // When one cell spans the image, one MCU row is enough.
            RETURN_IF_ERROR(FromSize(image_.width, cellWidth_ < image_.width ? cellHeight_ : leastHeight_, shape));
        }
        if (Bytes(shape.width) <= kMaxRegionRowBytes) return Result::Ok;
        fromBudget = true;
        // Keeps the chosen height and limits the bytes to that many rows of the greatest length.
        // `fromBudget` is set as well, so `ApplyShape` may shrink the band to suit its tiles.
        return FromBudget(shape.height * kMaxRegionRowBytes, shape);
    }

private:
    int64_t Bytes(int width) const { return DivideRoundingUp(int64_t{width} * image_.bitsPerPixel, 8); }

    // The largest shape whose pixels fit.
    Result FromBudget(int64_t budget, RegionShape& shape) const {
        // Counts how many whole units fit. For 640 x 480 at 24 bits in one cell with MCUs of 16 x
        // 8, an MCU row takes 15,360 bytes, so a budget of 100,000 holds 6 of them, or 48 rows.
        // The checks below run from the smallest shape up, so at least one unit fits in the branch
        // that is reached.
        const auto fit = [budget](int64_t bytes, int unit) { return static_cast<int>(budget / bytes) * unit; };
        const int64_t cellBytes = Bytes(cellWidth_) * cellHeight_;
        const int64_t cellRowBytes = Bytes(image_.width) * cellHeight_;
        if (budget < Bytes(leastWidth_) * leastHeight_) return Result::BandBudgetTooSmall;
        if (budget < Bytes(cellWidth_) * leastHeight_) {
            shape = {BandMode::PartOfMcuRow, fit(Bytes(image_.mcuWidth) * leastHeight_, image_.mcuWidth), leastHeight_};
        } else if (budget < cellBytes) {
            shape = {BandMode::McuRowsOfCell, cellWidth_, fit(Bytes(cellWidth_) * image_.mcuHeight, image_.mcuHeight)};
        } else if (budget < cellRowBytes) {
            shape = {BandMode::Cells, fit(cellBytes, cellWidth_), cellHeight_};
        } else {
            // The last row of cells may be shorter than the others. An image of 1080 rows in cells
            // of 480 would count as only two full cell rows, 960 rows, even if the budget covered
            // it all.
            const bool fitsWhole = budget >= Bytes(image_.width) * image_.height;
            shape = {BandMode::RowsOfCells, image_.width, fitsWhole ? image_.height : fit(cellRowBytes, cellHeight_)};
        }
        return Result::Ok;
    }

    // The largest shape that is no larger than the size.
    Result FromSize(int width, int height, RegionShape& shape) const {
        if (width < leastWidth_ || height < leastHeight_) return Result::BandBudgetTooSmall;
        if (width < cellWidth_) {
            shape = {BandMode::PartOfMcuRow, RoundDown(width, image_.mcuWidth), leastHeight_};
        } else if (height < cellHeight_) {
            shape = {BandMode::McuRowsOfCell, cellWidth_, RoundDown(height, image_.mcuHeight)};
        } else if (width < image_.width) {
            shape = {BandMode::Cells, RoundDown(width, cellWidth_), cellHeight_};
        } else {
            const int rows = height < image_.height ? RoundDown(height, cellHeight_) : image_.height;
            shape = {BandMode::RowsOfCells, image_.width, rows};
        }
        return Result::Ok;
    }

    BandGeometry image_;
    int cellWidth_;
    int cellHeight_;
    int leastWidth_;
    int leastHeight_;
};

// Tiles must divide both a band and a cell, all counted in MCUs.
int TileDividingBand(int band, int cell) {
    int tile = 1;
    for (int divisor = 1; divisor * divisor <= band; ++divisor) {
        if (band % divisor != 0) continue;
        // Large divisors come first as `divisor` grows, so the first hit here is the greatest
        // common divisor. For a band of 12 and a cell of 40, 12 and 6 fail and 4 is returned.
        // Without a hit the largest small divisor found remains.
        if (cell % (band / divisor) == 0) return band / divisor;
        if (cell % divisor == 0) tile = divisor;
    }
    return tile;
}

// With a budget the band may shrink to fit its tiles; few tiles and, above all, few bands are best.
int CheapestTile(int band, int cell) {
    int best = 1;
    int64_t bestCost = INT64_MAX;
    for (int divisor = 1; divisor * divisor <= cell; ++divisor) {
        if (cell % divisor != 0) continue;
        for (const int tile : {cell / divisor, divisor}) {
            if (tile > band) continue;
            // The band is cut to whole tiles before the bands are counted. For a band of 10 and a
            // cell of 45, a tile of 9 gives 5 tiles and 5 bands at a cost of 125, while a tile of
            // 5 gives 9 tiles and 5 bands at 225, so the band shrinks to 9.
            const int64_t bands = DivideRoundingUp(cell, RoundDown(band, tile));
            if (const int64_t cost = cell / tile * bands * bands; cost < bestCost) {
                best = tile;
                bestCost = cost;
            }
        }
    }
    return best;
}

int PaddedWidth(const BandPlan& plan) {
    return RoundUp(plan.image.width, plan.gridWidth);
}

int PaddedHeight(const BandPlan& plan) {
    return RoundUp(plan.image.height, plan.gridHeight);
}

// Turns sizes that were chosen within the image into sizes on the padded grid. The plan's image
// and grid must be set first. In the `PartOfMcuRow` mode the step and the region are the same
// whole number of tiles; in the others a band spans its cell.
void ApplyShape(const RegionShape& shape, bool fromBudget, BandPlan& plan) {
    plan.mode = shape.mode;
    plan.stepWidth = plan.tileWidth = plan.regionWidth = plan.gridWidth;
    plan.regionHeight = shape.height;
    if (shape.mode == BandMode::PartOfMcuRow) {
        const int mcuWidth = plan.image.mcuWidth;
        const auto chooseTile = fromBudget ? CheapestTile : TileDividingBand;
        plan.tileWidth = chooseTile(shape.width / mcuWidth, plan.gridWidth / mcuWidth) * mcuWidth;
        plan.stepWidth = plan.regionWidth = RoundDown(shape.width, plan.tileWidth);
        plan.regionHeight = plan.image.mcuHeight;
    } else if (shape.mode == BandMode::Cells) {
        plan.regionWidth = shape.width;
        plan.regionHeight = plan.gridHeight;
    } else if (shape.mode == BandMode::RowsOfCells) {
        plan.regionWidth = PaddedWidth(plan);
        if (shape.height == plan.image.height) plan.regionHeight = PaddedHeight(plan);
    }
}

// A band never crosses the edge of its cell.
void PlaceBand(BandPlan& plan, int x, int y) {
    plan.band = {x, y, x + plan.stepWidth, y + plan.image.mcuHeight};
    // `CurrentCell` reads the band's corner, so the band must be stored before it is clipped.
    plan.band = Intersect(plan.band, CurrentCell(plan));
}

}  // namespace

Result PlanBands(const BandRequest& request, const BandGeometry& image, BandPlan& plan) {
    if (image.width <= 0 || image.height <= 0) return Result::InvalidSize;
    const int cellWidth = std::min(request.widthLimit, image.width);
    const int cellHeight = std::min(request.heightLimit, image.height);
    if (cellWidth <= 0 || cellHeight <= 0) return Result::InvalidBandLimit;
    // Only a limit that really splits the image's width must be a multiple of the MCU width. A
    // cell as wide as the image may end inside an MCU and is padded below.
    if (cellWidth < image.width && cellWidth % image.mcuWidth != 0) return Result::InvalidBandLimit;

    RegionShape shape;
    bool fromBudget = false;
    RETURN_IF_ERROR(RegionChooser(image, cellWidth, cellHeight).Choose(request, shape, fromBudget));
    plan.image = image;
    plan.gridWidth = RoundUp(cellWidth, image.mcuWidth);
    // A height limit below the image's is kept as it is. With 20 rows and MCUs of 16, `PlaceBand`
    // cuts the second band of a cell to 4 rows.
    plan.gridHeight = cellHeight < image.height ? cellHeight : RoundUp(cellHeight, image.mcuHeight);
    ApplyShape(shape, fromBudget, plan);
    RewindBands(plan);
    return Result::Ok;
}

void RewindBands(BandPlan& plan) {
    PlaceBand(plan, 0, 0);
    BeginBand(plan);
}

// Tries the next piece to the right, then the next MCU row of the cell, then the cell to the
// right, and last the first cell of the next row. On `Done` the band stays where it was. The
// region is left alone throughout.
BandStep AdvanceBand(BandPlan& plan) {
    const BandRect band = plan.band;
    const BandRect cell = CurrentCell(plan);
    // Comparing with the image's edge as well skips bands that would hold only padding. For a
    // width of 1000, cells of 640 and steps of 128, the second cell ends with the band from 896 to
    // 1024, although the cell reaches 1280.
    if (band.x1 < std::min(cell.x1, plan.image.width)) {
        PlaceBand(plan, band.x1, band.y0);
        return BandStep::SameCell;
    }
    if (band.y1 < std::min(cell.y1, plan.image.height)) {
        PlaceBand(plan, cell.x0, band.y1);
        return BandStep::SameCell;
    }
    if (cell.x1 < plan.image.width) {
        PlaceBand(plan, cell.x1, cell.y0);
        return BandStep::NextCell;
    }
    if (cell.y1 >= plan.image.height) return BandStep::Done;
    PlaceBand(plan, 0, cell.y1);
    return BandStep::NextCell;
}

void BeginBand(BandPlan& plan) {
    const BandRect& band = plan.band;
    // In these two modes a region is a piece of one cell and must stop at its edge. In the others
    // it may cover several cells and is cut only at the padded image.
    const bool withinCell = plan.mode == BandMode::PartOfMcuRow || plan.mode == BandMode::McuRowsOfCell;
    const BandRect bounds = withinCell ? CurrentCell(plan) : BandRect{0, 0, PaddedWidth(plan), PaddedHeight(plan)};
    plan.region = Intersect({band.x0, band.y0, band.x0 + plan.regionWidth, band.y0 + plan.regionHeight}, bounds);
}

bool IsBandInRegion(const BandPlan& plan) {
    // True only if the whole band lies inside; a partial overlap gives a smaller rectangle that
    // differs from the band.
    return Intersect(plan.band, plan.region) == plan.band;
}

int64_t CountCells(const BandPlan& plan) {
    return int64_t{PaddedWidth(plan) / plan.gridWidth} * (PaddedHeight(plan) / plan.gridHeight);
}

BandRect CurrentCell(const BandPlan& plan) {
    const int x = RoundDown(plan.band.x0, plan.gridWidth);
    const int y = RoundDown(plan.band.y0, plan.gridHeight);
    return {x, y, x + plan.gridWidth, y + plan.gridHeight};
}

int64_t CurrentCellIndex(const BandPlan& plan) {
    // For a width of 1000 and cells of 640 there are two cells in a row, so the second cell of the
    // second row has the index 1 * 2 + 1 = 3.
    return int64_t{plan.band.y0 / plan.gridHeight} * (PaddedWidth(plan) / plan.gridWidth) +
           plan.band.x0 / plan.gridWidth;
}

}  // namespace vexa
