#include "voice/wavein_pulse.h"

#include <pulse/pulseaudio.h>

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "voice/capture.h"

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
// it. The GUI thread never waits for the server: it starts what needs the server and returns,
// and the answer is posted to it. A buffer is written into only while it is queued; it is handed
// back (and never touched again) before the GUI thread hears of it through a queued call.
struct TWaveInPulse::Impl {
    // Away: no connection, or a lost one; Connecting: made, the inputs not listed yet; Ready:
    // connected and listed.
    enum class TLink { Away, Connecting, Ready };

    std::function<void()> onBufferDone;
    std::function<void()> onDevicesChanged;
    QObject context;  // lives on the GUI thread and owns the posted notifications
    pa_threaded_mainloop* loop = nullptr;
    pa_context* ctx = nullptr;
    TLink link = TLink::Away;
    // Bounds a connection until its inputs are listed, and a stream until it is set up.
    pa_time_event* connectAlarm = nullptr;
    pa_time_event* streamAlarm = nullptr;
    pa_stream* stream = nullptr;
    std::deque<TWaveHdr*> queued;  // handed back in this order
    bool started = false;          // Start was called: the stream runs once it is set up
    bool failed = false;           // the stream, or the connection under it, died by itself
    bool gone = false;             // ... because its source went away while the server stayed
    TWaveInDevices devices;        // as last listed
    TWaveInDevices listing;        // being listed
    bool refreshing = false;
    bool refreshAgain = false;
    std::vector<uint8_t> carry;  // sound that came while no buffer was queued
    size_t carryLimit = 0;       // a block's worth (128 ms)

    void Connect();
    void Refresh();
    void Listed();
    void LinkLost();
    void ConnectTimedOut();
    void StreamChanged();
    void StreamTimedOut();
    pa_time_event* Alarm(pa_time_event_cb_t fire);
    void Cancel(pa_time_event*& alarm);
    void DropStream();
    void DropContext();
    // Writes sound into the queued buffers, handing back each that is full; the bytes used.
    size_t Fill(const uint8_t* from, size_t n);
    // Hands the sound kept for lack of a buffer to the buffers queued now.
    void Drain();
    void Read();
    // `always`: announced whatever it holds (a reset, a dead stream).
    void HandBack(bool always);
    void Died(bool sourceGone);
    void Post(std::function<void()>* what);
};

pa_time_event* TWaveInPulse::Impl::Alarm(pa_time_event_cb_t fire) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    timeval when;
    pa_timeval_add(pa_gettimeofday(&when), kAnswerTimeout);
    return api->time_new(api, &when, fire, this);
}

void TWaveInPulse::Impl::Cancel(pa_time_event*& alarm) {
    if (alarm == nullptr) return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    api->time_free(alarm);
    alarm = nullptr;
}

void TWaveInPulse::Impl::Connect() {
    if (link != TLink::Away) return;
    // A connection that was lost is never used again: a new one finds a restarted server.
    DropContext();
    ctx = pa_context_new(pa_threaded_mainloop_get_api(loop), "BRELVIA");
    if (ctx == nullptr) return;
    pa_context_set_state_callback(
        ctx,
        [](pa_context* c, void* p) {
            auto* impl = static_cast<Impl*>(p);
            const pa_context_state_t s = pa_context_get_state(c);
            if (s == PA_CONTEXT_READY) {
                const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE |
                                                                      PA_SUBSCRIPTION_MASK_SERVER);
                if (pa_operation* op = pa_context_subscribe(c, mask, nullptr, nullptr))
                    pa_operation_unref(op);
                impl->Refresh();
            } else if (!PA_CONTEXT_IS_GOOD(s)) {
                impl->LinkLost();
            }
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
                impl->Refresh();
        },
        this);
    link = TLink::Connecting;
    // No server is started on our behalf: a session's own server, or none. A server that is not
    // there fails at once, inside the call.
    if (pa_context_connect(ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        link = TLink::Away;
        DropContext();
        return;
    }
    if (link == TLink::Connecting)
        connectAlarm = Alarm([](pa_mainloop_api*, pa_time_event*, const timeval*, void* p) {
            static_cast<Impl*>(p)->ConnectTimedOut();
        });
}

void TWaveInPulse::Impl::ConnectTimedOut() {
    Cancel(connectAlarm);
    if (link != TLink::Connecting) return;
    // A server that has not answered counts as away; the next call that needs it tries again.
    DropContext();
    LinkLost();
}

void TWaveInPulse::Impl::LinkLost() {
    const bool hadStream = link == TLink::Ready && stream != nullptr;
    link = TLink::Away;
    refreshing = refreshAgain = false;
    Cancel(connectAlarm);
    if (hadStream && !failed) Died(false);
}

void TWaveInPulse::Impl::Refresh() {
    if (refreshing) {
        refreshAgain = true;
        return;
    }
    refreshing = true;
    listing = {};
    pa_operation* op = pa_context_get_source_info_list(
        ctx,
        [](pa_context* c, const pa_source_info* info, int eol, void* p) {
            auto* impl = static_cast<Impl*>(p);
            if (eol == 0) {
                // Monitors of outputs are not inputs.
                if (info->monitor_of_sink == PA_INVALID_INDEX)
                    impl->listing.inputs.push_back(
                        {info->name ? info->name : "", info->description ? info->description : ""});
                return;
            }
            pa_operation* next = pa_context_get_server_info(
                c,
                [](pa_context*, const pa_server_info* server, void* q) {
                    auto* me = static_cast<Impl*>(q);
                    if (server && server->default_source_name)
                        me->listing.defaultName = server->default_source_name;
                    me->Listed();
                },
                impl);
            if (next != nullptr)
                pa_operation_unref(next);
            else
                impl->refreshing = false;
        },
        this);
    if (op != nullptr)
        pa_operation_unref(op);
    else
        refreshing = false;
}

void TWaveInPulse::Impl::Listed() {
    devices = std::move(listing);
    listing = {};
    refreshing = false;
    if (link == TLink::Connecting) {
        link = TLink::Ready;
        Cancel(connectAlarm);
    }
    Post(&onDevicesChanged);
    if (refreshAgain) {
        refreshAgain = false;
        Refresh();
    }
}

void TWaveInPulse::Impl::StreamChanged() {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        Cancel(streamAlarm);
        // Start came before the stream was set up.
        if (started)
            if (pa_operation* op = pa_stream_cork(stream, 0, nullptr, nullptr))
                pa_operation_unref(op);
    } else if (!PA_STREAM_IS_GOOD(state)) {
        Cancel(streamAlarm);
        // A stream that dies while the server stays lost its source (it is never moved to
        // another one); one refused at its set-up, the source it was to hear.
        if (!failed) Died(ctx != nullptr && pa_context_get_state(ctx) == PA_CONTEXT_READY);
    }
}

void TWaveInPulse::Impl::StreamTimedOut() {
    Cancel(streamAlarm);
    if (failed) return;
    // A server that sets up no stream in that time hangs: it counts as away.
    Died(false);
    DropContext();
    LinkLost();
}

void TWaveInPulse::Impl::DropStream() {
    Cancel(streamAlarm);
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

size_t TWaveInPulse::Impl::Fill(const uint8_t* from, size_t n) {
    size_t used = 0;
    // A piece may end one buffer and begin the next.
    while (used < n && !queued.empty() && started) {
        TWaveHdr& h = *queued.front();
        const size_t take = std::min<size_t>(n - used, h.dwBufferLength - h.dwBytesRecorded);
        std::memcpy(h.lpData + h.dwBytesRecorded, from + used, take);
        h.dwBytesRecorded += static_cast<uint32_t>(take);
        used += take;
        if (h.dwBytesRecorded == h.dwBufferLength) HandBack(false);
    }
    return used;
}

void TWaveInPulse::Impl::Drain() {
    const size_t used = Fill(carry.data(), carry.size());
    carry.erase(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(used));
}

void TWaveInPulse::Impl::Read() {
    Drain();
    const void* data = nullptr;
    size_t n = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &n) < 0 || n == 0) return;
        const auto* from = static_cast<const uint8_t*>(data);
        const size_t used = from == nullptr || !carry.empty() ? 0 : Fill(from, n);
        // What comes while the window queues its buffers again (the parts of a block come back
        // together) waits for them, so no block misses a piece; a window that stops queuing is
        // left only the latest sound. Before Start, or after Reset, it belongs to no block.
        if (from != nullptr && started) {
            carry.insert(carry.end(), from + used, from + n);
            if (carry.size() > carryLimit)
                carry.erase(carry.begin(),
                            carry.begin() + static_cast<std::ptrdiff_t>(carry.size() - carryLimit));
        }
        pa_stream_drop(stream);
    }
}

void TWaveInPulse::Impl::HandBack(bool always) {
    TWaveHdr& h = *queued.front();
    queued.pop_front();
    MarkHeaderDone(h);
    // A buffer too quiet to matter costs the window no wake-up: a later notification finds it.
    if (always || h.dwUser == 0 || BlockLevel(h) >= static_cast<int>(h.dwUser)) Post(&onBufferDone);
}

void TWaveInPulse::Impl::Died(bool sourceGone) {
    // The buffers go back with what they hold; AddBuffer then fails, and capture reports it once
    // and stops.
    failed = true;
    gone = sourceGone;
    started = false;
    carry.clear();
    while (!queued.empty()) HandBack(true);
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
    if (FImpl->loop == nullptr) return;
    // Reached while the window is made, so the start usually finds the inputs listed.
    TLoopLock lock(FImpl->loop);
    FImpl->Connect();
}

TWaveInPulse::~TWaveInPulse() {
    if (FImpl->loop == nullptr) return;
    {
        // With the callbacks gone nothing more is posted; what was posted dies with `context`.
        TLoopLock lock(FImpl->loop);
        FImpl->DropStream();
        FImpl->DropContext();
        FImpl->Cancel(FImpl->connectAlarm);
    }
    pa_threaded_mainloop_stop(FImpl->loop);
    pa_threaded_mainloop_free(FImpl->loop);
}

bool TWaveInPulse::Settled() {
    if (FImpl->loop == nullptr) return true;
    TLoopLock lock(FImpl->loop);
    return FImpl->link != Impl::TLink::Connecting;
}

uint32_t TWaveInPulse::GetNumDevs() {
    if (FImpl->loop == nullptr) return 0;
    TLoopLock lock(FImpl->loop);
    FImpl->Connect();
    if (FImpl->link != Impl::TLink::Ready) return 0;
    return static_cast<uint32_t>(FImpl->devices.inputs.size());
}

bool TWaveInPulse::ListDevices(TWaveInDevices& devices) {
    if (FImpl->loop == nullptr) return false;
    TLoopLock lock(FImpl->loop);
    FImpl->Connect();
    if (FImpl->link != Impl::TLink::Ready) return false;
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
    FImpl->Connect();
    if (FImpl->link != Impl::TLink::Ready) return MMSYSERR_ERROR;
    if (!device.empty() && FImpl->devices.Find(device) == nullptr) return MMSYSERR_BADDEVICEID;
    // The default source by its name: the stream is bound to it and never moved, so what it
    // hears is always the input the program says it hears; another default is followed by a
    // new stream (the program is told of the change).
    const std::string source = device.empty() ? FImpl->devices.defaultName : device;
    pa_stream* s = pa_stream_new(FImpl->ctx, "Microphone", &sample, nullptr);
    if (s == nullptr) return MMSYSERR_ERROR;
    FImpl->stream = s;
    FImpl->carry.clear();
    FImpl->carryLimit = pa_usec_to_bytes(4 * kFragment, &sample);
    FImpl->failed = false;
    FImpl->gone = false;
    FImpl->started = false;
    pa_stream_set_state_callback(
        s, [](pa_stream*, void* p) { static_cast<Impl*>(p)->StreamChanged(); }, FImpl.get());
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
    if (pa_stream_connect_record(s, source.empty() ? nullptr : source.c_str(), &attr, flags) < 0) {
        FImpl->DropStream();
        return MMSYSERR_ERROR;
    }
    FImpl->streamAlarm = FImpl->Alarm([](pa_mainloop_api*, pa_time_event*, const timeval*,
                                         void* p) { static_cast<Impl*>(p)->StreamTimedOut(); });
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
    // A stream still being set up starts once it is.
    if (pa_stream_get_state(FImpl->stream) == PA_STREAM_READY) {
        pa_operation* op = pa_stream_cork(FImpl->stream, 0, nullptr, nullptr);
        if (op == nullptr) return MMSYSERR_ERROR;
        pa_operation_unref(op);
    }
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
    FImpl->Drain();
    return MMSYSERR_NOERROR;
}

uint32_t TWaveInPulse::Reset() {
    if (FImpl->stream == nullptr) return MMSYSERR_INVALHANDLE;
    TLoopLock lock(FImpl->loop);
    if (FImpl->started && !FImpl->failed && pa_stream_get_state(FImpl->stream) == PA_STREAM_READY) {
        if (pa_operation* op = pa_stream_cork(FImpl->stream, 1, nullptr, nullptr))
            pa_operation_unref(op);
    }
    FImpl->started = false;
    FImpl->carry.clear();
    while (!FImpl->queued.empty()) FImpl->HandBack(true);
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
    // A lost connection is left to the next start, which connects afresh.
    FImpl->DropStream();
    return MMSYSERR_NOERROR;
}

}  // namespace brelvia
