#include "voice/capture.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/exception.h"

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

// A buffer a device did not surely hand back may still be written into: it is never freed. Held
// here, it stays reachable (a leak checker does not count it) for the rest of the process.
void KeepForever(std::unique_ptr<uint8_t[]> buffer) {
    static auto* const kept = new std::vector<std::unique_ptr<uint8_t[]>>();
    kept->push_back(std::move(buffer));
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
    // A buffer it did not surely hand back is then left to it for the rest of the process.
    if (FBuffer) Stop();
}

void TCapture::Start() {
    FStopCapture = false;
    if (FWave.GetNumDevs() == 0) throw Exception(msg::kNoInputDevice);
    if (FWave.Open(CaptureFormat()) != MMSYSERR_NOERROR) throw Exception(msg::kCannotOpenInput);
    if (!FBuffer) {
        // A fresh buffer, also after a restart whose old one the device may still hold.
        const uint32_t size = CaptureFormat().nBlockAlign * kBlockSamples;
        FBuffer = std::make_unique<uint8_t[]>(size);  // zero-filled
        FWaveHdr = TWaveHdr{};
        FWaveHdr.lpData = FBuffer.get();
        FWaveHdr.dwBufferLength = size;
    }
    if (FWave.PrepareHeader(FWaveHdr) != MMSYSERR_NOERROR) throw Exception(msg::kCannotPrepare);
    // Input runs before the buffer is first queued.
    if (FWave.Start() != MMSYSERR_NOERROR) throw Exception(msg::kCannotStart);
    if (FWave.AddBuffer(FWaveHdr) != MMSYSERR_NOERROR) throw Exception(msg::kBufferError);
    FRunning = true;
}

void TCapture::Block(const std::function<void(int level)>& onLevel) {
    const int level = BlockLevel(FWaveHdr);
    // The level is read: the buffer may go back to the device before the handlers run.
    const bool died = !FStopCapture && FWave.AddBuffer(FWaveHdr) != MMSYSERR_NOERROR;
    const bool report = died && FRunning && !FQuiet;
    if (died) FRunning = false;
    if (!died && !FStopCapture) FQuiet = false;
    // A dead stream's last buffer is no longer the microphone: silence, so that a line VOX holds
    // is released at the next release tick instead of hanging on the last sound heard.
    onLevel(died ? 0 : level);
    if (report) throw Exception(msg::kBufferError);
}

void TCapture::Stop() {
    StopQueuing();
    FRunning = false;
    const bool reset = FWave.Reset() == MMSYSERR_NOERROR;
    const bool unprepared = FWave.UnprepareHeader(FWaveHdr) == MMSYSERR_NOERROR;
    // Only a buffer the device has surely given back may go. Otherwise it is never freed, not
    // even by a later stop that succeeds: it lives as long as the process, and the header keeps
    // pointing at it until a restart gives the new stream a buffer of its own.
    if (reset && unprepared) {
        FBuffer.reset();
        FWaveHdr.lpData = nullptr;
    } else if (FBuffer) {
        KeepForever(std::move(FBuffer));
    }
    FWave.Close();
}

bool TCapture::Restart() {
    Stop();
    FQuiet = true;
    try {
        Start();
    } catch (const Exception&) {
        return false;
    }
    return true;
}

}  // namespace brelvia
