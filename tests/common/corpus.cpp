/*
 * Finds the test files through a manifest and reads them and their reference pictures. LoadCorpus
 * takes the names of the columns from the first line, and ParseLine turns each later line into a
 * CorpusFile. Its Read and ReadReference then load the contents on demand, with paths that start
 * at the same folder. Failures surface as exceptions, so a test cannot go on with half a file.
 */
#include "tests/common/corpus.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace vexa::test {
namespace {

std::string CorpusFolder() {
    const char* folder = std::getenv("VEXA_CORPUS");
    // An unset variable becomes an empty string, since a std::string must not be made from a null
    // pointer.
    return folder != nullptr ? folder : "";
}

std::ifstream Open(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("Cannot read " + path);
    return file;
}

std::vector<std::string> SplitAtTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream stream(line);
    // A dash stands for an empty cell. Reading is binary, so the manifest needs plain line feeds:
    // a carriage return would stay in the last cell.
    for (std::string cell; std::getline(stream, cell, '\t');) cells.push_back(cell == "-" ? "" : cell);
    return cells;
}

int ToNumber(const std::string& text) {
    int number = 0;
    // from_chars leaves the number alone when it finds no digits, so an empty cell gives 0.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

CorpusFile ParseLine(const std::vector<std::string>& columns, const std::string& line) {
    const std::vector<std::string> values = SplitAtTabs(line);
    std::map<std::string, std::string> cells;
    // Cells are found by the name of their column, so the columns may come in any order and others
    // may be added. A line with too few cells makes at() throw.
    for (size_t i = 0; i < columns.size(); ++i) cells[columns[i]] = values.at(i);
    return {.path = cells.at("path"),
            .process = cells.at("process"),
            .precision = ToNumber(cells.at("precision")),
            .width = ToNumber(cells.at("width")),
            .height = ToNumber(cells.at("height")),
            .components = ToNumber(cells.at("components")),
            .sampling = cells.at("sampling"),
            .scans = ToNumber(cells.at("scans")),
            .hasDht = cells.at("has_dht") == "yes",
            .hasDnl = cells.at("has_dnl") == "yes",
            .reference = cells.at("reference")};
}

}  // namespace

Bytes CorpusFile::Read() const {
    return ReadWholeFile(CorpusFolder() + "/" + path);
}

Picture CorpusFile::ReadReference() const {
    return ReadPortableMap(CorpusFolder() + "/" + reference);
}

std::vector<CorpusFile> LoadCorpus(std::string_view user) {
    if (CorpusFolder().empty()) {
        std::printf("NOT RUN, because VEXA_CORPUS is not set: %s\n", std::string(user).c_str());
        return {};
    }
    std::ifstream manifest = Open(CorpusFolder() + "/manifest.tsv");
    std::string line;
    std::getline(manifest, line);
    const std::vector<std::string> columns = SplitAtTabs(line);
    std::vector<CorpusFile> files;
    while (std::getline(manifest, line)) files.push_back(ParseLine(columns, line));
    // With the variable set, an empty list would let the tests pass without having checked
    // anything.
    if (files.empty()) throw std::runtime_error("The manifest of the corpus lists no files.");
    return files;
}

Bytes ReadWholeFile(const std::string& path) {
    std::ostringstream contents;
    // The temporary stream lives until the end of this statement, which is long enough for the
    // copy.
    contents << Open(path).rdbuf();
    return {contents.view().begin(), contents.view().end()};
}

Picture ReadPortableMap(const std::string& path) {
    std::ifstream file = Open(path);
    std::string magic;
    int width = 0;
    int height = 0;
    unsigned maxValue = 0;
    (file >> magic >> width >> height >> maxValue).ignore();
    if (!file || (magic != "P5" && magic != "P6")) throw std::runtime_error(path + " is not a binary PGM or PPM file.");
    // The precision follows from the largest value: 255 gives 8 bits, 4095 gives 12 and 65535
    // gives 16.
    Picture picture = BlankPicture(width, height, magic == "P5" ? 1 : 3, static_cast<int>(std::bit_width(maxValue)));
    for (uint16_t& sample : picture.samples) {
        // Samples above 8 bits take two bytes, the high one first. It is read in a statement of
        // its own to fix the order of the two calls.
        const int high = maxValue > 255 ? file.get() : 0;
        sample = high * 256 + file.get();
    }
    // One check after the loop is enough, because a failed read leaves the stream in its failed
    // state and the picture is then thrown away.
    if (!file) throw std::runtime_error(path + " ends early.");
    return picture;
}

}  // namespace vexa::test
