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

void TCapture::Start(const std::string& device) {
    FStopCapture = false;
    FGone = false;
    if (FWave.GetNumDevs() == 0) throw Exception(msg::kNoInputDevice);
    const size_t count = FParts ? kPartsPerBlock : 1;
    const uint32_t size = CaptureFormat().nBlockAlign * kBlockSamples;
    const auto length = static_cast<uint32_t>(size / count);
    const uint32_t opened = FWave.Open(CaptureFormat(), device, length);
    // Never another input in place of the one the operator chose.
    if (opened == MMSYSERR_BADDEVICEID && !device.empty())
        throw Exception(msg::kChosenInputAbsent + device);
    if (opened != MMSYSERR_NOERROR) throw Exception(msg::kCannotOpenInput);
    if (!FBuffer || count != FCount) {
        // A fresh buffer, also after a restart whose old one the device may still hold.
        if (!FBuffer) FBuffer = std::make_unique<uint8_t[]>(size);  // zero-filled
        FCount = count;
        for (size_t i = 0; i < FCount; ++i) {
            FHeaders[i] = TWaveHdr{};
            FHeaders[i].lpData = FBuffer.get() + i * length;
            FHeaders[i].dwBufferLength = length;
        }
    }
    FNext = 0;
    FBlockLevel = 0;
    FPartsHeard = 0;
    for (size_t i = 0; i < FCount; ++i)
        if (FWave.PrepareHeader(FHeaders[i]) != MMSYSERR_NOERROR)
            throw Exception(msg::kCannotPrepare);
    // Input runs before the buffers are first queued.
    if (FWave.Start() != MMSYSERR_NOERROR) throw Exception(msg::kCannotStart);
    for (size_t i = 0; i < FCount; ++i)
        if (Queue(i) != MMSYSERR_NOERROR) throw Exception(msg::kBufferError);
    FRunning = true;
}

void TCapture::Block(const std::function<void(int level)>& onLevel,
                     const std::function<void(int level)>& onPart) {
    // One notification may find several buffers back (one handled early took the next one's
    // notification), never more than are queued.
    for (size_t n = 0; n < FCount; ++n) {
        if (!HeaderDone(FHeaders[FNext])) return;
        OneBuffer(onLevel, onPart);
    }
}

uint32_t TCapture::Queue(size_t i) {
    // The part that ends a block always wakes the window: the bar and the release tick go by
    // whole blocks, and the parts before it are handled with it.
    const bool endsBlock = i + 1 == FCount;
    FHeaders[i].dwUser = endsBlock ? 0 : static_cast<uintptr_t>(std::max(FWakeLevel, 0));
    return FWave.AddBuffer(FHeaders[i]);
}

void TCapture::OneBuffer(const std::function<void(int level)>& onLevel,
                         const std::function<void(int level)>& onPart) {
    const size_t at = FNext;
    TWaveHdr& hdr = FHeaders[at];
    FNext = (FNext + 1) % FCount;
    const int level = BlockLevel(hdr);
    // The level is read: the buffer may go back to the device before the handlers run.
    const uint32_t queued = FStopCapture ? MMSYSERR_NOERROR : Queue(at);
    const bool died = queued != MMSYSERR_NOERROR;
    if (died && FRunning) FGone = queued == MMSYSERR_NODRIVER;
    // An input that went away is the caller's to tell, by its name.
    const bool report = died && FRunning && !FQuiet && !FGone;
    if (died) FRunning = false;
    if (!died && !FStopCapture) FQuiet = false;
    if (died || FCount == 1) {
        // A dead stream's last buffer is no longer the microphone: silence, so that a line VOX
        // holds is released at the next release tick instead of hanging on the last sound heard.
        FBlockLevel = 0;
        FPartsHeard = 0;
        onLevel(died ? 0 : level);
    } else if (++FPartsHeard < kPartsPerBlock) {
        // A block's level is its loudest part's, as the peak is the loudest sample's.
        FBlockLevel = std::max(FBlockLevel, level);
        if (onPart) onPart(level);
    } else {
        const int block = std::max(FBlockLevel, level);
        FBlockLevel = 0;
        FPartsHeard = 0;
        onLevel(block);
    }
    if (report) throw Exception(msg::kBufferError);
}

void TCapture::Stop() {
    StopQueuing();
    FRunning = false;
    const bool reset = FWave.Reset() == MMSYSERR_NOERROR;
    bool unprepared = true;
    for (size_t i = 0; i < FCount; ++i)
        unprepared = FWave.UnprepareHeader(FHeaders[i]) == MMSYSERR_NOERROR && unprepared;
    // Only a buffer the device has surely given back may go. Otherwise it is never freed, not
    // even by a later stop that succeeds: it lives as long as the process, and the headers keep
    // pointing at it until a restart gives the new stream a buffer of its own.
    if (reset && unprepared) {
        FBuffer.reset();
        for (TWaveHdr& h : FHeaders) h.lpData = nullptr;
    } else if (FBuffer) {
        KeepForever(std::move(FBuffer));
    }
    FWave.Close();
}

bool TCapture::Restart(const std::string& device) {
    Stop();
    FQuiet = true;
    try {
        Start(device);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

}  // namespace brelvia
