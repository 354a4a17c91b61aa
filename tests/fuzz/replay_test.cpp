/*
 * Replays seeds, regression cases and damaged corpus files through the fuzz targets as ordinary
 * tests.
 */
#include <doctest/doctest.h>

#include "fuzz/samples.h"

namespace vexa::fuzz {
namespace {

void Replay(const Samples& samples) {
    for (const Sample& sample : samples) {
        INFO(std::string(sample.target.name), ": ", sample.name);
        Result result{};
        CHECK_NOTHROW(result = sample.target.run(sample.input));
        // A sample without an expected result only has to get through its target without an
        // exception.
        if (sample.expected) CHECK(result == *sample.expected);
    }
}

TEST_CASE("Every seed gets through its target") {
    Replay(MakeSeeds());
}

TEST_CASE("What once broke a promise does so no more") {
    Replay(MakeRegressionCases());
}

TEST_CASE("The damaged files of the corpus break no promise") {
    Replay(LoadCorpusSeeds(true));
}

}  // namespace
}  // namespace vexa::fuzz
