// The optional collection of third-party JPEG files in the folder that VEXA_CORPUS names, and its manifest.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/common/picture.h"

namespace vexa::test {

// One line of manifest.tsv. A number that the manifest does not give is 0.
struct CorpusFile {
    std::string path;     // From the corpus folder.
    std::string process;  // baseline, extended, progressive, lossless, arithmetic, jpeg-ls or damaged.
    int precision = 0;
    int width = 0;
    int height = 0;
    int components = 0;
    std::string sampling;
    int scans = 0;
    bool hasDht = false;
    bool hasDnl = false;
    std::string reference;  // The path of a PGM or PPM file, or empty.

    Bytes Read() const;
    Picture ReadReference() const;
};

// Without VEXA_CORPUS this prints that `user` did not run, and returns no files. Everything here throws
// std::runtime_error if the variable is set and a file cannot be read.
std::vector<CorpusFile> LoadCorpus(std::string_view user);

Bytes ReadWholeFile(const std::string& path);

// Reads a binary PGM or PPM file.
Picture ReadPortableMap(const std::string& path);

}  // namespace vexa::test
