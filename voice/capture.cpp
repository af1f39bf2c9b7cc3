#include "voice/capture.h"

#include <algorithm>
#include <exception>

#include "app/exception.h"

namespace brelvia {

namespace {

// 8-bit unsigned mono PCM at 8000 samples per second: one block of 1024 samples every 128 ms.
TWaveFormat CaptureFormat() {
    TWaveFormat f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 8000;
    f.wBitsPerSample = 8;
    f.nBlockAlign = static_cast<uint16_t>(f.nChannels * f.wBitsPerSample / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
    f.cbSize = 0;
    return f;
}

}  // namespace

int PeakToLevel(int peak) {
    const int scaled = peak * 100;
    int level = scaled / 128;
    const int twiceRest = (scaled % 128) * 2;
    // The quotient is a multiple of 1/32, so a half is exact and goes to the even neighbour.
    if (twiceRest > 128 || (twiceRest == 128 && level % 2 != 0)) ++level;
    return level;
}

int BlockLevel(const TWaveHdr& hdr) {
    // A buffer that did not come back done and still prepared (for example after a reset that
    // was followed by unprepare) may be freed or owned by the device: never read it.
    if (hdr.dwFlags != (WHDR_DONE | WHDR_PREPARED) || hdr.dwBytesRecorded <= 1) return 0;
    if (hdr.lpData == nullptr) return 0;
    const uint32_t n = std::min(hdr.dwBytesRecorded, hdr.dwBufferLength);
    int peak = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const int distance = hdr.lpData[i] >= 128 ? hdr.lpData[i] - 128 : 128 - hdr.lpData[i];
        peak = std::max(peak, distance);
    }
    return PeakToLevel(peak);
}

TCapture::TCapture(IWaveIn& wave) : FWave(wave) {}

TCapture::~TCapture() {
    // The device must never write into freed memory: stop it first when that has not happened.
    if (FBuffer) Stop();
    // A buffer still here was not handed back for sure (its reset or unprepare failed): the
    // device may still write into it, so it lives as long as the process.
    static_cast<void>(FBuffer.release());
}

void TCapture::Start() {
    if (FWave.GetNumDevs() == 0) throw Exception(msg::NoInputDevice);
    if (FWave.Open(CaptureFormat()) != MMSYSERR_NOERROR) throw Exception(msg::CannotOpenInput);
    if (!FBuffer) {
        const uint32_t size = CaptureFormat().nBlockAlign * kBlockSamples;
        FBuffer = std::make_unique<uint8_t[]>(size);  // zero-filled
        FWaveHdr = TWaveHdr{};
        FWaveHdr.lpData = FBuffer.get();
        FWaveHdr.dwBufferLength = size;
    }
    if (FWave.PrepareHeader(FWaveHdr) != MMSYSERR_NOERROR) throw Exception(msg::CannotPrepare);
    // Input runs before the buffer is first queued.
    if (FWave.Start() != MMSYSERR_NOERROR) throw Exception(msg::CannotStart);
    if (FWave.AddBuffer(FWaveHdr) != MMSYSERR_NOERROR) throw Exception(msg::BufferError);
}

void TCapture::Block(const std::function<void(int level)>& onLevel) {
    const int level = BlockLevel(FWaveHdr);
    // Capture carries on whatever the level's handlers did: a failed keying must not silence the
    // microphone for the rest of the run.
    std::exception_ptr handlerError;
    try {
        onLevel(level);
    } catch (...) {
        handlerError = std::current_exception();
    }
    const bool requeueFailed = !FStopCapture && FWave.AddBuffer(FWaveHdr) != MMSYSERR_NOERROR;
    // The handler's error comes first: a failed re-queue must not hide why the handler failed.
    if (handlerError) std::rethrow_exception(handlerError);
    if (requeueFailed) throw Exception(msg::BufferError);
}

void TCapture::Stop() {
    FStopCapture = true;
    const bool reset = FWave.Reset() == MMSYSERR_NOERROR;
    const bool unprepared = FWave.UnprepareHeader(FWaveHdr) == MMSYSERR_NOERROR;
    // Only a buffer the device has surely given back may go; otherwise it is kept (see the
    // destructor) and the header keeps pointing at it.
    if (reset && unprepared) {
        FBuffer.reset();
        FWaveHdr.lpData = nullptr;
    }
    FWave.Close();
}

}  // namespace brelvia
