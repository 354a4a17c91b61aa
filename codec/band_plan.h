// Divides an image for coding. A cell of the grid is one entropy-coded segment; a band is one MCU row of a cell, or a
// part of one; a region is what one call of DecodeRows or CompressRows handles. By default the whole image is one cell
// and one region.

#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "codec/codec.h"

namespace vexa {

inline constexpr int kNoLimit = INT_MAX;

// x1 and y1 are exclusive.
struct BandRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    constexpr int Width() const { return x1 - x0; }
    constexpr int Height() const { return y1 - y0; }
    constexpr bool Empty() const { return x0 >= x1 || y0 >= y1; }
    constexpr BandRect Moved(int dx, int dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
    constexpr bool operator==(const BandRect&) const = default;
};

inline constexpr BandRect kEmptyRect{1, 0, 0, 0};

constexpr BandRect Intersect(const BandRect& a, const BandRect& b) {
    const BandRect both{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return both.Empty() ? kEmptyRect : both;
}

// What a caller may ask for. A region's size is given, or follows from the budget; with neither it is the smallest
// that spans the image's width.
struct BandRequest {
    int widthLimit = kNoLimit;  // The size of a cell.
    int heightLimit = kNoLimit;
    int regionWidth = 0;
    int regionHeight = 0;
    int byteBudget = 0;  // For the pixels of one region.
};

struct BandGeometry {
    int width = 0;
    int height = 0;
    int mcuWidth = 0;
    int mcuHeight = 0;
    int bitsPerPixel = 0;
};

constexpr BandRect ClipToImage(const BandRect& rect, const BandGeometry& image) {
    return Intersect(rect, {0, 0, image.width, image.height});
}

// What a region is.
enum class BandMode { PartOfMcuRow = 0, McuRowsOfCell = 1, Cells = 2, RowsOfCells = 3 };

// Bands and regions are whole MCUs and cells, so they may reach past the image's right and bottom edges.
struct BandPlan {
    BandGeometry image;
    BandMode mode = BandMode::RowsOfCells;
    int gridWidth = 0;
    int gridHeight = 0;
    int stepWidth = 0;  // Of a band.
    int tileWidth = 0;  // Divides a band into equal pieces.
    int regionWidth = 0;
    int regionHeight = 0;
    BandRect band;
    BandRect region;
};

enum class BandStep { SameCell = 0, NextCell = 1, Done = 2 };

// Leaves the plan at its first band.
Result PlanBands(const BandRequest& request, const BandGeometry& image, BandPlan& plan);
void RewindBands(BandPlan& plan);
BandStep AdvanceBand(BandPlan& plan);

// Starts a region at the current band.
void BeginBand(BandPlan& plan);
bool IsBandInRegion(const BandPlan& plan);

// Cells are numbered in raster order.
int64_t CountCells(const BandPlan& plan);
BandRect CurrentCell(const BandPlan& plan);
int64_t CurrentCellIndex(const BandPlan& plan);

}  // namespace vexa
