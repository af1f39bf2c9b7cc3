// The waveform-audio input, as a double: records every call, fails any call on request (with
// MMSYSERR_ERROR), and plays the device's part by handing the queued buffer back.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/calllog.h"
#include "voice/wavein.h"

namespace brelvia::test {

class TFakeWaveIn : public IWaveIn, public TCallLog {
public:
    uint32_t devices = 1;
    TWaveFormat format{};
    TWaveHdr* queued = nullptr;  // what the device holds now
    TWaveHdr* lastSeen = nullptr;

    uint32_t GetNumDevs() override {
        Record("GetNumDevs");
        return devices;
    }
    uint32_t Open(const TWaveFormat& f) override {
        format = f;
        return Result("Open");
    }
    uint32_t PrepareHeader(TWaveHdr& hdr) override {
        lastSeen = &hdr;
        const uint32_t r = Result("PrepareHeader");
        if (r == MMSYSERR_NOERROR) hdr.dwFlags |= WHDR_PREPARED;
        return r;
    }
    uint32_t Start() override { return Result("Start"); }
    uint32_t AddBuffer(TWaveHdr& hdr) override {
        lastSeen = &hdr;
        const uint32_t r = Result("AddBuffer");
        if (r == MMSYSERR_NOERROR) {
            hdr.dwFlags &= ~WHDR_DONE;
            queued = &hdr;
        }
        return r;
    }
    // A failed reset leaves the buffer with the device, as a stuck driver would.
    uint32_t Reset() override {
        const uint32_t r = Result("Reset");
        if (r == MMSYSERR_NOERROR && queued != nullptr) Return({});
        return r;
    }
    uint32_t UnprepareHeader(TWaveHdr& hdr) override {
        const uint32_t r = Result("UnprepareHeader");
        if (r == MMSYSERR_NOERROR) hdr.dwFlags &= ~WHDR_PREPARED;
        return r;
    }
    uint32_t Close() override { return Result("Close"); }

    // The device fills the queued buffer with `bytes` and hands it back.
    void Return(const std::vector<uint8_t>& bytes) {
        TWaveHdr& h = *queued;
        if (!bytes.empty()) std::memcpy(h.lpData, bytes.data(), bytes.size());
        h.dwBytesRecorded = static_cast<uint32_t>(bytes.size());
        h.dwFlags |= WHDR_DONE;
        queued = nullptr;
    }
    // The device fills the queued buffer with `peak` away from silence and hands it back.
    void ReturnPeak(int peak) {
        std::vector<uint8_t> bytes(queued->dwBufferLength, 128);
        bytes[0] = static_cast<uint8_t>(128 - peak);
        Return(bytes);
    }
    // The device writes into the buffer it still holds (a late write after a failed reset).
    void WriteHeld(uint8_t value) { std::memset(queued->lpData, value, queued->dwBufferLength); }

private:
    uint32_t Result(const std::string& name) {
        return Record(name) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
    }
};

}  // namespace brelvia::test
