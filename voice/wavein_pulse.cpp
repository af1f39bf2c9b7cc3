#include "voice/wavein_pulse.h"

#include <pulse/pulseaudio.h>

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

namespace brelvia {

namespace {

constexpr uint32_t MMSYSERR_INVALHANDLE = 5;
constexpr uint32_t WAVERR_BADFORMAT = 32;
constexpr uint32_t WAVERR_STILLPLAYING = 33;
constexpr uint32_t WAVERR_UNPREPARED = 34;
// A server that has not answered in this time counts as away (it may hang, not only vanish).
constexpr pa_usec_t kAnswerTimeout = 5 * PA_USEC_PER_SEC;
// The server hands sound over in pieces of this length, a quarter of a block at 8000 Hz, or of
// one buffer where buffers are shorter: a part is then in as soon as its last sample is, with
// one wake-up per part.
constexpr pa_usec_t kFragment = 32 * PA_USEC_PER_MSEC;

bool PulseSampleFormat(const TWaveFormat& f, pa_sample_spec& sample) {
    if (f.wFormatTag != WAVE_FORMAT_PCM || f.nChannels == 0 || f.nChannels > PA_CHANNELS_MAX)
        return false;
    if (f.wBitsPerSample == 8)
        sample.format = PA_SAMPLE_U8;
    else if (f.wBitsPerSample == 16)
        sample.format = PA_SAMPLE_S16LE;
    else
        return false;
    sample.rate = f.nSamplesPerSec;
    sample.channels = static_cast<uint8_t>(f.nChannels);
    return pa_sample_spec_valid(&sample) != 0;
}

class TLoopLock {
public:
    explicit TLoopLock(pa_threaded_mainloop* loop) : FLoop(loop) {
        pa_threaded_mainloop_lock(FLoop);
    }
    ~TLoopLock() { pa_threaded_mainloop_unlock(FLoop); }
    TLoopLock(const TLoopLock&) = delete;
    TLoopLock& operator=(const TLoopLock&) = delete;

private:
    pa_threaded_mainloop* FLoop;
};

}  // namespace

// The library talks to the server on a thread of its own. Everything below is touched only with
// that thread's lock held: its callbacks run with it, and every call from the GUI thread takes
// it. A buffer is written into only while it is queued; it is handed back (and never touched
// again) before the GUI thread hears of it through a queued call.
struct TWaveInPulse::Impl {
    std::function<void()> onBufferDone;
    std::function<void()> onDevicesChanged;
    QObject context;  // lives on the GUI thread and owns the posted notifications
    pa_threaded_mainloop* loop = nullptr;
    pa_context* ctx = nullptr;
    pa_stream* stream = nullptr;
    std::deque<TWaveHdr*> queued;  // handed back in this order
    bool started = false;
    bool failed = false;  // the stream, or the connection under it, died by itself
    bool gone = false;    // ... because its source went away while the server stayed
    bool timedOut = false;
    bool listed = false;
    bool serverKnown = false;
    uint32_t sources = 0;
    TWaveInDevices devices;

    bool Connect();
    bool List(bool names);
    bool DefaultSource();
    bool Wait(const std::function<bool()>& done);
    void DropStream();
    void DropContext();
    void Read();
    void HandBack();
    void Died();
    void Post(std::function<void()>* what);
};

bool TWaveInPulse::Impl::Wait(const std::function<bool()>& done) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    timeval when;
    pa_timeval_add(pa_gettimeofday(&when), kAnswerTimeout);
    timedOut = false;
    pa_time_event* alarm = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* impl) {
            static_cast<Impl*>(impl)->timedOut = true;
            pa_threaded_mainloop_signal(static_cast<Impl*>(impl)->loop, 0);
        },
        this);
    while (!done() && !timedOut) pa_threaded_mainloop_wait(loop);
    api->time_free(alarm);
    return done();
}

bool TWaveInPulse::Impl::Connect() {
    if (ctx != nullptr && pa_context_get_state(ctx) == PA_CONTEXT_READY) return true;
    // A connection that was lost is never used again: a new one finds a restarted server.
    DropContext();
    ctx = pa_context_new(pa_threaded_mainloop_get_api(loop), "BRELVIA");
    if (ctx == nullptr) return false;
    pa_context_set_state_callback(
        ctx,
        [](pa_context* c, void* p) {
            auto* impl = static_cast<Impl*>(p);
            const pa_context_state_t s = pa_context_get_state(c);
            if (s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED) impl->Died();
            pa_threaded_mainloop_signal(impl->loop, 0);
        },
        this);
    pa_context_set_subscribe_callback(
        ctx,
        [](pa_context*, pa_subscription_event_type_t t, uint32_t, void* p) {
            auto* impl = static_cast<Impl*>(p);
            const auto facility = t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
            const auto type = t & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
            // A source that comes or goes, or another default source; not a volume change.
            if ((facility == PA_SUBSCRIPTION_EVENT_SOURCE &&
                 type != PA_SUBSCRIPTION_EVENT_CHANGE) ||
                facility == PA_SUBSCRIPTION_EVENT_SERVER)
                impl->Post(&impl->onDevicesChanged);
        },
        this);
    // No server is started on our behalf: a session's own server, or none.
    if (pa_context_connect(ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        DropContext();
        return false;
    }
    const auto settled = [this] {
        const pa_context_state_t s = pa_context_get_state(ctx);
        return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    };
    if (!Wait(settled) || pa_context_get_state(ctx) != PA_CONTEXT_READY) {
        DropContext();
        return false;
    }
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE |
                                                          PA_SUBSCRIPTION_MASK_SERVER);
    if (pa_operation* op = pa_context_subscribe(ctx, mask, nullptr, nullptr))
        pa_operation_unref(op);
    return true;
}

void TWaveInPulse::Impl::DropStream() {
    if (stream == nullptr) return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
    started = false;
}

void TWaveInPulse::Impl::DropContext() {
    if (ctx == nullptr) return;
    pa_context_set_state_callback(ctx, nullptr, nullptr);
    pa_context_set_subscribe_callback(ctx, nullptr, nullptr);
    pa_context_disconnect(ctx);
    pa_context_unref(ctx);
    ctx = nullptr;
}

void TWaveInPulse::Impl::Read() {
    const void* data = nullptr;
    size_t n = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &n) < 0 || n == 0) return;
        // A piece may end one buffer and begin the next.
        const auto* from = static_cast<const uint8_t*>(data);
        while (from != nullptr && n > 0 && !queued.empty() && started) {
            TWaveHdr& h = *queued.front();
            const size_t take = std::min<size_t>(n, h.dwBufferLength - h.dwBytesRecorded);
            std::memcpy(h.lpData + h.dwBytesRecorded, from, take);
            h.dwBytesRecorded += static_cast<uint32_t>(take);
            from += take;
            n -= take;
            if (h.dwBytesRecorded == h.dwBufferLength) HandBack();
        }
        // Sound that comes while no buffer is queued belongs to no block: dropped.
        pa_stream_drop(stream);
    }
}

void TWaveInPulse::Impl::HandBack() {
    queued.front()->dwFlags |= WHDR_DONE;
    queued.pop_front();
    Post(&onBufferDone);
}

void TWaveInPulse::Impl::Died() {
    // The buffers go back with what they hold; AddBuffer then fails, and capture reports it once
    // and stops. A stream that dies while the server stays lost its source (it is never moved
    // to another one).
    failed = true;
    gone = ctx != nullptr && pa_context_get_state(ctx) == PA_CONTEXT_READY;
    started = false;
    while (!queued.empty()) HandBack();
}

void TWaveInPulse::Impl::Post(std::function<void()>* what) {
    // Posted with the lock held; taking it once on the GUI thread orders everything written
    // before the post (the handed-back buffer above all) before the notification, by the lock
    // itself rather than only by the event queue.
    QMetaObject::invokeMethod(
        &context,
        [this, what] {
            { TLoopLock lock(loop); }
            (*what)();
        },
        Qt::QueuedConnection);
}

TWaveInPulse::TWaveInPulse(std::function<void()> onBufferDone,
                           std::function<void()> onDevicesChanged)
    : FImpl(std::make_unique<Impl>()) {
    FImpl->onBufferDone = std::move(onBufferDone);
    FImpl->onDevicesChanged = std::move(onDevicesChanged);
    FImpl->loop = pa_threaded_mainloop_new();
    if (FImpl->loop != nullptr && pa_threaded_mainloop_start(FImpl->loop) < 0) {
        pa_threaded_mainloop_free(FImpl->loop);
        FImpl->loop = nullptr;
    }
}

TWaveInPulse::~TWaveInPulse() {
    if (FImpl->loop == nullptr) return;
    {
        // With the callbacks gone nothing more is posted; what was posted dies with `context`.
        TLoopLock lock(FImpl->loop);
        FImpl->DropStream();
        FImpl->DropContext();
    }
    pa_threaded_mainloop_stop(FImpl->loop);
    pa_threaded_mainloop_free(FImpl->loop);
}

bool TWaveInPulse::Impl::List(bool names) {
    if (!Connect()) return false;
    sources = 0;
    listed = false;
    devices.inputs.clear();
    pa_operation* op = pa_context_get_source_info_list(
        ctx,
        [](pa_context*, const pa_source_info* info, int eol, void* p) {
            auto* impl = static_cast<Impl*>(p);
            if (eol != 0) {
                impl->listed = true;
                pa_threaded_mainloop_signal(impl->loop, 0);
                return;
            }
            // Monitors of outputs are not inputs.
            if (info->monitor_of_sink != PA_INVALID_INDEX) return;
            ++impl->sources;
            impl->devices.inputs.push_back(
                {info->name ? info->name : "", info->description ? info->description : ""});
        },
        this);
    if (op == nullptr) return false;
    const bool done =
        Wait([this, op] { return listed || pa_operation_get_state(op) != PA_OPERATION_RUNNING; }) &&
        listed;
    pa_operation_cancel(op);
    pa_operation_unref(op);
    return done && (!names || DefaultSource());
}

bool TWaveInPulse::Impl::DefaultSource() {
    serverKnown = false;
    devices.defaultName.clear();
    pa_operation* op = pa_context_get_server_info(
        ctx,
        [](pa_context*, const pa_server_info* info, void* p) {
            auto* impl = static_cast<Impl*>(p);
            if (info && info->default_source_name)
                impl->devices.defaultName = info->default_source_name;
            impl->serverKnown = true;
            pa_threaded_mainloop_signal(impl->loop, 0);
        },
        this);
    if (op == nullptr) return false;
    const bool done = Wait([this, op] {
                          return serverKnown || pa_operation_get_state(op) != PA_OPERATION_RUNNING;
                      }) &&
                      serverKnown;
    pa_operation_cancel(op);
    pa_operation_unref(op);
    return done;
}

uint32_t TWaveInPulse::GetNumDevs() {
    if (FImpl->loop == nullptr) return 0;
    TLoopLock lock(FImpl->loop);
    return FImpl->List(false) ? FImpl->sources : 0;
}

bool TWaveInPulse::ListDevices(TWaveInDevices& devices) {
    if (FImpl->loop == nullptr) return false;
    TLoopLock lock(FImpl->loop);
    if (!FImpl->List(true)) return false;
    devices = FImpl->devices;
    return true;
}

uint32_t TWaveInPulse::Open(const TWaveFormat& format, const std::string& device,
                            uint32_t bufferBytes) {
    if (FImpl->loop == nullptr) return MMSYSERR_ERROR;
    TLoopLock lock(FImpl->loop);
    if (FImpl->stream != nullptr) return MMSYSERR_ERROR;
    pa_sample_spec sample;
    if (!PulseSampleFormat(format, sample)) return WAVERR_BADFORMAT;
    if (!FImpl->Connect()) return MMSYSERR_ERROR;
    // The default source by its name: the stream is bound to it and never moved, so what it
    // hears is always the input the program says it hears; another default is followed by a
    // new stream (the program is told of the change).
    std::string source = device;
    if (source.empty() && FImpl->DefaultSource()) source = FImpl->devices.defaultName;
    pa_stream* s = pa_stream_new(FImpl->ctx, "Microphone", &sample, nullptr);
    if (s == nullptr) return MMSYSERR_ERROR;
    FImpl->stream = s;
    FImpl->failed = false;
    FImpl->gone = false;
    FImpl->started = false;
    pa_stream_set_state_callback(
        s,
        [](pa_stream* st, void* p) {
            auto* impl = static_cast<Impl*>(p);
            const pa_stream_state_t state = pa_stream_get_state(st);
            if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) impl->Died();
            pa_threaded_mainloop_signal(impl->loop, 0);
        },
        FImpl.get());
    pa_stream_set_read_callback(
        s, [](pa_stream*, size_t, void* p) { static_cast<Impl*>(p)->Read(); }, FImpl.get());
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(
        std::min<size_t>(pa_usec_to_bytes(kFragment, &sample), std::max(bufferBytes, 1u)));
    // Nothing is heard until Start.
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (!source.empty()) flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
    const auto settled = [s] {
        const pa_stream_state_t state = pa_stream_get_state(s);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    };
    if (pa_stream_connect_record(s, source.empty() ? nullptr : source.c_str(), &attr, flags) < 0 ||
        !FImpl->Wait(settled) || pa_stream_get_state(s) != PA_STREAM_READY) {
        const bool absent = pa_context_errno(FImpl->ctx) == PA_ERR_NOENTITY;
        FImpl->DropStream();
        return absent && !device.empty() ? MMSYSERR_BADDEVICEID : MMSYSERR_ERROR;
    }
    return MMSYSERR_NOERROR;
}

uint32_t TWaveInPulse::PrepareHeader(TWaveHdr& hdr) {
    if (FImpl->stream == nullptr) return MMSYSERR_INVALHANDLE;
    hdr.dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

uint32_t TWaveInPulse::Start() {
    if (FImpl->stream == nullptr) return MMSYSERR_INVALHANDLE;
    TLoopLock lock(FImpl->loop);
    if (FImpl->failed) return MMSYSERR_INVALHANDLE;
    if (FImpl->started) return MMSYSERR_NOERROR;
    pa_operation* op = pa_stream_cork(FImpl->stream, 0, nullptr, nullptr);
    if (op == nullptr) return MMSYSERR_ERROR;
    pa_operation_unref(op);
    FImpl->started = true;
    return MMSYSERR_NOERROR;
}

uint32_t TWaveInPulse::AddBuffer(TWaveHdr& hdr) {
    if (FImpl->stream == nullptr) return MMSYSERR_INVALHANDLE;
    TLoopLock lock(FImpl->loop);
    if (FImpl->failed) return FImpl->gone ? MMSYSERR_NODRIVER : MMSYSERR_INVALHANDLE;
    if ((hdr.dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
    const bool queued =
        std::find(FImpl->queued.begin(), FImpl->queued.end(), &hdr) != FImpl->queued.end();
    if (queued || hdr.lpData == nullptr) return MMSYSERR_ERROR;
    hdr.dwFlags &= ~WHDR_DONE;
    hdr.dwBytesRecorded = 0;
    FImpl->queued.push_back(&hdr);
    return MMSYSERR_NOERROR;
}

uint32_t TWaveInPulse::Reset() {
    if (FImpl->stream == nullptr) return MMSYSERR_INVALHANDLE;
    TLoopLock lock(FImpl->loop);
    if (FImpl->started && !FImpl->failed) {
        if (pa_operation* op = pa_stream_cork(FImpl->stream, 1, nullptr, nullptr))
            pa_operation_unref(op);
    }
    FImpl->started = false;
    while (!FImpl->queued.empty()) FImpl->HandBack();
    return MMSYSERR_NOERROR;
}

uint32_t TWaveInPulse::UnprepareHeader(TWaveHdr& hdr) {
    if (FImpl->stream == nullptr) return MMSYSERR_INVALHANDLE;
    TLoopLock lock(FImpl->loop);
    if (std::find(FImpl->queued.begin(), FImpl->queued.end(), &hdr) != FImpl->queued.end())
        return WAVERR_STILLPLAYING;
    hdr.dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

uint32_t TWaveInPulse::Close() {
    if (FImpl->stream == nullptr) return MMSYSERR_INVALHANDLE;
    TLoopLock lock(FImpl->loop);
    if (!FImpl->queued.empty()) return WAVERR_STILLPLAYING;
    FImpl->DropStream();
    // A lost connection goes too: the next start connects afresh.
    if (FImpl->ctx != nullptr && pa_context_get_state(FImpl->ctx) != PA_CONTEXT_READY)
        FImpl->DropContext();
    return MMSYSERR_NOERROR;
}

}  // namespace brelvia
