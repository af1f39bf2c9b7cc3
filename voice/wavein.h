// Waveform-audio input, shaped like the Windows waveIn operations so capture is written once.
// Every call returns 0 (MMSYSERR_NOERROR) on success and an error code otherwise.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace brelvia {

inline constexpr uint32_t MMSYSERR_NOERROR = 0;
inline constexpr uint32_t MMSYSERR_ERROR = 1;
// The input the call was about is not there (unplugged, or never was).
inline constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
inline constexpr uint32_t MMSYSERR_NODRIVER = 6;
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

// WHDR_DONE hands a buffer from the device's thread back to the program's: the device sets it
// once the buffer holds what it recorded, and the program may read the buffer once it sees it.
inline bool HeaderDone(TWaveHdr& hdr) {
    return (std::atomic_ref<uint32_t>(hdr.dwFlags).load(std::memory_order_acquire) & WHDR_DONE) !=
           0;
}
inline void MarkHeaderDone(TWaveHdr& hdr) {
    std::atomic_ref<uint32_t>(hdr.dwFlags).fetch_or(WHDR_DONE, std::memory_order_release);
}

// One input device: `name` chooses it and is what the settings keep; `description` is what the
// operator reads.
struct TWaveInDevice {
    std::string name;
    std::string description;
    bool operator==(const TWaveInDevice&) const = default;
};

// The inputs there are now (never the monitors of outputs), and the name of the default one
// (empty where the system does not say).
struct TWaveInDevices {
    std::vector<TWaveInDevice> inputs;
    std::string defaultName;
    bool operator==(const TWaveInDevices&) const = default;
    // The input named `name`, or null.
    const TWaveInDevice* Find(const std::string& name) const {
        for (const TWaveInDevice& d : inputs)
            if (!name.empty() && d.name == name) return &d;
        return nullptr;
    }
};

class IWaveIn {
public:
    virtual ~IWaveIn() = default;
    // False while the system has not yet answered which inputs there are (a sound server being
    // reached, for a few seconds at most); the calls below then find none. The answer, when it
    // lists inputs, comes as the devices-changed notification.
    virtual bool Settled() = 0;
    virtual uint32_t GetNumDevs() = 0;
    // Lists the inputs; false when they cannot be listed now (no sound server).
    virtual bool ListDevices(TWaveInDevices& devices) = 0;
    // Opens input `device` (a name ListDevices gave; empty: the system's default input) in
    // `format`, to be handed sound in buffers of `bufferBytes`: a backend that takes sound in
    // pieces takes them no longer than that. MMSYSERR_BADDEVICEID when no input has that name.
    // From then on every buffer the device hands back is announced on the GUI thread by the
    // notification the backend was built with (the main window's MMWimData), except that a
    // backend that sees the sound on a thread of its own may leave unannounced a buffer whose
    // level (BlockLevel) stays below its dwUser: the notification of a later one finds it. A
    // buffer whose dwUser is 0 is always announced.
    virtual uint32_t Open(const TWaveFormat& format, const std::string& device,
                          uint32_t bufferBytes) = 0;
    virtual uint32_t PrepareHeader(TWaveHdr& hdr) = 0;
    virtual uint32_t Start() = 0;
    // Queues the buffer behind those queued before; they come back in the order queued. When
    // it is full, or input is reset, the device sets dwBytesRecorded, adds WHDR_DONE to dwFlags
    // and posts the notification. After the stream died: MMSYSERR_NODRIVER when its input went
    // away while the system stayed (unplugged), another error otherwise.
    virtual uint32_t AddBuffer(TWaveHdr& hdr) = 0;
    // Stops input and hands the queued buffers back marked done (one more notification each).
    virtual uint32_t Reset() = 0;
    virtual uint32_t UnprepareHeader(TWaveHdr& hdr) = 0;
    virtual uint32_t Close() = 0;
    // Whether a stream that stops handing buffers back without an error may stay stopped for
    // good (a driver that hangs, a device pulled without a word), so that only a stream opened
    // anew hears again. Where a stream that stalls resumes by itself or dies with an error, a
    // stalled stream is left alone.
    virtual bool StallsForGood() const { return false; }
};

}  // namespace brelvia
