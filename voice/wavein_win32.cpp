// Our header comes first: the interface's constants share their names with mmsystem.h macros.
#include "voice/wavein_win32.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstddef>

namespace brelvia {

// The device writes the header we queue in place, so ours must be the system's record exactly.
static_assert(sizeof(TWaveHdr) == sizeof(WAVEHDR));
// Equal sizes alone would still pass if two fields of the same width were swapped, so offsets are
// compared too.
static_assert(offsetof(TWaveHdr, dwBytesRecorded) == offsetof(WAVEHDR, dwBytesRecorded));
static_assert(offsetof(TWaveHdr, dwFlags) == offsetof(WAVEHDR, dwFlags));
static_assert(offsetof(TWaveHdr, lpNext) == offsetof(WAVEHDR, lpNext));
static_assert(offsetof(TWaveHdr, reserved) == offsetof(WAVEHDR, reserved));

namespace {

// The cast makes no copy: winmm gets the caller's own header, which must stay at one address from
// PrepareHeader until UnprepareHeader.
WAVEHDR* Native(TWaveHdr& hdr) {
    return reinterpret_cast<WAVEHDR*>(&hdr);
}

}  // namespace

uint32_t TWaveInWin32::GetNumDevs() {
    return ::waveInGetNumDevs();
}

uint32_t TWaveInWin32::Open(const TWaveFormat& format) {
    WAVEFORMATEX native{};
    native.wFormatTag = format.wFormatTag;
    native.nChannels = format.nChannels;
    native.nSamplesPerSec = format.nSamplesPerSec;
    native.nAvgBytesPerSec = format.nAvgBytesPerSec;
    native.nBlockAlign = format.nBlockAlign;
    native.wBitsPerSample = format.wBitsPerSample;
    native.cbSize = format.cbSize;
    // Opening into a local keeps FWaveIn unchanged when waveInOpen fails.
    HWAVEIN h = nullptr;
    // WAVE_MAPPER lets the system pick a device that supports the format; CALLBACK_WINDOW makes it
    // read the callback argument as a window handle.
    const MMRESULT r = ::waveInOpen(&h, WAVE_MAPPER, &native, reinterpret_cast<DWORD_PTR>(FWindow),
                                    0, CALLBACK_WINDOW);
    if (r == MMSYSERR_NOERROR) FWaveIn = h;
    return r;
}

uint32_t TWaveInWin32::PrepareHeader(TWaveHdr& hdr) {
    return ::waveInPrepareHeader(static_cast<HWAVEIN>(FWaveIn), Native(hdr), sizeof(WAVEHDR));
}

uint32_t TWaveInWin32::Start() {
    return ::waveInStart(static_cast<HWAVEIN>(FWaveIn));
}

// Needs a header already passed through PrepareHeader; the device holds the buffer until it is
// marked done.
uint32_t TWaveInWin32::AddBuffer(TWaveHdr& hdr) {
    return ::waveInAddBuffer(static_cast<HWAVEIN>(FWaveIn), Native(hdr), sizeof(WAVEHDR));
}

// Hands back all pending buffers as done; unpreparing a header still queued, or closing with
// buffers queued, fails with WAVERR_STILLPLAYING.
uint32_t TWaveInWin32::Reset() {
    return ::waveInReset(static_cast<HWAVEIN>(FWaveIn));
}

uint32_t TWaveInWin32::UnprepareHeader(TWaveHdr& hdr) {
    return ::waveInUnprepareHeader(static_cast<HWAVEIN>(FWaveIn), Native(hdr), sizeof(WAVEHDR));
}

uint32_t TWaveInWin32::Close() {
    return ::waveInClose(static_cast<HWAVEIN>(FWaveIn));
}

}  // namespace brelvia
