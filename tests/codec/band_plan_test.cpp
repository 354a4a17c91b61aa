/*
 * Checks how PlanBands cuts an image into regions, cells and bands, and how AdvanceBand walks
 * through them. Most tests get their plan from a helper that stops the test unless planning
 * succeeds, then compare rectangles worked out by hand. The last one calls PlanBands directly,
 * because there the result code is what counts.
 */
#include "codec/band_plan.h"

#include "tests/codec/decode/engine.h"

namespace vexa::test {
namespace {

// A row takes 768 bytes, a row of a cell 192, a cell 12288 and a row of cells 49152.
constexpr BandGeometry kImage{256, 128, 16, 16, 24};
constexpr int kCell = 64;

BandPlan Plan(const BandRequest& request, const BandGeometry& image) {
    BandPlan plan;
    REQUIRE(PlanBands(request, image, plan) == Result::Ok);
    return plan;
}

}  // namespace

TEST_CASE("Without limits an image is one region, and a band is one row of MCUs") {
    BandPlan plan = Plan({.byteBudget = INT_MAX}, {1920, 1080, 16, 8, 24});
    CHECK(plan.mode == BandMode::RowsOfCells);
    CHECK(plan.region == BandRect{0, 0, 1920, 1080});
    CHECK(plan.tileWidth == 1920);
    // 1080 rows in MCUs 8 high make 135 bands, so the step after band 134 ends the image.
    for (int band = 0; band < 135; ++band) {
        REQUIRE(plan.band == BandRect{0, 8 * band, 1920, 8 * band + 8});
        REQUIRE(AdvanceBand(plan) == (band < 134 ? BandStep::SameCell : BandStep::Done));
    }
}

TEST_CASE("Bands go down a cell before they go on to the next") {
    BandPlan plan = Plan({kCell, kCell, 0, 0, INT_MAX}, kImage);
    CHECK(plan.tileWidth == kCell);
    // 256 by 128 pixels hold four cells across and two down, each with four bands of 16 rows.
    for (int cell = 0; cell < 8; ++cell) {
        const BandStep atEnd = cell < 7 ? BandStep::NextCell : BandStep::Done;
        for (int y = 0; y < kCell; y += 16) {
            // Cell 5 is in column 1 of row 1, so its bands are moved by 64 both ways.
            REQUIRE(plan.band == BandRect{0, y, kCell, y + 16}.Moved(cell % 4 * kCell, cell / 4 * kCell));
            REQUIRE(CurrentCellIndex(plan) == cell);
            REQUIRE(AdvanceBand(plan) == (y < 48 ? BandStep::SameCell : atEnd));
        }
    }
}

// A budget of 12287 holds three rows of a cell (9216 bytes) but not the fourth, hence the height
// of 48. A given size is rounded down in the same way: 47 rows become 32.
TEST_CASE("A region is the largest shape that the budget or the given size allows") {
    const struct {
        int width, height, budget;
        BandMode mode;
        BandRect region;
    } cases[] = {
        {0, 0, 768, BandMode::PartOfMcuRow, {0, 0, 16, 16}},
        {0, 0, 3071, BandMode::PartOfMcuRow, {0, 0, 32, 16}},  // Three MCUs would fit, but make no fewer bands.
        {0, 0, 3072, BandMode::McuRowsOfCell, {0, 0, 64, 16}},
        {0, 0, 12287, BandMode::McuRowsOfCell, {0, 0, 64, 48}},
        {0, 0, 12288, BandMode::Cells, {0, 0, 64, 64}},
        {0, 0, 49151, BandMode::Cells, {0, 0, 192, 64}},
        {0, 0, 98303, BandMode::RowsOfCells, {0, 0, 256, 64}},
        {0, 0, 98304, BandMode::RowsOfCells, {0, 0, 256, 128}},
        {0, 0, 0, BandMode::RowsOfCells, {0, 0, 256, 64}},
        {63, 128, 0, BandMode::PartOfMcuRow, {0, 0, 48, 16}},
        {256, 47, 0, BandMode::McuRowsOfCell, {0, 0, 64, 32}},
        {191, 128, 0, BandMode::Cells, {0, 0, 128, 64}},
        {256, 127, 0, BandMode::RowsOfCells, {0, 0, 256, 64}},
    };
    for (const auto& test : cases) {
        INFO(test.width, " x ", test.height, ", ", test.budget, " bytes");
        const BandPlan plan = Plan({kCell, kCell, test.width, test.height, test.budget}, kImage);
        CHECK(plan.mode == test.mode);
        CHECK(plan.region == test.region);
        CHECK(plan.stepWidth % plan.tileWidth == 0);
        // A region can be 48 wide, which does not divide 64, so its width cannot simply serve as
        // the tile width.
        CHECK(kCell % plan.tileWidth == 0);
    }
}

TEST_CASE("A row of a region never takes more than a megabyte") {
    // A full row would take 524288 * 4 bytes, or 2 MB, so the region gets half the width.
    CHECK(Plan({}, {1 << 19, 8, 8, 8, 32}).region == BandRect{0, 0, 1 << 18, 8});
}

TEST_CASE("Limits and budgets that cannot be met get their result codes") {
    BandPlan plan;
    CHECK(PlanBands({}, {0, 128, 16, 16, 24}, plan) == Result::InvalidSize);
    CHECK(PlanBands({.widthLimit = 0}, kImage, plan) == Result::InvalidBandLimit);
    CHECK(PlanBands({.widthLimit = 72}, kImage, plan) == Result::InvalidBandLimit);
    CHECK(PlanBands({.heightLimit = 0}, kImage, plan) == Result::InvalidBandLimit);
    // One MCU takes 16 * 16 * 3 = 768 bytes, so this budget is one byte short; the next request is
    // one row short.
    CHECK(PlanBands({.byteBudget = 767}, kImage, plan) == Result::BandBudgetTooSmall);
    CHECK(PlanBands({.regionWidth = 16, .regionHeight = 15}, kImage, plan) == Result::BandBudgetTooSmall);
}

}  // namespace vexa::test
