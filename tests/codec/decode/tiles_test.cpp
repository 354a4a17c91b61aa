/*
 * Builds small tiled files in memory and decodes them through an index that tells where each
 * tile's data lies. While a file is written, the picture that each tile should decode to is pasted
 * into one reference image. The engine is then given the image size, any shared tables and a
 * callback that copies the index into the decoder. Further cases damage the index, read blocks of
 * tables directly, split a header from its scan, and select a predefined quantisation table.
 */
#include "tests/codec/decode/engine.h"

namespace vexa::test {
namespace {

// Three tiles of 32 cover 80 columns and two cover 40 rows, so the last column shows 16 pixels of
// its tiles and the bottom row shows 8.
constexpr int kWidth = 80;
constexpr int kHeight = 40;
constexpr int kTileSide = 32;
constexpr int kTilesAcross = 3;
constexpr int kTileCount = 6;

enum class TileForm {
    Complete,     // A stream with tables of its own, cut to the image at the edges.
    Abbreviated,  // A stream without tables, which lie in a block behind the tiles.
    Bare,         // Entropy-coded data alone, for all but the first.
    Lossless,
};

// A file as a container would hold it: the first tile at the start, and the others in reverse order.
struct TiledFile {
    Bytes bytes;
    std::vector<IndexedSegment> index{kTileCount};
    IndexedSegment tables{};
    Picture picture = BlankPicture(kWidth, kHeight, 3);

    IndexedSegment Append(const Bytes& part) {
        // Taken before the bytes grow, so the offset is where the part begins. The filler added
        // behind it means that reading past the length meets bytes of no tile.
        const IndexedSegment segment{std::ssize(bytes), std::ssize(part)};
        bytes = Concatenate({bytes, part, Text("gap")});
        return segment;
    }
};

// Gives the tile's stream, and turns `tile` into the picture that it decodes to.
Segments CodeTile(Picture& tile, int number, TileForm form) {
    if (form == TileForm::Lossless) return LosslessSegments(tile, {.predictor = 1 + number});
    const bool ownTables = form == TileForm::Complete;
    // Only complete tiles may differ in their tables. In the other two forms a single set, from
    // the block or the first tile, has to serve them all.
    const DctImage image = Quantize(tile, k420, ScaledQuantTables(ownTables ? 10 + 5 * number : 10));
    tile = PlainPicture(image);
    // A bare tile is stored as the data of its scan segment alone. Restart markers would divide
    // that data into several segments, so this form has none.
    return JpegSegments(image, {.codes = ownTables ? HuffmanCodes::Fitted : HuffmanCodes::Standard,
                                .restartInterval = form == TileForm::Bare ? 0 : 1});
}

TiledFile WriteTiles(TileForm form) {
    TiledFile file;
    Segments tables;
    for (const int number : {0, 5, 4, 3, 2, 1}) {
        const int x = number % kTilesAcross * kTileSide;
        const int y = number / kTilesAcross * kTileSide;
        BandRect area{x, y, x + kTileSide, y + kTileSide};
        // Tile 5 starts at (64, 32). A complete one is cut to 16 x 8 pixels, while the other forms
        // code all 32 x 32 and reach beyond the image.
        if (form == TileForm::Complete) area = Intersect(area, {0, 0, kWidth, kHeight});
        Picture tile = MakePicture(area.Width(), area.Height(), 3, Pattern::Noise, 8, number + 1);
        Segments segments = CodeTile(tile, number, form);
        CopyArea(tile, area.Moved(-x, -y), file.picture, x, y);
        if (form == TileForm::Abbreviated) {
            tables = Segments(segments.begin(), Find(segments, code::kSos));
            Remove(segments, code::kDqt);
            Remove(segments, code::kDht);
        }
        const bool bare = form == TileForm::Bare && number > 0;
        // Tile 0 stays whole in the bare form, because it brings the headers and tables that the
        // others lack.
        file.index[number] = file.Append(bare ? Find(segments, code::kSos)->data : Join(segments));
    }
    file.tables = file.Append(Join(tables));
    return file;
}

void InstallIndex(Engine& engine, const std::vector<IndexedSegment>& index) {
    // The index is captured by value, since the callback runs later, when the caller's list may be
    // gone.
    engine->header.markerCallback = [&context = *engine, index](int, ByteView) {
        RETURN_IF_ERROR(AllocSegmentLists(context.segments, std::ssize(index)));
        std::ranges::copy(index, context.segments.Data());
        return Result::Ok;
    };
}

void OpenTiles(Engine& engine, const TiledFile& file) {
    engine->flags.Set(StreamFlag::Indexed);
    engine->frame.width = kWidth;
    engine->frame.height = kHeight;
    SegmentsSeen seen;
    REQUIRE(ReadTablesAt(*engine, static_cast<int32_t>(file.tables.offset), file.tables.length, seen) == Result::Ok);
    CHECK((seen.dht && seen.dqt) == (file.tables.length > 0));
    InstallIndex(engine, file.index);
}

}  // namespace

TEST_CASE("Tiles are found through the segment index, in every form and with regions of every shape") {
    for (const TileForm form : {TileForm::Complete, TileForm::Abbreviated, TileForm::Bare, TileForm::Lossless}) {
        const TiledFile file = WriteTiles(form);
        // The second window spans columns 37 to 70 and rows 19 to 35, so it cuts through tiles 1,
        // 2, 4 and 5 and shows nothing of 0 and 3.
        for (const BandRect& window : Rects{{0, 0, kWidth, kHeight}, {37, 19, 70, 35}}) {
            // At three bytes a pixel, 768 is an area of 16 x 16, 3072 is one whole tile, and 7680
            // is the image's width of 80 by a tile's height of 32.
            for (const int budget : {768, 1536, 2 * 3072, 7680, INT_MAX}) {
                INFO("form ", form, ", ", window, ", ", budget, " bytes");
                Engine engine(file.bytes, budget == INT_MAX ? 2 : 0);
                if (budget == 7680) engine.ReadInChunksOf(50);
                OpenTiles(engine, file);
                engine->cropWindow = window;
                engine->bandRequest.byteBudget = budget;
                CHECK(engine.Decode() == SeenThrough(file.picture, window));
            }
        }
    }
}

TEST_CASE("A tile that the index lacks or cuts short fails the image only if the window shows it") {
    const auto run = [](const TiledFile& file, const BandRect& window) {
        Engine engine(file.bytes);
        OpenTiles(engine, file);
        engine->cropWindow = window;
        return engine.Run();
    };
    TiledFile file = WriteTiles(TileForm::Bare);
    file.index.pop_back();
    // Tile 5 is now absent and tile 1 is cut to 3 bytes. A window 32 wide avoids tile 1, and one
    // column more reaches it.
    file.index[1].length = 3;
    CHECK(run(file, {0, 0, kTileSide, kHeight}) == Result::Ok);
    CHECK(run(file, {0, 0, kTileSide + 1, kHeight}) == Result::EntropyDataEnded);
    CHECK(run(file, {0, kTileSide, 2 * kTileSide, kHeight}) == Result::Ok);
    CHECK(run(file, {0, kTileSide, kWidth, kHeight}) == Result::SegmentNotIndexed);

    file.index.clear();
    CHECK(run(file, {0, 0, kWidth, kHeight}) == Result::NoSegmentData);
}

TEST_CASE("A block of tables ends at its scan header, and must hold its segments whole") {
    Segments segments = JpegSegments(BlankDctImage(8, 8, kGray));
    Remove(segments, code::kDht);
    Engine engine(Join(segments));
    SegmentsSeen seen;
    CHECK(ReadTablesAt(*engine, 0, 1000, seen) == Result::Ok);
    CHECK((seen.dqt && seen.sos && !seen.dht));
    // Stopping one byte before the scan data cuts the scan header itself, which is refused
    // although the tables in front of it are whole.
    CHECK(ReadTablesAt(*engine, 0, ScanDataOffset(segments) - 1, seen) == Result::UnsupportedStream);
    CHECK(ReadTablesAt(*engine, 1, 1000, seen) == Result::UnsupportedStream);
    CHECK(ReadTablesAt(*engine, -2, 1000, seen) == Result::BytesMissing);
}

TEST_CASE("Behind the tables that follow a WANG comment, the header goes on in the first segment") {
    const DctImage image = Quantize(MakePicture(24, 16, 1), kGray);
    Segments segments = JpegSegments(image, {.extras = {CommentSegment("WANG01")}});
    const auto scan = Find(segments, code::kSos);
    TiledFile file;
    // The closing segment follows the tables directly here. The scan header and its data go into a
    // second part, which the decoder finds through the index.
    file.Append(Concatenate({Join({segments.begin(), scan}), Join({&segments.back(), 1})}));
    const IndexedSegment data = file.Append(Join({scan, segments.end()}));
    Engine engine(file.bytes);
    InstallIndex(engine, {data});
    CHECK(engine.Decode() == PlainPicture(image, 8));
}

TEST_CASE("A container may name a predefined quantisation table for a grey image") {
    // Has to match what the decoder uses for index 5. The stream is quantised with these values
    // but carries no table, so a difference would alter the pixels compared below.
    constexpr Quantizers kFinest{4, 4,  4,  4, 4, 4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5,  5, 5, 11,
                                 5, 5,  6,  5, 5, 6,  7,  6,  6,  6,  6,  6,  6,  7,  8,  7,  8,  8,  8,  7, 8, 9,
                                 9, 10, 10, 9, 9, 11, 12, 13, 12, 11, 14, 16, 16, 14, 20, 21, 20, 27, 27, 36};
    const DctImage gray = Quantize(MakePicture(24, 16, 1, Pattern::Noise), kGray, {kFinest});
    const auto run = [](const DctImage& image, int table) {
        Segments segments = JpegSegments(image, {.omitDht = true});
        Remove(segments, code::kDqt);
        Engine engine(Join(segments));
        engine->flags.Set(StreamFlag::Nitf);
        engine->streamTables.predefinedQuantIndex = table;
        RETURN_IF_ERROR(engine.Run());
        CHECK(engine.Frame().ToPicture() == PlainPicture(image, 8));
        return Result::Ok;
    };
    CHECK(run(gray, 5) == Result::Ok);
    CHECK(run(gray, 0) == Result::InvalidQuantTable);
    CHECK(run(gray, 6) == Result::InvalidQuantTable);
    CHECK(run(BlankDctImage(8, 8, k444, {kFinest}), 5) == Result::InvalidQuantTable);
}

}  // namespace vexa::test
