#include "voice/wavein_qt.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QObject>
#include <algorithm>

namespace brelvia {

namespace {

constexpr uint32_t MMSYSERR_INVALHANDLE = 5;
constexpr uint32_t WAVERR_BADFORMAT = 32;
constexpr uint32_t WAVERR_STILLPLAYING = 33;
constexpr uint32_t WAVERR_UNPREPARED = 34;

bool IsCaptureFormat(const TWaveFormat& f) {
    return f.wFormatTag == WAVE_FORMAT_PCM && f.nChannels == 1 && f.wBitsPerSample == 8 &&
           f.nSamplesPerSec == 8000;
}

}  // namespace

// The source runs in push mode on the GUI thread: each readyRead fills the queued buffer, and a
// full buffer is announced through a queued call, never from inside AddBuffer or Reset.
struct TWaveInQt::Impl {
    std::function<void()> onBufferDone;
    QObject context;  // owns the posted notifications; they die with it
    std::unique_ptr<QAudioSource> source;
    QIODevice* io = nullptr;
    TWaveHdr* queued = nullptr;
    bool failed = false;  // the stream stopped by itself with an error

    void Feed();
    void HandBack();
    void StateChanged(QAudio::State state);
};

void TWaveInQt::Impl::Feed() {
    if (io == nullptr) return;
    if (queued != nullptr) {
        TWaveHdr& h = *queued;
        const qint64 want = h.dwBufferLength - h.dwBytesRecorded;
        const qint64 got = io->read(reinterpret_cast<char*>(h.lpData + h.dwBytesRecorded), want);
        if (got > 0) h.dwBytesRecorded += static_cast<uint32_t>(got);
        if (h.dwBytesRecorded == h.dwBufferLength) HandBack();
    }
    // Sound that comes while no buffer is queued belongs to no block: drop it.
    if (queued == nullptr) io->readAll();
}

void TWaveInQt::Impl::HandBack() {
    queued->dwFlags |= WHDR_DONE;
    queued = nullptr;
    QMetaObject::invokeMethod(
        &context, [this] { onBufferDone(); }, Qt::QueuedConnection);
}

void TWaveInQt::Impl::StateChanged(QAudio::State state) {
    if (state != QAudio::StoppedState || source->error() == QAudio::NoError) return;
    // The stream died (the sound server went away, the device vanished): give the buffer back
    // with what it holds; AddBuffer then fails, and capture reports it once and stops.
    failed = true;
    io = nullptr;
    if (queued != nullptr) HandBack();
}

TWaveInQt::TWaveInQt(std::function<void()> onBufferDone) : FImpl(std::make_unique<Impl>()) {
    FImpl->onBufferDone = std::move(onBufferDone);
}

TWaveInQt::~TWaveInQt() {
    // No signal of a source being torn down may reach a half-destroyed Impl.
    if (FImpl->source) QObject::disconnect(FImpl->source.get(), nullptr, &FImpl->context, nullptr);
    if (FImpl->io != nullptr) QObject::disconnect(FImpl->io, nullptr, &FImpl->context, nullptr);
}

uint32_t TWaveInQt::GetNumDevs() {
    return static_cast<uint32_t>(QMediaDevices::audioInputs().size());
}

uint32_t TWaveInQt::Open(const TWaveFormat& format) {
    if (FImpl->source) return MMSYSERR_ERROR;
    if (!IsCaptureFormat(format)) return WAVERR_BADFORMAT;
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return MMSYSERR_ERROR;
    QAudioFormat f;
    f.setSampleFormat(QAudioFormat::UInt8);
    f.setChannelCount(1);
    f.setSampleRate(8000);
    if (!device.isFormatSupported(f)) return WAVERR_BADFORMAT;
    FImpl->source = std::make_unique<QAudioSource>(device, f);
    FImpl->failed = false;
    QObject::connect(FImpl->source.get(), &QAudioSource::stateChanged, &FImpl->context,
                     [impl = FImpl.get()](QAudio::State s) { impl->StateChanged(s); });
    return MMSYSERR_NOERROR;
}

uint32_t TWaveInQt::PrepareHeader(TWaveHdr& hdr) {
    if (!FImpl->source) return MMSYSERR_INVALHANDLE;
    hdr.dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

uint32_t TWaveInQt::Start() {
    if (!FImpl->source || FImpl->failed) return MMSYSERR_INVALHANDLE;
    if (FImpl->io != nullptr) return MMSYSERR_NOERROR;
    QIODevice* io = FImpl->source->start();
    if (io == nullptr || FImpl->source->error() != QAudio::NoError) return MMSYSERR_ERROR;
    FImpl->io = io;
    QObject::connect(io, &QIODevice::readyRead, &FImpl->context,
                     [impl = FImpl.get()] { impl->Feed(); });
    return MMSYSERR_NOERROR;
}

uint32_t TWaveInQt::AddBuffer(TWaveHdr& hdr) {
    if (!FImpl->source || FImpl->failed) return MMSYSERR_INVALHANDLE;
    if ((hdr.dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
    if (FImpl->queued != nullptr || hdr.lpData == nullptr) return MMSYSERR_ERROR;
    hdr.dwFlags &= ~WHDR_DONE;
    hdr.dwBytesRecorded = 0;
    FImpl->queued = &hdr;
    return MMSYSERR_NOERROR;
}

uint32_t TWaveInQt::Reset() {
    if (!FImpl->source) return MMSYSERR_INVALHANDLE;
    if (FImpl->io != nullptr) QObject::disconnect(FImpl->io, nullptr, &FImpl->context, nullptr);
    FImpl->io = nullptr;
    FImpl->source->stop();
    if (FImpl->queued != nullptr) FImpl->HandBack();
    return MMSYSERR_NOERROR;
}

uint32_t TWaveInQt::UnprepareHeader(TWaveHdr& hdr) {
    if (!FImpl->source) return MMSYSERR_INVALHANDLE;
    if (FImpl->queued == &hdr) return WAVERR_STILLPLAYING;
    hdr.dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

uint32_t TWaveInQt::Close() {
    if (!FImpl->source) return MMSYSERR_INVALHANDLE;
    if (FImpl->queued != nullptr) return WAVERR_STILLPLAYING;
    QObject::disconnect(FImpl->source.get(), nullptr, &FImpl->context, nullptr);
    FImpl->source.reset();
    FImpl->io = nullptr;
    return MMSYSERR_NOERROR;
}

}  // namespace brelvia
