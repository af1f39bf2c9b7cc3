// Waveform-audio input on Qt Multimedia's QAudioSource (the default input).
#pragma once

#include <functional>
#include <memory>

#include "voice/wavein.h"

namespace brelvia {

class TWaveInQt : public IWaveIn {
public:
    // `onBufferDone` runs on the GUI thread each time a queued buffer comes back.
    explicit TWaveInQt(std::function<void()> onBufferDone);
    ~TWaveInQt() override;
    uint32_t GetNumDevs() override;
    uint32_t Open(const TWaveFormat& format) override;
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
