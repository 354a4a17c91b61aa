/*
 * Drives the progressive building blocks through complete scan scripts and compares the result
 * with the stream of one sequential scan. CompressInScans runs the encoder once, which counts the
 * symbols of the first scan, then starts the output again and calls WriteScan for each scan.
 * WriteScan makes two passes over the bands, one to count and one to write, with the fitting of
 * the tables between them; for the first scan the counting pass is already done. Everything passes
 * through the one EncoderContext, so the order of these steps matters.
 */
#include "codec/encode/progressive_coder.h"

#include <algorithm>

#include "tests/codec/encode/encoding.h"
#ifdef VEXA_HAS_PEER
#include "tests/common/peer.h"
#endif

namespace vexa::test {
namespace {

Result PassOverBands(EncoderContext& context) {
    RETURN_IF_ERROR(StartEntropyCoding(context));
    RewindBands(context.bands);
    do {
        // No rows are handed over, because the coefficients are in the context since the first
        // run.
        const BandRect area = Intersect(context.bands.band, {0, 0, context.frame.width, context.frame.height});
        RETURN_IF_ERROR(CompressProgressive(context, area, {}));
    } while (AdvanceBand(context.bands) != BandStep::Done);
    // A run of empty blocks can still be open after the last band. It must be counted or coded
    // before the writer pads its last byte.
    RETURN_IF_ERROR(FlushScanEOBRun(context));
    return FinishBitWriter(context.entropy.writer);
}

// CompressRows has counted the first scan.
Result WriteScan(EncoderContext& context) {
    ScanScriptEntry& scan = context.script.entries[context.script.index];
    const bool first = context.script.index == 0;
    if (!first) {
        InitHuffStatistics(scan, context.statistics);
        RETURN_IF_ERROR(PassOverBands(context));
    }
    RETURN_IF_ERROR(
        OptimizeHuffmanTables(scan, context.flags, context.statistics, context.tables, context.ownedTables));
    // The start of the image includes the tables and the SOS of the first scan; later scans write
    // both themselves.
    RETURN_IF_ERROR(first ? WriteImageStart(context, true) : WriteDHT(context.sink, context, scan));
    if (!first) RETURN_IF_ERROR(WriteSOS(context, scan));
    // This turns the second pass from counting to writing, so it has to stand after the counting
    // and before the return.
    scan.gatherStatistics = false;
    return PassOverBands(context);
}

// The driver that the building blocks are meant for: every scan of the script, each with tables fitted to it.
Bytes CompressInScans(PreparedImage& prepared, int level) {
    EncoderContext& context = prepared.context;
    context.flags.Set(StreamFlag::Progressive);
    context.script.level = level;
    CHECK(prepared.Run() == Bytes{0xFF, code::kEoi});
    // Drops the lone EOI that the counting run has left, so that the stream begins with the image.
    REQUIRE(RewindOutput(context.sink) == Result::Ok);
    // The bound comes from the script and not from the argument: a level of -1 would allow no scan
    // at all, and the run before has put the real number in its place.
    for (; context.script.index < context.script.level; ++context.script.index) {
        REQUIRE(WriteScan(context) == Result::Ok);
    }
    REQUIRE(WriteEOI(context.entropy.writer) == Result::Ok);
    REQUIRE(CommitOutputChunk(context.sink) == Result::Ok);
    return prepared.Written();
}

// Both streams hold the same coefficients, so a decoder must give the same picture for them.
Bytes CheckAgainstOneScan(const Picture& picture, ColorType colorType, int level, int restartInterval = 0) {
    INFO("type ", colorType, ", level ", level, ", restarts ", restartInterval, ", width ", picture.width);
    const Bytes sequential = PreparedImage(picture, colorType).Run();
    PreparedImage prepared(picture, colorType);
    prepared.context.frame.restartInterval = restartInterval;
    Bytes scans = CompressInScans(prepared, level);
    CHECK(DecodeLike(scans, picture) == DecodeLike(sequential, picture));
#ifdef VEXA_HAS_PEER
    if (picture.precision == 8) {
        const PeerDecoded peer = PeerDecode(scans);
        CHECK(peer.warnings == 0);
        CHECK(peer.picture == PeerDecode(sequential).picture);
    }
#endif
    return scans;
}

TEST_CASE("Every script sends all the coefficients, in as many scans as its level") {
    struct Row {
        ColorType colorType;
        int channels, precision, sequentialLevels;
    };
    for (const Row& row : {Row{ColorType::Gray, 1, 8, 1},
                           {ColorType::Gray, 1, 12, 1},
                           {ColorType::YCC420, 3, 8, 3},
                           {ColorType::YCC422, 3, 8, 3},
                           {ColorType::FourComponents420, 4, 8, 4}}) {
        for (int level = 1; level <= kMaxProgressiveLevel; ++level) {
            const Picture picture = MakePicture(37, 35, row.channels, Pattern::FlatBottom, row.precision);
            const Bytes codes = MarkerCodes(CheckAgainstOneScan(picture, row.colorType, level));
            CHECK(std::ranges::count(codes, code::kSos) == level);
            // Up to one scan for each component the stream stays sequential, and further scans
            // need a progressive frame. YCC420 thus has no SOF2 at levels 1 to 3 and one from
            // level 4 on.
            CHECK(std::ranges::count(codes, code::kSof2) == (level > row.sequentialLevels ? 1 : 0));
            CheckAgainstOneScan(picture, row.colorType, level, 3);
            CheckAgainstOneScan(MakePicture(1, 1, row.channels, Pattern::Noise, row.precision), row.colorType, level);
        }
    }
}

TEST_CASE("Runs end before they outgrow their symbol or the store of correction bits") {
    // The picture has 182 x 182 = 33124 blocks without AC coefficients, more than the 32767 that
    // one run can cover, so a second run must take the other 357.
    CheckAgainstOneScan(MakePicture(1456, 1456, 1, Pattern::Flat), ColorType::Gray, 2);

    // Identical blocks whose coefficients are all sent in the first scans, and so only corrected in the later ones.
    Picture checks = BlankPicture(256, 64, 1);
    // No coefficient becomes nonzero in the later scans, so nothing interrupts a run, and the
    // correction bits of 256 blocks pile up until the encoder ends it.
    for (int y = 0; y < checks.height; ++y) {
        for (int x = 0; x < checks.width; ++x) checks.At(x, y) = (x + y) % 2 * 255;
    }
    CheckAgainstOneScan(checks, ColorType::Gray, 6);
    CheckAgainstOneScan(MakePicture(64, 64, 3, Pattern::Noise), ColorType::YCC444, -1);
}

TEST_CASE("A scan of one component needs whole rows of blocks") {
    PreparedImage prepared(MakePicture(32, 8, 1), ColorType::Gray);
    prepared.context.flags.Set(StreamFlag::Progressive);
    // Half the width would give bands of two blocks out of four, but a scan of one component codes
    // its blocks row by row across the whole picture.
    prepared.context.bandRequest.widthLimit = 16;
    CHECK(prepared.TryRun() == Result::InvalidBandLimit);
}

}  // namespace
}  // namespace vexa::test
