// codec_bench PHOTOGRAPH-FOLDER FRAME-FOLDER
// Times our codec and libjpeg-turbo in turn on crops of the photographs, and prints the best times and their ratios.
// The frames at 1920 x 1080 and at 320 x 240 are also written to FRAME-FOLDER, for dll_bench.

#include <malloc.h>
#include <sched.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/decode/decoder_context.h"
#include "codec/decode/frame_decoder.h"
#include "codec/os/os.h"
#include "tests/common/frame_buffer.h"
#include "tests/common/jpeg_writer.h"
#include "tests/common/peer.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

// Measures decoding and encoding speed on centre crops of a folder of photographs and prints one
// line per comparison. `Run` loads the crops, writes two sets of them out as JPEG frames, and then
// drives the comparisons, first with the processors the process was given and then held to one. A
// comparison hands `MeanOver` a function that builds a `Decoding` or `Encoding` for one picture,
// takes `Work` closures from it and passes them to `BestTimes`. The closures of one object share
// its stream and pixel buffer, so they run one after another and not in parallel. A refusal by
// either codec throws, and `main` turns that into exit code 1.
struct Size {
    int width;
    int height;
};

constexpr Size kSmall{320, 240};
constexpr Size kVga{640, 480};
constexpr Size kFullHd{1920, 1080};
constexpr int kQuality = 85;
constexpr int kRounds = 25;
// A frame of 3840 x 2160 takes long enough that a few of them tell as much as all.
constexpr size_t kUltraHdPictures = 4;

using Work = std::function<void()>;
using Pictures = std::vector<Picture>;

void Require(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(what);
}

// The picture must be at least as large as `size`, otherwise `left` or `top` turns negative and
// the copy starts outside the samples. A 4000 x 3000 photograph cut to 1920 x 1080 starts at
// column 1040 and row 960.
Picture CropCenter(const Picture& photo, Size size) {
    Picture crop = BlankPicture(size.width, size.height, photo.channels);
    const int left = (photo.width - size.width) / 2;
    const int top = (photo.height - size.height) / 2;
    for (int y = 0; y < size.height; ++y) {
        std::copy_n(&photo.samples[photo.Index(left, top + y, 0)], size.width * photo.channels, &crop.At(0, y));
    }
    return crop;
}

// Four copies, so that the content is the same as at the smaller size.
Picture Quadruple(const Picture& picture) {
    Picture large = BlankPicture(2 * picture.width, 2 * picture.height, picture.channels);
    for (int y = 0; y < large.height; ++y) {
        // The row number wraps at the picture's height: with 1080 rows, row 1080 of the large
        // picture reads row 0 again. The inner loop then writes that row at x = 0 and at x =
        // `picture.width`.
        const uint16_t* row = &picture.samples[picture.Index(0, y % picture.height, 0)];
        for (const int x : {0, picture.width}) std::copy_n(row, picture.width * picture.channels, &large.At(x, y));
    }
    return large;
}

// Keeps the photographs that have three channels and cover 1920 x 1080, each cut to exactly that
// size. The extension must match ".jpg" in lower case, so "a.JPG" is passed over.
Pictures LoadPhotographs(const fs::path& folder) {
    std::vector<fs::path> paths;
    std::copy_if(fs::directory_iterator(folder), {}, std::back_inserter(paths),
                 [](const fs::path& path) { return path.extension() == ".jpg"; });
    // A directory is listed in no fixed order. Sorting keeps the frame numbers in `WriteFrames`,
    // the few pictures of `CompareProgressive` and the `pictures[0]` of the memory measurement the
    // same from run to run.
    std::ranges::sort(paths);
    Pictures crops;
    for (const fs::path& path : paths) {
        std::ifstream file(path, std::ios::binary);
        const Picture photo = PeerDecode(Bytes(std::istreambuf_iterator<char>(file), {})).picture;
        if (photo.channels == 3 && photo.width >= kFullHd.width && photo.height >= kFullHd.height) {
            crops.push_back(CropCenter(photo, kFullHd));
        }
    }
    // Later code relies on there being at least one picture: `Run` takes `pictures[0]`, and
    // `MeanOver` returns an empty vector for no pictures, which its callers index.
    Require(!crops.empty(), "the folder holds no colour JPEG of 1920 x 1080 or more");
    return crops;
}

Pictures Transform(const Pictures& pictures, const std::function<Picture(const Picture&)>& change) {
    Pictures changed;
    std::ranges::transform(pictures, std::back_inserter(changed), change);
    return changed;
}

// The best milliseconds of each piece of work. They take turns, so that a busy moment costs all of them alike.
std::vector<double> BestTimes(const std::vector<Work>& works) {
    // Starting from infinity lets the first round replace the value without a special case. The
    // minimum is kept because interruptions only add time, so the shortest run is the least
    // disturbed.
    std::vector<double> best(works.size(), std::numeric_limits<double>::infinity());
    for (int round = 0; round < kRounds; ++round) {
        for (size_t index = 0; index < works.size(); ++index) {
            const auto start = std::chrono::steady_clock::now();
            works[index]();
            const std::chrono::duration<double, std::milli> time = std::chrono::steady_clock::now() - start;
            best[index] = std::min(best[index], time.count());
        }
    }
    return best;
}

// The mean over the pictures of what `measure` gives for each.
std::vector<double> MeanOver(const Pictures& pictures,
                             const std::function<std::vector<double>(const Picture&)>& measure) {
    std::vector<double> means;
    for (const Picture& picture : pictures) {
        const std::vector<double> values = measure(picture);
        // The first picture sizes the vector with zeros and later calls change nothing, provided
        // that `measure` returns the same number of values for each picture. Every value is
        // divided before it is added: 4 ms and 6 ms over two pictures give 2 + 3 = 5 ms.
        means.resize(values.size());
        for (size_t index = 0; index < values.size(); ++index) {
            means[index] += values[index] / static_cast<double>(pictures.size());
        }
    }
    return means;
}

// Holds the calling thread to the processor it is on for as long as the object lives, then
// restores the earlier mask. On Linux a thread inherits the mask of the thread that starts it, so
// threads started meanwhile are held too, while those already running keep their own.
class PinnedToOneProcessor {
public:
    PinnedToOneProcessor() {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        // The old mask has to be read before the new one is set, and `&&` guarantees that order.
        // The other way round, `all_` would hold the single processor and the destructor would
        // restore nothing.
        Require(sched_getaffinity(0, sizeof all_, &all_) == 0 && sched_setaffinity(0, sizeof one, &one) == 0,
                "cannot set the affinity");
    }
    ~PinnedToOneProcessor() { sched_setaffinity(0, sizeof all_, &all_); }

private:
    cpu_set_t all_{};
};

// One frame and the ways to decode it.
class Decoding {
public:
    // Takes over the stream but keeps only the size of the picture, so the picture may go away
    // afterwards. Encoding happens in the caller before this point and stays out of the timings.
    Decoding(Bytes stream, const Picture& picture, int bitsPerPixel)
        : stream_(std::move(stream)),
          size_{picture.width, picture.height},
          bitsPerPixel_(bitsPerPixel),
          frame_(size_.width, -size_.height, bitsPerPixel) {}

    // As the DLL calls it for a motion JPEG type: bottom-up rows, and no side header.
    Work Ours() {
        // The closure captures `this` and not a copy, so the object must stay in place until
        // `BestTimes` has returned. The same holds for the other two closures.
        return [this] {
            Require(DecompressFrame(stream_.data(), stream_.size(), frame_.Data().data(), kFormatMotionJpeg,
                                    size_.width, -size_.height, bitsPerPixel_, nullptr) == kFrameSuccess,
                    "our decoder refused a frame");
        };
    }

    Work Peer(int dct) {
        return [this, dct] {
            // The height is positive here and `TJFLAG_BOTTOMUP` gives the row order, whereas our
            // decoder gets the order from a negative height. Both fill the same buffer in the same
            // layout. A depth other than 24 is treated as 32 bits with an unused fourth byte.
            Require(tjDecompress2(peer_.get(), stream_.data(), stream_.size(), frame_.Data().data(), size_.width,
                                  static_cast<int>(frame_.Stride()), size_.height,
                                  bitsPerPixel_ == 24 ? TJPF_BGR : TJPF_BGRX,
                                  TJFLAG_BOTTOMUP | TJFLAG_FASTUPSAMPLE | dct) == 0,
                    "the peer refused a frame");
        };
    }

    // Blocks outside the crop window are decoded but not reconstructed.
    Work EntropyOnly() {
        return [this] {
            DecoderContext context;
            // Assigning the detected processor replaces the whole structure, so the count is set
            // to 1 after it. In the other order the detected count would come back.
            context.processor = DetectProcessor();
            context.processor.count = 1;
            // For 1080 rows the window is {0, 1079, 1, 1080}, a single pixel in the last row.
            // Almost every block lies outside it, yet the entropy decoder has to work through the
            // stream to get there.
            context.cropWindow = {0, size_.height - 1, 1, size_.height};
            Require(OpenMemorySource(context, stream_, kFormatDetect, 0, nullptr) == Result::Ok &&
                        DecodeFrame(context, {frame_.Data().data(), size_.width, size_.height, bitsPerPixel_}) ==
                            Result::Ok,
                    "our decoder refused a frame");
        };
    }

private:
    Bytes stream_;
    // Members are initialised in the order of their declaration, and `frame_` is built from
    // `size_`, so `size_` must stay above it.
    Size size_;
    int bitsPerPixel_;
    FrameBuffer frame_;
    std::unique_ptr<void, int (*)(tjhandle)> peer_{tjInitDecompress(), tjDestroy};
};

void PrintRow(const std::string& name, double ours, const char* otherName, double other) {
    // The ratio is the other time over ours, so more than 1 means that we are faster: 4 ms against
    // 10 ms prints 2.50 x. The flush shows each row as soon as it is measured, even when the
    // output goes to a file or a pipe.
    std::printf("%-52s %8.3f ms  %-14s %8.3f ms  %5.2f x\n", name.c_str(), ours, otherName, other, other / ours);
    std::fflush(stdout);
}

struct Sequential {
    const char* name;
    const Sampling& sampling;
};

const Sequential kSamplings[] = {{"4:2:2", k422}, {"4:2:0", k420}};

std::string SizeName(Size size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// Against the peer's faster DCT, which differs from one picture to the next.
void CompareDecoding(const std::string& name, const Pictures& pictures, const PeerOptions& options,
                     int bitsPerPixel = 24, Work (Decoding::*ours)() = &Decoding::Ours) {
    const std::vector<double> times = MeanOver(pictures, [&](const Picture& picture) {
        Decoding frame(PeerEncode(picture, options), picture, bitsPerPixel);
        return BestTimes({(frame.*ours)(), frame.Peer(TJFLAG_FASTDCT), frame.Peer(TJFLAG_ACCURATEDCT)});
    });
    // The smaller of the two means is taken, not the mean of the smaller times. If the fast DCT
    // takes 10 and 14 ms on two pictures and the accurate one 12 and 9, the row shows 10.5 ms.
    PrintRow(name, times[0], "libjpeg-turbo", std::min(times[1], times[2]));
}

void CompareSamplingsAndFormats(const std::string& what, const Pictures& pictures) {
    for (const Sequential& sequential : kSamplings) {
        for (const int bits : {24, 32}) {
            CompareDecoding(what + ", " + sequential.name + " to BGR" + std::to_string(bits), pictures,
                            {.sampling = sequential.sampling}, bits);
        }
    }
}

// Against the peer, and against ourselves on the same pictures without restarts.
void CompareRestarts(const Pictures& pictures, int interval) {
    const std::vector<double> times = MeanOver(pictures, [interval](const Picture& picture) {
        Decoding restarts(PeerEncode(picture, {.restartInterval = interval}), picture, 24);
        Decoding plain(PeerEncode(picture), picture, 24);
        // All four take turns within one call, so the run without restarts meets the same
        // conditions as the one with them. In the second row 5 ms with restarts and 4 ms without
        // print 0.80 x, and the distance from 1 is what the restarts cost.
        return BestTimes(
            {restarts.Ours(), restarts.Peer(TJFLAG_FASTDCT), restarts.Peer(TJFLAG_ACCURATEDCT), plain.Ours()});
    });
    const std::string name = "1080p, a restart every " + std::to_string(interval) + " MCUs";
    PrintRow(name, times[0], "libjpeg-turbo", std::min(times[1], times[2]));
    PrintRow(name, times[0], "ours without", times[3]);
}

void CompareUltraHd(const Pictures& pictures) {
    const std::vector<double> times = MeanOver(pictures, [](const Picture& picture) {
        const Picture large = Quadruple(picture);
        Decoding ultraHd(PeerEncode(large), large, 24);
        Decoding fullHd(PeerEncode(picture), picture, 24);
        return BestTimes({ultraHd.Ours(), fullHd.Ours()});
    });
    // The large frame has four times the pixels, so a quarter of its time compares directly with a
    // 1080p frame. 10 ms against 2 ms gives 2.5 ms and 0.80 x, which means more time per pixel at
    // the larger size.
    PrintRow("a quarter of 3840 x 2160", times[0] / 4, "ours at 1080p", times[1]);
}

void CompareProgressive(const Pictures& pictures) {
    CompareDecoding("1080p progressive, 4:2:2 to BGR24", pictures, {.progressive = true});
    // The minimum keeps the end iterator within the vector when the folder gave fewer than four
    // pictures.
    const Pictures few(pictures.begin(), pictures.begin() + std::min(pictures.size(), kUltraHdPictures));
    CompareDecoding("3840 x 2160 progressive, 4:2:0 to BGR24", Transform(few, Quadruple),
                    {.sampling = k420, .progressive = true});
}

// One picture and the ways to encode it.
class Encoding {
public:
    // The output buffer is twice the size of the pixels because it has to hold whatever either
    // encoder writes, and the peer is told not to reallocate it. It is sized from `frame_`, which
    // must therefore be declared before `stream_`.
    explicit Encoding(const Picture& picture)
        : size_{picture.width, picture.height},
          frame_(FrameBuffer::FromPicture(picture, 24, true)),
          stream_(frame_.Data().size() * 2) {}

    size_t Ours(int quality) {
        const BitmapInfoHeader header{sizeof header, size_.width, size_.height, 1, 24, 0, 0, 0, 0, 0, 0};
        // Goes in as the room in the buffer and comes back as the length of the stream. The stream
        // itself is overwritten by the next call; only its length is used.
        uint32_t size = stream_.size();
        Require(CompressFrame(frame_.Data().data(), &header, stream_.data(), &size, quality, 0, kFormatJpeg422, nullptr,
                              0) == kFrameSuccess,
                "our encoder refused a picture");
        return size;
    }

    size_t Peer(int dct) {
        // `tjCompress2` takes the address of the buffer pointer because it may replace the buffer.
        // `TJFLAG_NOREALLOC` rules that out, so a local copy of the pointer is enough and the
        // vector keeps its memory.
        unsigned char* out = stream_.data();
        unsigned long size = stream_.size();
        Require(
            tjCompress2(peer_.get(), frame_.Data().data(), size_.width, static_cast<int>(frame_.Stride()), size_.height,
                        TJPF_BGR, &out, &size, TJSAMP_422, kQuality, TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC | dct) == 0,
            "the peer refused a picture");
        return size;
    }

    // The coarsest of our qualities whose output is no smaller than the peer's.
    int QualityOfEqualSize() {
        const size_t target = Peer(TJFLAG_FASTDCT);
        // Our numbers run the other way from the peer's: a higher one is coarser and gives a
        // smaller stream. The search stops at the first step that falls below the target, so with
        // a target of 300 KB and sizes of 310, 302 and 296 KB at 10, 11 and 12 it returns 11. If 3
        // is already too small, 2 is returned without being tried.
        int quality = 2;
        while (quality < UINT8_MAX && Ours(quality + 1) >= target) ++quality;
        return quality;
    }

private:
    Size size_;
    FrameBuffer frame_;
    Bytes stream_;
    std::unique_ptr<void, int (*)(tjhandle)> peer_{tjInitCompress(), tjDestroy};
};

void CompareEncoding(const Pictures& pictures) {
    const std::vector<double> times = MeanOver(pictures, [](const Picture& picture) {
        Encoding frame(picture);
        // Found once per picture and before the clock starts, since it can take hundreds of
        // encodings.
        const int quality = frame.QualityOfEqualSize();
        return BestTimes({[&] { frame.Ours(quality); }, [&] { frame.Peer(TJFLAG_FASTDCT); },
                          [&] { frame.Peer(TJFLAG_ACCURATEDCT); }});
    });
    PrintRow("encoding BGR24 to 4:2:2, at equal size", times[0], "libjpeg-turbo", std::min(times[1], times[2]));
}

void MeasureLossless(const Pictures& pictures) {
    const double time = MeanOver(pictures, [](const Picture& picture) {
        Decoding frame(WriteLossless(picture), picture, 24);
        return BestTimes({frame.Ours()});
    })[0];
    // Pixels per millisecond divided by 1000 are millions per second: 2,073,600 pixels in 10 ms
    // print 207. The pixel count is a constant, so the pictures passed in must be the 1920 x 1080
    // crops.
    std::printf("%-52s %8.3f ms  %.0f million pixels a second\n", "lossless to BGR24", time,
                kFullHd.width * kFullHd.height / time / 1000);
}

// What the heap has grown by once the last row is written: by then the decoder has freed nothing.
void MeasureMemory(const std::string& threads, const Picture& picture) {
    // glibc counts blocks that it maps directly in `hblkhd` and not in `uordblks`, so large
    // buffers would be missing without the second term.
    const auto heapInUse = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
    Bytes stream = PeerEncode(picture);
    FrameBuffer frame(picture.width, picture.height, 24);
    std::vector<uint8_t*> rows(picture.height);
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = &frame.Data()[y * frame.Stride()];

    // The row table above is already allocated here, so the growth doesn't include it, and its
    // size is added by hand below. The context must still be alive when the heap is read the
    // second time.
    const size_t before = heapInUse();
    const auto context = std::make_unique<DecoderContext>();
    context->processor = DetectProcessor();
    // Workers are allowed in both calls from `Run`. The `threads` text only labels the row; what
    // differs between the calls is the affinity of the process at that moment.
    context->options.Set(OptionFlag::AllowWorkers);
    BandRect finished;
    Require(OpenMemorySource(*context, stream, kFormatDetect, 0, nullptr) == Result::Ok &&
                BeginDecode(*context) == Result::Ok && DecodeRows(*context, rows, finished) == Result::Ok,
            "our decoder refused a frame");
    std::printf("%-52s %8zu KB\n", ("heap for one frame, " + threads).c_str(),
                (heapInUse() - before + rows.size() * sizeof(uint8_t*)) / 1024);
}

void WriteFrames(const Pictures& pictures, const fs::path& folder) {
    fs::create_directories(folder);
    for (size_t index = 0; index < pictures.size(); ++index) {
        const Bytes stream = PeerEncode(pictures[index]);
        std::ofstream file(folder / ("frame-" + std::to_string(index) + ".jpg"), std::ios::binary);
        Require(file.write(reinterpret_cast<const char*>(stream.data()), std::ssize(stream)).good(),
                "cannot write a frame");
    }
}

// What else the machine was doing: the mean number of runnable threads over the last minute.
std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string minute;
    return file >> minute ? minute : "unknown";
}

void PrintHeading(const char* heading) {
    std::printf("\n%s\n", heading);
}

void Run(const fs::path& photographs, const fs::path& frames) {
    const Pictures pictures = LoadPhotographs(photographs);
    const auto crops = [&](Size size) {
        // Cuts from the 1080p crops and not from the photographs, so the smaller sizes show the
        // middle of the same pictures. The 320 x 240 crop starts at column 800 and row 420.
        return Transform(pictures, [size](const Picture& picture) { return CropCenter(picture, size); });
    };
    const Pictures small = crops(kSmall);
    const Pictures vga = crops(kVga);
    WriteFrames(pictures, frames / "1080p");
    WriteFrames(small, frames / "320x240");

    std::printf(
        "The %zu-bit build on %d processors, load %s. %zu photographs at quality %d, means of the best of %d "
        "runs.\n",
        8 * sizeof(void*), GetProcessorCount(), LoadAverage().c_str(), pictures.size(), kQuality, kRounds);
    PrintHeading("As the DLL calls it, with every processor:");
    CompareSamplingsAndFormats(SizeName(kSmall), small);
    CompareSamplingsAndFormats(SizeName(kVga), vga);
    CompareSamplingsAndFormats("1080p", pictures);
    CompareProgressive(pictures);
    CompareUltraHd(pictures);
    MeasureMemory("worker pool", pictures[0]);

    PrintHeading("On one processor:");
    // Lives until the end of `Run`, so every measurement below it is pinned and none above it is.
    // Moving a comparison across this line changes what it measures.
    const PinnedToOneProcessor pinned;
    CompareSamplingsAndFormats("1080p", pictures);
    CompareRestarts(pictures, 2);
    CompareRestarts(pictures, 4);
    CompareDecoding(SizeName(kSmall) + ", 4:2:2 to BGR24", small, {});
    // Our column holds entropy decoding only, while the peer's column is still a complete decode,
    // so the ratio is not one of like with like.
    CompareDecoding("entropy decoding alone, against a whole frame", pictures, {}, 24, &Decoding::EntropyOnly);
    CompareEncoding(pictures);
    MeasureLossless(pictures);
    MeasureMemory("one processor", pictures[0]);
    std::printf("Load at the end %s.\n", LoadAverage().c_str());
}

}  // namespace
}  // namespace vexa::test

int main(int argc, char** argv) try {
    if (argc != 3) throw std::runtime_error("usage: codec_bench PHOTOGRAPH-FOLDER FRAME-FOLDER");
    vexa::test::Run(argv[1], argv[2]);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "codec_bench: %s\n", error.what());
    return 1;
}
