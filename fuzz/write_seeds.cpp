// write_seeds FOLDER: writes every sample to FOLDER/<target>/<name>, where libFuzzer can read it.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz/samples.h"

namespace vexa::fuzz {
namespace {

// Slashes and spaces become dashes, so that the file lands directly in its target's folder: "a/b
// c" is written as "a-b-c". Names that differ only in these letters would share a file, and the
// last one written would remain.
void WriteSample(const std::filesystem::path& root, const Sample& sample) {
    std::string name = sample.name;
    std::ranges::replace_if(
        name, [](char letter) { return letter == '/' || letter == ' '; }, '-');
    std::filesystem::create_directories(root / sample.target.name);
    std::ofstream file;
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.open(root / sample.target.name / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(sample.input.data()), std::ssize(sample.input));
    // Closing here lets a failed flush throw and reach main's handler, which returns 1; the
    // destructor would swallow the error.
    file.close();
}

}  // namespace
}  // namespace vexa::fuzz

int main(int argc, char** argv) try {
    using namespace vexa::fuzz;
    if (argc != 2) throw std::invalid_argument("Usage: write_seeds FOLDER");
    for (const Samples& samples : {MakeSeeds(), MakeRegressionCases(), LoadCorpusSeeds(false)}) {
        for (const Sample& sample : samples) WriteSample(argv[1], sample);
    }
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}
