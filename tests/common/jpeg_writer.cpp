/*
 * Writes JPEG streams from DCT coefficients or, for the lossless process, from samples.
 * JpegSegments and LosslessSegments settle the scan script and the kind of Huffman codes, code
 * each scan into segments, and leave it to Assemble to put the headers around them. BlockCoder
 * carries the state that runs from block to block in a DCT scan: DC predictions, the end-of-band
 * run and waiting correction bits. The script functions only list scans, whose order matters
 * because a refinement builds on the scans before it.
 */
#include "tests/common/jpeg_writer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <numeric>

namespace vexa::test {
namespace {

constexpr int kZeroRunSymbol = 0xF0;
// This length has 15 bits, so its symbol is 14 << 4 = 0xE0. One block more would need 15 << 4,
// which is the zero run symbol.
constexpr int kLongestEndOfBandRun = 0x7FFF;

std::vector<int> AllComponents(size_t count) {
    std::vector<int> components(count);
    std::iota(components.begin(), components.end(), 0);
    return components;
}

// Takes the component's index, not its id. Except with the standard codes, each component has
// tables of its own.
int TableOf(int component, HuffmanCodes codes) {
    if (codes != HuffmanCodes::Standard) return component;
    return component == 1 || component == 2 ? 1 : 0;
}

// Codes the blocks of one scan: T.81 F.1.2 and G.1.2. A sequential scan is a first scan whose end-of-band runs are
// never longer than one block.
class BlockCoder {
public:
    // Keeps a reference to the scan, which must outlive the coder.
    BlockCoder(const CodedScan& scan, HuffmanCodes codes) : scan_(scan), codes_(codes) {}

    void Put(const Coefficients& block, int component) {
        const int table = TableOf(component, codes_);
        acTable_ = kAcTableClass | table;
        // The arithmetic shift rounds DC down, so -3 becomes -2 with al = 1. PutAc shifts the
        // magnitude instead, so there -3 becomes -1.
        if (scan_.ss == 0) PutDc(block[0] >> scan_.al, table, predictions_[component]);
        if (scan_.se > 0) PutAc(block);
        // In a scan that starts at 0 the run ends with the block, before the next component can
        // change acTable_.
        if (scan_.ss == 0 || endOfBandRun_ == kLongestEndOfBandRun) FlushEndOfBandRun();
    }

    void Restart() {
        // A run may not reach across a restart marker, so it goes out first.
        FlushEndOfBandRun();
        writer_.PutRestart();
        predictions_ = {};
    }

    Segments Finish(const Segment& header) {
        FlushEndOfBandRun();
        return writer_.Finish(header, codes_);
    }

private:
    void PutDc(int value, int table, int& prediction) {
        // A refinement scan sends the next bit of the value as it is, without prediction.
        if (scan_.ah > 0) return writer_.PutBits(value, 1);
        writer_.PutValue(table, 0, value - prediction);
        prediction = value;
    }

    // A coefficient that earlier scans made non-zero takes a correction bit, which follows the next symbol.
    void PutAc(const Coefficients& block) {
        const auto magnitude = [&](int k) { return std::abs(block[k]) >> scan_.al; };
        // In a refinement scan a magnitude above 1 was already non-zero one bit earlier. With al =
        // 1, a coefficient of 3 gives 1 and is new, while 5 gives 2 and takes the correction bit
        // 0.
        const auto isNew = [&](int k) { return scan_.ah == 0 ? magnitude(k) > 0 : magnitude(k) == 1; };
        const int first = std::max(scan_.ss, 1);
        int last = scan_.se;
        while (last >= first && !isNew(last)) --last;
        // The pending run covers earlier blocks, so it must precede this block's first symbol. A
        // block without new coefficients merely extends the run, and its corrections queue behind
        // the earlier ones.
        if (last >= first) FlushEndOfBandRun();
        for (int k = first, zeros = 0; k <= scan_.se; ++k) {
            if (isNew(k)) {
                writer_.PutValue(acTable_, zeros, block[k] < 0 ? -magnitude(k) : magnitude(k));
            } else if (magnitude(k) > 0) {
                // Such coefficients are neither counted as zeros nor end a run of them.
                corrections_.push_back(magnitude(k) & 1);
                // Zeros after the last new coefficient are left to the end-of-band run. Before it,
                // the sixteenth zero in a row writes a symbol: 20 zeros become one zero run and
                // then a value with a run of 4.
                continue;
            } else if (k > last || ++zeros < 16) {
                continue;
            } else {
                writer_.PutSymbol(acTable_, kZeroRunSymbol);
            }
            zeros = 0;
            // The corrections passed since the previous symbol follow the symbol and value just
            // written.
            FlushCorrections();
        }
        // A block whose last coefficient is new has no rest to skip, so it does not join the run.
        if (last < scan_.se) ++endOfBandRun_;
    }

    void FlushEndOfBandRun() {
        if (endOfBandRun_ == 0) return;
        // A run of 5 is 101 in binary, so bitCount is 2: the symbol is 0x20 and two more bits
        // follow.
        const int bitCount = static_cast<int>(std::bit_width(static_cast<unsigned>(endOfBandRun_))) - 1;
        writer_.PutSymbol(acTable_, bitCount << 4);
        writer_.PutBits(endOfBandRun_, bitCount);
        endOfBandRun_ = 0;
        FlushCorrections();
    }

    void FlushCorrections() {
        for (const uint8_t bit : corrections_) writer_.PutBits(bit, 1);
        corrections_.clear();
    }

    const CodedScan& scan_;
    HuffmanCodes codes_;
    ScanWriter writer_;
    // Indexed by component, so at most four components can be coded.
    std::array<int, 4> predictions_{};
    int acTable_ = 0;
    int endOfBandRun_ = 0;
    Bytes corrections_;
};

Segment FrameHeader(uint8_t frameCode, const DctImage& image, const JpegOptions& options) {
    // A height of 0 announces that a DNL segment will supply it. Assemble puts that after the
    // first scan.
    Bytes payload = Concatenate({BigEndian(image.precision, 1), BigEndian(options.heightInDnl ? 0 : image.height, 2),
                                 BigEndian(image.width, 2), BigEndian(image.components.size(), 1)});
    for (const DctComponent& component : image.components) {
        payload.push_back(component.id);
        payload.push_back(component.factors.h << 4 | component.factors.v);
        payload.push_back(component.quantTable);
    }
    return {frameCode, payload};
}

Segment ScanHeader(const DctImage& image, const CodedScan& scan, HuffmanCodes codes) {
    Bytes payload = BigEndian(scan.components.size(), 1);
    for (const int component : scan.components) {
        const int table = TableOf(component, codes);
        payload.push_back(image.components[component].id);
        // The DC table is in the high nibble and the AC table in the low one, which stays 0 for
        // scans without AC coefficients, the lossless ones included.
        payload.push_back(table << 4 | (scan.se > 0 ? table : 0));
    }
    for (const int field : {scan.ss, scan.se, scan.ah << 4 | scan.al}) payload.push_back(field);
    return {code::kSos, payload};
}

bool NeedsSixteenBits(const Quantizers& quantizers) {
    return std::ranges::max(quantizers) > 255;
}

Segment QuantTableSegment(int id, const Quantizers& quantizers) {
    const bool wide = NeedsSixteenBits(quantizers);
    // The high nibble tells the width of the entries. Table 1 with a quantizer of 300 starts with
    // 0x11 and stores that quantizer as 0x01, 0x2C.
    Bytes payload = BigEndian(wide ? 0x10 | id : id, 1);
    for (const int quantizer : quantizers) {
        if (wide) payload.push_back(quantizer >> 8);
        payload.push_back(quantizer & 0xFF);
    }
    return {code::kDqt, payload};
}

// The MCU of a scan with one component is one block, and such a scan leaves out blocks beyond the edges (T.81 A.2).
Segments CodeDctScan(const DctImage& image, const CodedScan& scan, HuffmanCodes codes, int restartInterval) {
    const bool interleaved = scan.components.size() > 1;
    const ComponentFactors max = image.MaxFactors();
    const ComponentFactors own = image.components[scan.components[0]].factors;
    // A 4:2:0 picture 17 pixels wide has 2 MCUs across. Alone, its luminance takes (34 - 1) / 16 +
    // 1 = 3 blocks, though 4 are stored, and its chrominance 16 / 16 + 1 = 2.
    const int across = interleaved ? image.McusAcross() : (image.width * own.h - 1) / (8 * max.h) + 1;
    const int down = interleaved ? image.McusDown() : (image.height * own.v - 1) / (8 * max.v) + 1;
    BlockCoder coder(scan, codes);
    for (int mcu = 0; mcu < across * down; ++mcu) {
        if (restartInterval > 0 && mcu > 0 && mcu % restartInterval == 0) coder.Restart();
        for (const int index : scan.components) {
            const DctComponent& component = image.components[index];
            const auto [h, v] = interleaved ? component.factors : ComponentFactors{};
            for (int i = 0; i < h * v; ++i) {
                // Within an MCU the blocks go row by row: with factors 2x2, i = 2 is the left
                // block of the lower row.
                coder.Put(component.Block(mcu % across * h + i % h, mcu / across * v + i / h), index);
            }
        }
    }
    return coder.Finish(ScanHeader(image, scan, codes));
}

// T.81 H.1.2.1. `firstRow` is where the restart interval began.
int Predict(const Picture& picture, const CodedScan& scan, int component, int x, int y, int firstRow) {
    // Neighbours lose the same low bits as the sample, since a decoder has only the shifted values
    // to predict from.
    const auto at = [&](int column, int row) { return picture.At(column, row, component) >> scan.al; };
    // The first sample of an interval is predicted as half the range, 128 for 8 bits without a
    // point transform, and the rest of that row from the left.
    if (y == firstRow) return x == 0 ? 1 << (picture.precision - scan.al - 1) : at(x - 1, y);
    if (x == 0) return at(x, y - 1);
    const int a = at(x - 1, y);
    const int b = at(x, y - 1);
    const int c = at(x - 1, y - 1);
    // The position in the array is the predictor's number, which lossless scans carry in ss.
    // Shifts round halves down where a division would round towards zero.
    const std::array predictions = {0, a, b, c, a + b - c, a + ((b - c) >> 1), b + ((a - c) >> 1), (a + b) >> 1};
    return predictions.at(scan.ss);
}

// T.81 lets an interval begin only with a row. One that begins inside a row leaves the prediction running.
ScanWriter CodeLosslessScan(const Picture& picture, const CodedScan& scan, int restartInterval) {
    ScanWriter writer;
    for (int mcu = 0, firstRow = 0; mcu < picture.width * picture.height; ++mcu) {
        const int x = mcu % picture.width;
        const int y = mcu / picture.width;
        if (restartInterval > 0 && mcu > 0 && mcu % restartInterval == 0) {
            writer.PutRestart();
            if (x == 0) firstRow = y;
        }
        for (const int component : scan.components) {
            const int sample = picture.At(x, y, component) >> scan.al;
            const int difference = sample - Predict(picture, scan, component, x, y, firstRow);
            // Differences count modulo 65536, so 60000 is coded as -5536 and the decoder's 16-bit
            // sum still comes out right.
            writer.PutValue(component, 0, static_cast<int16_t>(difference));
        }
    }
    return writer;
}

Segments Assemble(uint8_t frameCode, const DctImage& image, const std::vector<Segments>& scans,
                  const JpegOptions& options) {
    Segments stream = {{code::kSoi}};
    stream.insert(stream.end(), options.extras.begin(), options.extras.end());
    for (int id = 0; id < std::ssize(image.quantTables); ++id) {
        stream.push_back(QuantTableSegment(id, image.quantTables[id]));
    }
    stream.push_back(FrameHeader(frameCode, image, options));
    if (options.restartInterval > 0) stream.push_back({code::kDri, BigEndian(options.restartInterval, 2)});
    for (const Segments& scan : scans) {
        stream.insert(stream.end(), scan.begin(), scan.end());
        // Comparing addresses finds the first scan even if a later one has equal contents.
        if (options.heightInDnl && &scan == &scans.front()) stream.push_back({code::kDnl, BigEndian(image.height, 2)});
    }
    stream.push_back({code::kEoi});
    // Runs on the finished stream, so it also drops DHT segments that came with the extras.
    if (options.omitDht) Remove(stream, code::kDht);
    // SOI is left out because the stream has to begin with the marker itself.
    for (Segment& segment : std::span(stream).subspan(1)) segment.fillBytes = options.fillBytes;
    return stream;
}

CodedScans ScriptOf(const JpegOptions& options, size_t components) {
    return options.scans.empty() ? CodedScans{{AllComponents(components)}} : options.scans;
}

// Adds the first scan of a band with some bits held back, and the refinement scans that deliver them.
void AddBand(CodedScans& script, const std::vector<int>& components, int ss, int se, int heldBack) {
    script.push_back({components, ss, se, 0, heldBack});
    // With two bits held back, the scans have ah and al of 0 and 2, then 2 and 1, then 1 and 0.
    for (int bit = heldBack; bit > 0; --bit) script.push_back({components, ss, se, bit, bit - 1});
}

}  // namespace

CodedScans ScanPerComponent(int components) {
    CodedScans script;
    for (int c = 0; c < components; ++c) script.push_back({{c}});
    return script;
}

// DC scans may interleave the components, but progressive AC scans must have just one. Both AC
// bands stop at bit 2, so a single refinement over 1 to 63 can continue them together.
CodedScans ProgressiveScript(int components) {
    CodedScans script = {{AllComponents(components), 0, 0, 0, 1}};
    for (int c = 0; c < components; ++c) {
        script.push_back({{c}, 1, 5, 0, 2});
        script.push_back({{c}, 6, 63, 0, 2});
        script.push_back({{c}, 1, 63, 2, 1});
    }
    script.push_back({AllComponents(components), 0, 0, 1, 0});
    for (int c = components - 1; c >= 0; --c) script.push_back({{c}, 1, 63, 1, 0});
    return script;
}

CodedScans RandomProgressiveScript(int components, Random& random) {
    std::vector<int> groups[3];
    // Each component falls into exactly one group, so its DC is sent once, and empty groups add no
    // scan.
    for (int c = 0; c < components; ++c) groups[random.Between(0, 2)].push_back(c);
    CodedScans script;
    for (const std::vector<int>& group : groups) {
        if (!group.empty()) AddBand(script, group, 0, 0, random.Between(0, 2));
    }
    const int firstComponent = random.Between(0, components - 1);
    for (int c = 0; c < components; ++c) {
        for (int ss = 1, se = 0; ss <= 63; ss = se + 1) {
            // Offsets beyond 63 are clipped, which makes bands that run to the end more likely.
            // The next band starts right behind, so the bands cover 1 to 63 without gap or
            // overlap.
            se = std::min(ss + random.Between(0, 70), 63);
            AddBand(script, {(firstComponent + c) % components}, ss, se, random.Between(0, 3));
        }
    }
    if (random.Between(0, 1) == 1) {
        // Moves all first scans ahead of the refinements. Being stable, it keeps each band's
        // refinements in falling bit order and DC ahead of AC among the first scans.
        std::stable_partition(script.begin(), script.end(), [](const CodedScan& s) { return s.ah == 0; });
    }
    return script;
}

Segments JpegSegments(const DctImage& image, const JpegOptions& options) {
    const CodedScans script = ScriptOf(options, image.components.size());
    const bool progressive = std::ranges::any_of(script, [](const CodedScan& s) { return s.ss > 0 || s.se < 63; });
    // The standard tables have no symbols for longer end-of-band runs or for the larger values of
    // higher precision, so such streams get fitted codes instead.
    const bool standardFits = !progressive && image.precision == 8;
    const HuffmanCodes codes =
        options.codes == HuffmanCodes::Standard && !standardFits ? HuffmanCodes::Fitted : options.codes;
    std::vector<Segments> scans;
    for (const CodedScan& scan : script) scans.push_back(CodeDctScan(image, scan, codes, options.restartInterval));
    // Baseline also demands 8-bit quantizers. Sequential streams that miss a condition are marked
    // as extended, SOF1.
    const bool baseline = codes == HuffmanCodes::Standard && std::ranges::none_of(image.quantTables, NeedsSixteenBits);
    return Assemble(progressive ? code::kSof2 : baseline ? code::kSof0 : code::kSof1, image, scans, options);
}

Bytes WriteJpeg(const DctImage& image, const JpegOptions& options) {
    return Join(JpegSegments(image, options));
}

Segments LosslessSegments(const Picture& picture, const LosslessOptions& options) {
    // Serves only to fill the headers. It has no quantisation tables, so Assemble writes no DQT,
    // and its components keep factors of 1x1.
    DctImage frame{picture.width, picture.height, picture.precision};
    for (int c = 0; c < picture.channels; ++c) frame.components.push_back({.id = c + 1});
    // Standard must not get through: CodeLosslessScan uses the component's index as its table, and
    // TableOf agrees with that only for the other kinds.
    const HuffmanCodes codes = options.stream.codes == HuffmanCodes::Long ? HuffmanCodes::Long : HuffmanCodes::Fitted;
    std::vector<Segments> scans;
    for (const CodedScan& listed : ScriptOf(options.stream, picture.channels)) {
        // Only the component list is taken from the script. The predictor and point transform
        // replace whatever band and bits it names.
        const CodedScan scan = {listed.components, options.predictor, 0, 0, options.pointTransform};
        const ScanWriter writer = CodeLosslessScan(picture, scan, options.stream.restartInterval);
        scans.push_back(writer.Finish(ScanHeader(frame, scan, codes), codes));
    }
    return Assemble(code::kSof3, frame, scans, options.stream);
}

Bytes WriteLossless(const Picture& picture, const LosslessOptions& options) {
    return Join(LosslessSegments(picture, options));
}

}  // namespace vexa::test
