/*
 * Runs whole lossless encodings and checks the coded bits or the decoded picture. The first test
 * pins down the prediction of each sample in a picture of four. The second takes the counts of one
 * run, fits a table to them and encodes the same picture with that table.
 */
#include <numeric>

#include "tests/codec/encode/encoding.h"

namespace vexa::test {
namespace {

TEST_CASE("Samples are predicted from the left, from above at the start of a row, and afresh after a restart") {
    // The first sample is predicted as 32768, the middle of 16 bits, and the 3 from the 0 above
    // it.
    const Picture picture{2, 2, 1, 16, {0, 1, 3, 0}};
    PreparedImage prepared(picture, ColorType::LosslessGray16);
    SUBCASE("without restarts") {
        // -32768 is category 16 alone: 11111111111110. Then 1: 010 1, then 3: 011 11, then -3: 011 00.
        Segments segments = Split(prepared.Run());
        // The fourth byte selects predictor 1, the sample to the left.
        CHECK(Find(segments, code::kSos)->payload == Bytes{1, 1, 0, 1, 0, 0});
        CHECK(Find(segments, code::kSos)->data == Bytes{0xFF, 0, 0b1111'1001, 0b0101'1110, 0b1100'1111});
    }
    SUBCASE("with one for each row") {
        // The second row opens with -32765: 1111111111110 and 000000000000010.
        prepared.context.frame.restartInterval = 2;
        Segments segments = Split(prepared.Run());
        CHECK(Find(segments, code::kRst0)->data == Bytes{0xFF, 0, 0b1111'0000, 0, 0b0010'0110, 0b0111'1111});
        CHECK(Find(segments, code::kRst0 + 1)->data.empty());
    }
}

TEST_CASE("A pass that gathers statistics counts every sample, and its table makes the next pass smaller") {
    const Picture picture = MakePicture(300, 9, 3, Pattern::Noise);
    PreparedImage prepared(picture, ColorType::LosslessRGB24);
    EncoderContext& context = prepared.context;
    // Both runs need the same interval, since a restart changes predictions and with them the
    // categories that are counted.
    context.frame.restartInterval = picture.width;
    context.options.Set(OptionFlag::GatherStatistics);
    CHECK(prepared.Run() == Bytes{0xFF, code::kEoi});
    const SymbolCounts& counts = context.statistics.DC(0);
    // Each sample yields one category, and all three channels share table 0: 300 x 9 x 3 = 8100
    // counts.
    CHECK(std::accumulate(counts.begin(), counts.end(), size_t{0}) == picture.samples.size());
    REQUIRE(OptimizeHuffmanTables(context.script.Current(), context.flags, context.statistics, context.tables,
                                  context.ownedTables) == Result::Ok);

    PreparedImage fitted(picture, ColorType::LosslessRGB24);
    fitted.context.frame.restartInterval = picture.width;
    fitted.context.requestedTables = context.tables;
    const Bytes stream = fitted.Run();
    // The fitted stream has to win although it also carries the restart markers.
    CHECK(stream.size() < PreparedImage(picture, ColorType::LosslessRGB24).Run().size());
    CHECK(DecodeLike(stream, picture) == picture);
}

}  // namespace
}  // namespace vexa::test
