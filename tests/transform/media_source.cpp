#include "tests/transform/media_source.h"

#include <utility>

#include "platform/com_object.h"
#include "platform/hresult.h"

namespace vexa::test {
namespace {

template <typename Interface>
class EventGenerator : public ComObject<Interface, IMFMediaEventGenerator> {
public:
    EventGenerator() { Must(MFCreateEventQueue(events_.Put())); }

    STDMETHODIMP GetEvent(DWORD flags, IMFMediaEvent** event) override { return events_->GetEvent(flags, event); }
    STDMETHODIMP BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override {
        return events_->BeginGetEvent(callback, state);
    }
    STDMETHODIMP EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override {
        return events_->EndGetEvent(result, event);
    }
    STDMETHODIMP QueueEvent(MediaEventType type, REFGUID extended, HRESULT status, const PROPVARIANT* value) override {
        return events_->QueueEventParamVar(type, extended, status, value);
    }

    HRESULT Announce(MediaEventType type) { return QueueEvent(type, GUID_NULL, S_OK, nullptr); }
    HRESULT Announce(MediaEventType type, IUnknown& object) {
        return events_->QueueEventParamUnk(type, GUID_NULL, S_OK, &object);
    }
    HRESULT StopEvents() { return events_->Shutdown(); }

private:
    ComPtr<IMFMediaEventQueue> events_;
};

class Stream final : public EventGenerator<IMFMediaStream> {
public:
    Stream(IMFMediaSource* source, IMFMediaType* type, std::vector<Bytes> frames)
        : source_(source), frames_(std::move(frames)) {
        ComPtr<IMFMediaTypeHandler> handler;
        Must(MFCreateStreamDescriptor(0, 1, &type, descriptor_.Put()));
        Must(descriptor_->GetMediaTypeHandler(handler.Put()));
        Must(handler->SetCurrentMediaType(type));
    }

    STDMETHODIMP GetMediaSource(IMFMediaSource** source) override {
        ComPtr(source_).CopyTo(source);
        return S_OK;
    }

    STDMETHODIMP GetStreamDescriptor(IMFStreamDescriptor** descriptor) override {
        descriptor_.CopyTo(descriptor);
        return S_OK;
    }

    STDMETHODIMP RequestSample(IUnknown* /*token*/) override {
        const size_t index = requests_++;
        if (index > frames_.size()) return MF_E_END_OF_STREAM;
        if (index == frames_.size()) return Announce(MEEndOfStream);
        const auto sample = MakeSample(frames_[index]);
        RETURN_IF_FAILED(sample->SetSampleTime(static_cast<LONGLONG>(index) * kSourceFrameDuration));
        return Announce(MEMediaSample, *sample);
    }

private:
    IMFMediaSource* source_;  // The source owns the stream.
    ComPtr<IMFStreamDescriptor> descriptor_;
    std::vector<Bytes> frames_;
    std::atomic<size_t> requests_ = 0;
};

class Source final : public EventGenerator<IMFMediaSource> {
public:
    Source(IMFMediaType* type, std::vector<Bytes> frames)
        : stream_(MakeComObject<Stream>(this, type, std::move(frames))) {}

    STDMETHODIMP GetCharacteristics(DWORD* characteristics) override {
        *characteristics = 0;
        return S_OK;
    }

    STDMETHODIMP CreatePresentationDescriptor(IMFPresentationDescriptor** presentation) override {
        ComPtr<IMFStreamDescriptor> descriptor;
        RETURN_IF_FAILED(stream_->GetStreamDescriptor(descriptor.Put()));
        IMFStreamDescriptor* streams = descriptor.Get();
        RETURN_IF_FAILED(MFCreatePresentationDescriptor(1, &streams, presentation));
        return (*presentation)->SelectStream(0);
    }

    STDMETHODIMP Start(IMFPresentationDescriptor*, const GUID*, const PROPVARIANT*) override {
        RETURN_IF_FAILED(Announce(MENewStream, *stream_));
        RETURN_IF_FAILED(Announce(MESourceStarted));
        return stream_->Announce(MEStreamStarted);
    }

    STDMETHODIMP Stop() override { return Announce(MESourceStopped); }
    STDMETHODIMP Pause() override { return MF_E_INVALID_STATE_TRANSITION; }

    STDMETHODIMP Shutdown() override {
        stream_->StopEvents();
        return StopEvents();
    }

private:
    ComPtr<Stream> stream_;
};

}  // namespace

ComPtr<IMFMediaSource> MakeMediaSource(IMFMediaType& type, std::vector<Bytes> frames) {
    return ComPtr<IMFMediaSource>::Adopt(MakeComObject<Source>(&type, std::move(frames)).Detach());
}

}  // namespace vexa::test
