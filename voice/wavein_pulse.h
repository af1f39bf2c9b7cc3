// Waveform-audio input straight on the PulseAudio client library: a source chosen by name, or the
// server's default source.
// A connection is made afresh whenever the last one was lost, so capture comes back after any
// outage of the sound server, however long, at the next start. No call waits for the server: the
// connection, the list of inputs and a stream's set-up are made on the library's own thread, and
// the calls answer from what it last heard (a server that hangs answers nothing, for a while).
#pragma once

#include <functional>
#include <memory>

#include "voice/wavein.h"

namespace brelvia {

class TWaveInPulse : public IWaveIn {
public:
    // `onBufferDone` runs on the GUI thread each time a queued buffer comes back;
    // `onDevicesChanged` runs there when a connection is made (the inputs are listed) and when the
    // server adds or removes a source or changes its default one.
    TWaveInPulse(std::function<void()> onBufferDone, std::function<void()> onDevicesChanged);
    ~TWaveInPulse() override;
    TWaveInPulse(const TWaveInPulse&) = delete;
    TWaveInPulse& operator=(const TWaveInPulse&) = delete;
    // False while a connection is being made; a server that has not answered in 5 s counts as
    // away, and the next call that needs it tries again.
    bool Settled() override;
    uint32_t GetNumDevs() override;
    bool ListDevices(TWaveInDevices& devices) override;
    // The stream is set up after the call returns: a stream the server refuses, or does not set
    // up within 5 s, dies as one that failed later would (its buffers come back, AddBuffer fails).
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
