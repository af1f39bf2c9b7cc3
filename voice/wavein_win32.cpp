// Our header comes first: the interface's constants share their names with mmsystem.h macros.
#include "voice/wavein_win32.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstddef>
#include <string>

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

// DRVM_MAPPER_PREFERRED_GET (mmddk.h): the device the wave mapper opens.
constexpr UINT kMapperPreferredGet = 0x2000 + 21;

std::string Utf8(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// The name of input `id`; empty when the system cannot tell.
std::string DeviceName(UINT id) {
    WAVEINCAPSW caps{};
    if (::waveInGetDevCapsW(id, &caps, sizeof caps) != MMSYSERR_NOERROR) return {};
    return Utf8(caps.szPname);
}

}  // namespace

uint32_t TWaveInWin32::GetNumDevs() {
    return ::waveInGetNumDevs();
}

bool TWaveInWin32::ListDevices(TWaveInDevices& devices) {
    devices = {};
    const UINT count = ::waveInGetNumDevs();
    // The system names its inputs; the name is what the settings keep (ids change as devices
    // come and go).
    for (UINT id = 0; id < count; ++id) {
        const std::string name = DeviceName(id);
        if (!name.empty()) devices.inputs.push_back({name, name});
    }
    DWORD preferred = 0, flags = 0;
    if (::waveInMessage(reinterpret_cast<HWAVEIN>(static_cast<UINT_PTR>(WAVE_MAPPER)),
                        kMapperPreferredGet, reinterpret_cast<DWORD_PTR>(&preferred),
                        reinterpret_cast<DWORD_PTR>(&flags)) == MMSYSERR_NOERROR)
        devices.defaultName = DeviceName(preferred);
    return true;
}

uint32_t TWaveInWin32::Open(const TWaveFormat& format, const std::string& device, uint32_t) {
    // The default input through the wave mapper, which follows the system's choice; a chosen
    // one by the id it has now.
    UINT id = WAVE_MAPPER;
    if (!device.empty()) {
        const UINT count = ::waveInGetNumDevs();
        for (id = 0; id < count && DeviceName(id) != device; ++id) {
        }
        if (id == count) return MMSYSERR_BADDEVICEID;
    }
    WAVEFORMATEX native{};
    native.wFormatTag = format.wFormatTag;
    native.nChannels = format.nChannels;
    native.nSamplesPerSec = format.nSamplesPerSec;
    native.nAvgBytesPerSec = format.nAvgBytesPerSec;
    native.nBlockAlign = format.nBlockAlign;
    native.wBitsPerSample = format.wBitsPerSample;
    native.cbSize = format.cbSize;
    HWAVEIN h = nullptr;
    const MMRESULT r =
        ::waveInOpen(&h, id, &native, reinterpret_cast<DWORD_PTR>(FWindow), 0, CALLBACK_WINDOW);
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
