// decode_clip FOLDER FRAME.jpg...
// Pushes JPEG frames through the registered decoder, as a Media Foundation pipeline would, and writes what comes out to
// FOLDER/frame-0001.bmp and so on. A frame that fails is explained and skipped.

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "examples/image_files.h"
#include "platform/buffer_lock.h"
#include "platform/com_ptr.h"
#include "platform/media_foundation.h"
#include "platform/time_units.h"
#include "transform/identifiers.h"

namespace vexa {
namespace {

// Decodes JPEG files through an in-process COM transform and writes each picture as a BMP file.
// wmain starts COM and Media Foundation, then DecodeClip creates one decoder and uses it for the
// whole list. For each file it negotiates types if the frame size has changed, passes the frame
// through Decode and writes the locked result. Check turns a failed HRESULT into an exception. One
// thrown for a single file is reported inside the loop, while one from the setup ends the program.
constexpr UINT32 kFramesPerSecond = 25;
// Media Foundation counts time in units of 100 ns, so at 25 frames per second a frame lasts
// 400,000 of them.
constexpr LONGLONG kFrameDuration = kTicksPerSecond / kFramesPerSecond;

// Success codes other than S_OK pass as well, such as the S_FALSE of CoInitializeEx when COM is
// already initialized on the thread.
void Check(HRESULT result, const std::string& problem = "Media Foundation reports an error") {
    if (SUCCEEDED(result)) return;
    // The sample text has the exact length of the formatted code, and sizeof adds the terminator.
    std::array<char, sizeof " (0x00000000)"> code{};
    std::snprintf(code.data(), code.size(), " (0x%08lX)", result);
    throw std::runtime_error(problem + code.data());
}

// Describes the compressed frames, then accepts the one output type that the decoder offers for them: RGB24.
void SetTypes(IMFTransform& decoder, FrameSize size) {
    // Media Foundation builds a video subtype from a fixed base GUID with the FOURCC in Data1.
    GUID subtype = MFVideoFormat_Base;
    subtype.Data1 = MAKEFOURCC('m', 'j', 'p', 'g');  // In lower case: the decoder does not take MFVideoFormat_MJPG.

    ComPtr<IMFMediaType> input;
    Check(MFCreateMediaType(input.Put()));
    Check(input->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video));
    Check(input->SetGUID(MF_MT_SUBTYPE, subtype));
    Check(input->SetUINT32(MF_MT_BITCOUNT, 24));
    Check(MFSetAttributeSize(input.Get(), MF_MT_FRAME_SIZE, size.width, size.height));
    Check(MFSetAttributeRatio(input.Get(), MF_MT_FRAME_RATE, kFramesPerSecond, 1));
    // The input type has to come first, since the output type requested below is the one offered
    // for this input.
    Check(decoder.SetInputType(0, input.Get(), 0),
          "the decoder refuses frames of " + std::to_string(size.width) + " x " + std::to_string(size.height));

    ComPtr<IMFMediaType> output;
    Check(decoder.GetOutputAvailableType(0, 0, output.Put()));
    Check(decoder.SetOutputType(0, output.Get(), 0));
    Check(decoder.ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0));
}

// A sample with one buffer. Zeros follow the content, so that the rows a truncated frame leaves out are black.
ComPtr<IMFSample> MakeSample(DWORD capacity, std::span<const uint8_t> content = {}) {
    // The content must not be longer than the capacity. Decode keeps to this: its input sample is
    // exactly as large as the frame, and its output sample starts without content.
    ComPtr<IMFMediaBuffer> buffer;
    Check(MFCreateMemoryBuffer(capacity, buffer.Put()), "there is no memory for this frame");
    const BufferLock lock(*buffer);
    Check(lock.Result());
    std::fill(std::ranges::copy(content, lock.Storage().data()).out, lock.Storage().data() + capacity, 0);
    // The length counts valid bytes, not storage, so an output sample starts at 0 whatever its
    // capacity.
    Check(buffer->SetCurrentLength(content.size()));

    ComPtr<IMFSample> sample;
    Check(MFCreateSample(sample.Put()));
    Check(sample->AddBuffer(buffer.Get()));
    return sample;
}

// One sample in, one sample out. The caller of a transform supplies both.
ComPtr<IMFMediaBuffer> Decode(IMFTransform& decoder, std::span<const uint8_t> frame, LONGLONG time) {
    const ComPtr<IMFSample> input = MakeSample(frame.size(), frame);
    Check(input->SetSampleTime(time));
    Check(input->SetSampleDuration(kFrameDuration));
    Check(input->SetUINT32(MFSampleExtension_CleanPoint, TRUE));

    MFT_OUTPUT_STREAM_INFO info{};
    // The size of the output depends on the types in force, so SetTypes must have succeeded before
    // this.
    Check(decoder.GetOutputStreamInfo(0, &info));
    const ComPtr<IMFSample> output = MakeSample(info.cbSize);

    // The slot borrows the sample through a plain pointer. `output` owns it and outlives the call.
    MFT_OUTPUT_DATA_BUFFER slot{0, output.Get(), 0, nullptr};
    DWORD status = 0;
    Check(decoder.ProcessInput(0, input.Get(), 0));
    const HRESULT result = decoder.ProcessOutput(0, 1, &slot, &status);
    Check(result, result == kDecoderFailed ? "the frame is damaged, or of a kind that does not decode to RGB24"
                                           : "the frame could not be decoded");

    ComPtr<IMFMediaBuffer> rows;
    // GetBufferByIndex adds a reference, so the buffer outlives the sample that is released on
    // return.
    Check(output->GetBufferByIndex(0, rows.Put()));
    return rows;
}

// The number has at least four digits: 7 gives frame-0007.bmp and 12345 gives frame-12345.bmp.
// Even twenty digits fit the array.
std::filesystem::path PictureName(size_t number) {
    std::array<char, 32> name{};
    std::snprintf(name.data(), name.size(), "frame-%04zu.bmp", number);
    return name.data();
}

// Returns the number of frames written.
size_t DecodeClip(const std::filesystem::path& folder, std::span<wchar_t*> files) {
    ComPtr<IMFTransform> decoder;
    Check(CoCreateInstance(CLSID_ZQVDecPRAX, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IMFTransform), decoder.PutVoid()),
          "cannot create the decoder; register it with regsvr32 vexadec.dll");
    std::filesystem::create_directories(folder);

    // Empty at first, so it differs from any size and the first readable frame sets the types.
    std::optional<FrameSize> currentSize;
    size_t written = 0;
    for (size_t index = 0; index < files.size(); ++index) {
        const std::filesystem::path file = files[index];
        try {
            const JpegFile jpeg = ReadJpegFile(file);
            if (jpeg.size != currentSize) SetTypes(*decoder, jpeg.size);
            // Reached only if SetTypes did not throw, so a newly refused size is tried again when
            // the next file has it too.
            currentSize = jpeg.size;
            // Time and file name both follow the position in the list, not the count of successes.
            // If the second file fails, the third still starts at 800,000 and becomes
            // frame-0003.bmp.
            const auto rows = Decode(*decoder, jpeg.bytes, static_cast<LONGLONG>(index) * kFrameDuration);
            const BufferLock lock(*rows);
            Check(lock.Result());
            WriteBmpFile(folder / PictureName(index + 1), jpeg.size, lock.Content());
            ++written;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", file.string().c_str(), error.what());
        }
    }
    Check(decoder->ProcessMessage(MFT_MESSAGE_NOTIFY_END_STREAMING, 0));
    return written;
}

}  // namespace
}  // namespace vexa

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: decode_clip FOLDER FRAME.jpg...\n", stderr);
        return 2;
    }
    try {
        vexa::Check(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        vexa::Check(MFStartup(MF_VERSION, MFSTARTUP_LITE));
        const std::span files(argv + 2, argv + argc);
        const size_t written = vexa::DecodeClip(argv[1], files);
        std::printf("Decoded %zu of %zu frames.\n", written, files.size());
        // DecodeClip has released the decoder by now, so nothing of it is left when Media
        // Foundation and then COM shut down, in reverse order of their start.
        MFShutdown();
        CoUninitialize();
        // The exit code is 0 only if every frame was written. A partial result gives 1, wrong
        // usage 2.
        return written == files.size() ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "decode_clip: %s\n", error.what());
        return 1;
    }
}
