// Waveform-audio input, shaped like the Windows waveIn operations so capture is written once.
// Every call returns 0 (MMSYSERR_NOERROR) on success and an error code otherwise.
#pragma once

#include <cstdint>

namespace brelvia {

inline constexpr uint32_t MMSYSERR_NOERROR = 0;
inline constexpr uint32_t MMSYSERR_ERROR = 1;
inline constexpr uint32_t WHDR_DONE = 0x1;
inline constexpr uint32_t WHDR_PREPARED = 0x2;
inline constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct TWaveFormat {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};

struct TWaveHdr {
    uint8_t* lpData = nullptr;
    uint32_t dwBufferLength = 0;
    uint32_t dwBytesRecorded = 0;
    uintptr_t dwUser = 0;
    uint32_t dwFlags = 0;
    uint32_t dwLoops = 0;
    TWaveHdr* lpNext = nullptr;
    uintptr_t reserved = 0;
};

class IWaveIn {
public:
    virtual ~IWaveIn() = default;
    virtual uint32_t GetNumDevs() = 0;
    // Opens the default input in `format`. From then on every buffer the device hands back is
    // announced on the GUI thread by the notification the backend was built with (the main
    // window's MMWimData).
    virtual uint32_t Open(const TWaveFormat& format) = 0;
    virtual uint32_t PrepareHeader(TWaveHdr& hdr) = 0;
    virtual uint32_t Start() = 0;
    // Queues the buffer; when it is full, or input is reset, the device sets dwBytesRecorded,
    // adds WHDR_DONE to dwFlags and posts the notification.
    virtual uint32_t AddBuffer(TWaveHdr& hdr) = 0;
    // Stops input and hands a queued buffer back marked done (one more notification).
    virtual uint32_t Reset() = 0;
    virtual uint32_t UnprepareHeader(TWaveHdr& hdr) = 0;
    virtual uint32_t Close() = 0;
};

}  // namespace brelvia
