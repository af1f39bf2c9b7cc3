// Waveform-audio input straight on the PulseAudio client library: a source chosen by name, or the
// server's default source.
// A connection is made afresh whenever the last one was lost, so capture comes back after any
// outage of the sound server, however long, at the next start.
#pragma once

#include <functional>
#include <memory>

#include "voice/wavein.h"

namespace brelvia {

class TWaveInPulse : public IWaveIn {
public:
    // `onBufferDone` runs on the GUI thread each time a queued buffer comes back;
    // `onDevicesChanged` runs there when the server adds or removes a source or changes its
    // default one.
    TWaveInPulse(std::function<void()> onBufferDone, std::function<void()> onDevicesChanged);
    ~TWaveInPulse() override;
    TWaveInPulse(const TWaveInPulse&) = delete;
    TWaveInPulse& operator=(const TWaveInPulse&) = delete;
    uint32_t GetNumDevs() override;
    bool ListDevices(TWaveInDevices& devices) override;
    uint32_t Open(const TWaveFormat& format, const std::string& device,
                  uint32_t bufferBytes) override;
    uint32_t PrepareHeader(TWaveHdr& hdr) override;
    uint32_t Start() override;
    uint32_t AddBuffer(TWaveHdr& hdr) override;
    uint32_t Reset() override;
    uint32_t UnprepareHeader(TWaveHdr& hdr) override;
    uint32_t Close() override;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

}  // namespace brelvia
