/*
 * Makes and decodes DCT images by the direct formulas in double precision, as a reference for the
 * codec. Quantize converts the colours, averages the pixels for each component and transforms
 * block after block; Reconstruct goes the same way back. Coefficients and quantizers are kept in
 * zigzag order, but samples and spectra row by row, so ForwardDct and InverseDct translate between
 * the two. Components always cover whole MCUs and can therefore be larger than the picture.
 */
#include "tests/common/dct_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexa::test {
namespace {

using Matrix = std::array<double, 64>;
using ColorMatrix = std::array<std::array<double, 3>, 3>;

// clang-format off
constexpr int kAnnexKQuantizers[2][64] = {
    {16, 11, 10, 16,  24,  40,  51,  61,   12, 12, 14, 19,  26,  58,  60, 55,
     14, 13, 16, 24,  40,  57,  69,  56,   14, 17, 22, 29,  51,  87,  80, 62,
     18, 22, 37, 56,  68, 109, 103,  77,   24, 35, 55, 64,  81, 104, 113, 92,
     49, 64, 78, 87, 103, 121, 120, 101,   72, 92, 95, 98, 112, 100, 103, 99},
    {17, 18, 24, 47,  99,  99,  99,  99,   18, 21, 26, 66,  99,  99,  99, 99,
     24, 26, 56, 99,  99,  99,  99,  99,   47, 66, 99, 99,  99,  99,  99, 99,
     99, 99, 99, 99,  99,  99,  99,  99,   99, 99, 99, 99,  99,  99,  99, 99,
     99, 99, 99, 99,  99,  99,  99,  99,   99, 99, 99, 99,  99,  99,  99, 99}};
// clang-format on

// With the middle of the range taken from every sample, neither direction needs an offset.
constexpr ColorMatrix kRgbToYcc = {{{0.299, 0.587, 0.114}, {-0.168736, -0.331264, 0.5}, {0.5, -0.418688, -0.081312}}};
constexpr ColorMatrix kYccToRgb = {{{1, 0, 1.402}, {1, -0.344136, -0.714136}, {1, 1.772, 0}}};

uint16_t ToSample(double centered, int precision) {
    const int middle = 1 << (precision - 1);
    // Adding 0.5 makes the cast round to the nearest value. The clamp comes first because a double
    // outside the range of the type must not be cast: at 8 bits, 200 above the middle becomes
    // 328.5 and then 255.
    return static_cast<uint16_t>(std::clamp(centered + middle + 0.5, 0.0, 2.0 * middle - 1));
}

Picture ConvertColor(Picture picture, const ColorMatrix& matrix) {
    if (picture.channels < 3) return picture;
    const int middle = 1 << (picture.precision - 1);
    for (size_t i = 0; i < picture.samples.size(); i += picture.channels) {
        uint16_t* pixel = &picture.samples[i];
        // Copied before the loop, which overwrites the pixel while later rows of the matrix still
        // need the old values. A fourth channel stays as it is.
        const int in[] = {pixel[0] - middle, pixel[1] - middle, pixel[2] - middle};
        for (int c = 0; c < 3; ++c) {
            pixel[c] = ToSample(matrix[c][0] * in[0] + matrix[c][1] * in[1] + matrix[c][2] * in[2], picture.precision);
        }
    }
    return picture;
}

Matrix MakeBasis(bool inverse) {
    Matrix basis{};
    for (int u = 0; u < 8; ++u) {
        for (int x = 0; x < 8; ++x) {
            // These factors make the basis orthonormal, so the inverse needs no other numbers,
            // only rows and columns exchanged. A flat block of 1 gets a DC term of 8.
            const double scale = u == 0 ? std::numbers::sqrt2 / 4 : 0.5;
            basis[inverse ? 8 * u + x : 8 * x + u] = scale * std::cos((2 * x + 1) * u * std::numbers::pi / 16);
        }
    }
    return basis;
}

// Transforms the rows and transposes, so that two passes make the transform in two dimensions.
Matrix TransformRows(const Matrix& in, const Matrix& basis) {
    Matrix out{};
    for (int i = 0; i < 64; ++i) {
        if (in[i] == 0) continue;
        // The column of the input selects the row of the basis, and the row of the input becomes
        // the column of the output. The second pass thus works on the columns and also turns the
        // block upright again.
        for (int k = 0; k < 8; ++k) out[8 * k + i / 8] += in[i] * basis[i % 8 * 8 + k];
    }
    return out;
}

Coefficients ForwardDct(const Matrix& samples, const Quantizers& quantizers) {
    static const Matrix kBasis = MakeBasis(false);
    const Matrix spectrum = TransformRows(TransformRows(samples, kBasis), kBasis);
    Coefficients block{};
    for (int k = 0; k < 64; ++k) {
        // Position k counts along the zigzag for the block and the quantizers, and only the
        // spectrum needs the translation. A flat block of 10 has the DC term 80, which a step of
        // 16 turns into 5.
        block[k] = static_cast<int16_t>(std::lround(spectrum[ZigzagPositions()[k]] / quantizers[k]));
    }
    return block;
}

Matrix InverseDct(const Coefficients& block, const Quantizers& quantizers) {
    static const Matrix kBasis = MakeBasis(true);
    Matrix spectrum{};
    for (int k = 0; k < 64; ++k) spectrum[ZigzagPositions()[k]] = block[k] * quantizers[k];
    return TransformRows(TransformRows(spectrum, kBasis), kBasis);
}

// The mean of the pixels that one sample of a component stands for. The last row and column repeat beyond the edges.
double Subsample(const Picture& picture, int channel, int x, int y, ComponentFactors own, ComponentFactors max) {
    int sum = 0;
    int count = 0;
    // With factor 1 of a maximum of 2, sample 3 covers rows 6 and 7. The division comes last so
    // that uneven ratios leave no gap: factor 2 of 3 gives row 0 to the first sample and rows 1
    // and 2 to the second.
    for (int row = y * max.v / own.v; row < (y + 1) * max.v / own.v; ++row) {
        for (int column = x * max.h / own.h; column < (x + 1) * max.h / own.h; ++column, ++count) {
            sum += picture.At(std::min(column, picture.width - 1), std::min(row, picture.height - 1), channel);
        }
    }
    // The middle of the range is taken off here, as the transform expects samples centred on 0.
    return static_cast<double>(sum) / count - (1 << (picture.precision - 1));
}

Picture ReconstructPlane(const DctImage& image, const DctComponent& component) {
    const int blocksDown = image.McusDown() * component.factors.v;
    // The plane includes the padding blocks; ReconstructComponents reads only the part inside the
    // picture.
    Picture plane = BlankPicture(8 * component.blocksAcross, 8 * blocksDown, 1, image.precision);
    for (int y = 0; y < blocksDown; ++y) {
        for (int x = 0; x < component.blocksAcross; ++x) {
            const Matrix samples = InverseDct(component.Block(x, y), image.quantTables[component.quantTable]);
            for (int i = 0; i < 64; ++i) plane.At(8 * x + i % 8, 8 * y + i / 8) = ToSample(samples[i], image.precision);
        }
    }
    return plane;
}

}  // namespace

const std::array<int, 64>& ZigzagPositions() {
    static constexpr auto kPositions = [] {
        std::array<int, 64> positions{};
        int k = 0;
        for (int diagonal = 0; diagonal < 15; ++diagonal) {
            // The bounds keep row and column below 8 on the diagonals past the corner.
            for (int i = std::max(0, diagonal - 7); i <= std::min(diagonal, 7); ++i) {
                // Odd diagonals run downwards with i as the row, even ones upwards with i as the
                // column. The first positions are therefore 0, then 1 and 8, then 16, 9 and 2.
                positions[k++] = diagonal % 2 == 1 ? 8 * i + diagonal - i : 8 * (diagonal - i) + i;
            }
        }
        return positions;
    }();
    return kPositions;
}

ComponentFactors DctImage::MaxFactors() const {
    ComponentFactors max;
    for (const DctComponent& component : components) {
        max = {std::max(max.h, component.factors.h), std::max(max.v, component.factors.v)};
    }
    return max;
}

int DctImage::McusAcross() const {
    // Rounds up: a width of 37 with a factor of 2 gives 36 / 16 + 1 = 3 MCUs.
    return (width - 1) / (8 * MaxFactors().h) + 1;
}

int DctImage::McusDown() const {
    return (height - 1) / (8 * MaxFactors().v) + 1;
}

std::vector<Quantizers> ScaledQuantTables(int scale) {
    std::vector<Quantizers> tables(2);
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < 64; ++k) {
            // A scale of 50 keeps the Annex K values and 25 halves them, so 16 becomes 8. At a
            // scale of 3 the same entry would drop to 0, by which ForwardDct cannot divide, and
            // the minimum makes it 2.
            tables[t][k] = std::max(kAnnexKQuantizers[t][ZigzagPositions()[k]] * scale / 50, 2);
        }
    }
    return tables;
}

Quantizers UniformQuantizers(int step) {
    Quantizers quantizers;
    quantizers.fill(step);
    return quantizers;
}

DctImage BlankDctImage(int width, int height, const Sampling& sampling, const std::vector<Quantizers>& quantTables,
                       int precision) {
    DctImage image{width, height, precision, quantTables};
    for (const ComponentFactors factors : sampling) {
        const int id = static_cast<int>(image.components.size()) + 1;
        // Components 2 and 3 share the second table if there is one; a fourth goes back to the
        // first.
        image.components.push_back({id, factors, (id == 2 || id == 3) && quantTables.size() > 1 ? 1 : 0});
    }
    // Needs a loop of its own, because the number of MCUs depends on the largest factors among all
    // the components. At 37 x 35 with factors of 2 x 2 for the first, there are 3 x 3 MCUs and 6 x
    // 6 blocks for it.
    for (DctComponent& component : image.components) {
        component.blocksAcross = image.McusAcross() * component.factors.h;
        component.blocks.resize(static_cast<size_t>(component.blocksAcross) * image.McusDown() * component.factors.v);
    }
    return image;
}

DctImage QuantizeComponents(const Picture& components, const Sampling& sampling,
                            const std::vector<Quantizers>& quantTables) {
    DctImage image = BlankDctImage(components.width, components.height, sampling, quantTables, components.precision);
    const ComponentFactors max = image.MaxFactors();
    for (int c = 0; c < std::ssize(sampling); ++c) {
        DctComponent& component = image.components[c];
        for (int b = 0; b < std::ssize(component.blocks); ++b) {
            // Blocks are stored row by row: with 6 across, block 7 starts at column 8 and row 8.
            const int left = b % component.blocksAcross * 8;
            const int top = b / component.blocksAcross * 8;
            Matrix samples;
            for (int i = 0; i < 64; ++i) {
                samples[i] = Subsample(components, c, left + i % 8, top + i / 8, component.factors, max);
            }
            component.blocks[b] = ForwardDct(samples, quantTables[component.quantTable]);
        }
    }
    return image;
}

DctImage Quantize(const Picture& picture, const Sampling& sampling, const std::vector<Quantizers>& quantTables) {
    return QuantizeComponents(ConvertColor(picture, kRgbToYcc), sampling, quantTables);
}

Picture ReconstructComponents(const DctImage& image) {
    const int count = static_cast<int>(image.components.size());
    const ComponentFactors max = image.MaxFactors();
    Picture picture = BlankPicture(image.width, image.height, count, image.precision);
    for (int c = 0; c < count; ++c) {
        const ComponentFactors own = image.components[c].factors;
        const Picture plane = ReconstructPlane(image, image.components[c]);
        for (int y = 0; y < image.height; ++y) {
            // Repeats the nearest stored sample without smoothing: at half width, pixels 6 and 7
            // both take sample 3.
            for (int x = 0; x < image.width; ++x) picture.At(x, y, c) = plane.At(x * own.h / max.h, y * own.v / max.v);
        }
    }
    return picture;
}

Picture Reconstruct(const DctImage& image) {
    return YccToRgb(ReconstructComponents(image));
}

Picture YccToRgb(const Picture& picture) {
    return ConvertColor(picture, kYccToRgb);
}

}  // namespace vexa::test
