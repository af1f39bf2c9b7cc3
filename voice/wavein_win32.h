// Windows waveform-audio input behind IWaveIn: winmm, announcing each returned buffer with
// MM_WIM_DATA posted to the main window (CALLBACK_WINDOW).
#pragma once

#include "voice/wavein.h"

namespace brelvia {

class TWaveInWin32 : public IWaveIn {
public:
    // `window` is the HWND that receives MM_WIM_DATA; set it before Open.
    void SetWindow(void* window) { FWindow = window; }

    // The system answers every call at once.
    bool Settled() override { return true; }
    uint32_t GetNumDevs() override;
    bool ListDevices(TWaveInDevices& devices) override;
    // The buffers' length is the system's business: each comes back as soon as it is full.
    uint32_t Open(const TWaveFormat& format, const std::string& device,
                  uint32_t bufferBytes) override;
    uint32_t PrepareHeader(TWaveHdr& hdr) override;
    uint32_t Start() override;
    uint32_t AddBuffer(TWaveHdr& hdr) override;
    uint32_t Reset() override;
    uint32_t UnprepareHeader(TWaveHdr& hdr) override;
    uint32_t Close() override;
    // A waveIn device that stops returning buffers (a hung driver, a USB input pulled while
    // queued) says nothing and never sends again on that handle.
    bool StallsForGood() const override { return true; }

private:
    void* FWindow = nullptr;
    void* FWaveIn = nullptr;  // HWAVEIN; null until opened
};

}  // namespace brelvia
