// The waveform-audio input, as a double: records every call, fails any call on request (with
// MMSYSERR_ERROR, or the code in `codes`), and plays the device's part by handing the queued
// buffers back in order. Listing the inputs is not recorded: it changes nothing.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "tests/support/calllog.h"
#include "voice/capture.h"
#include "voice/wavein.h"

namespace brelvia::test {

class TFakeWaveIn : public IWaveIn, public TCallLog {
public:
    uint32_t devices = 1;
    // What ListDevices answers; `listed` false: the inputs cannot be listed.
    TWaveInDevices inputs{{{"mic", "Microphone"}}, "mic"};
    bool listed = true;
    // What Settled answers: false while the system is still to say which inputs there are.
    bool settled = true;
    TWaveFormat format{};
    std::string device;  // the input of the last Open
    uint32_t bufferBytes = 0;
    TWaveHdr* queued = nullptr;    // what the device hands back next
    std::deque<TWaveHdr*> behind;  // queued after it
    TWaveHdr* lastSeen = nullptr;
    // A device that judges the sound on a thread of its own: a buffer handed back below its
    // dwUser is not announced (IWaveIn::Open).
    bool judges = false;
    TWaveHdr* returned = nullptr;  // the buffer handed back last
    // The error a call in `fail` returns, where it is not MMSYSERR_ERROR.
    std::map<std::string, uint32_t> codes;
    // What StallsForGood answers: a device like Windows' waveIn.
    bool stallsForGood = false;

    bool Settled() override { return settled; }
    uint32_t GetNumDevs() override {
        Record("GetNumDevs");
        return devices;
    }
    bool ListDevices(TWaveInDevices& out) override {
        if (listed) out = inputs;
        return listed;
    }
    uint32_t Open(const TWaveFormat& f, const std::string& name, uint32_t bytes) override {
        format = f;
        device = name;
        bufferBytes = bytes;
        const uint32_t r = Result("Open");
        // An input that is not listed is not there.
        if (r == MMSYSERR_NOERROR && !name.empty() && !inputs.Find(name))
            return MMSYSERR_BADDEVICEID;
        return r;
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
            (queued == nullptr ? queued : behind.emplace_back()) = &hdr;
        }
        return r;
    }
    // A failed reset leaves the buffers with the device, as a stuck driver would.
    uint32_t Reset() override {
        const uint32_t r = Result("Reset");
        while (r == MMSYSERR_NOERROR && queued != nullptr) Return({});
        return r;
    }
    uint32_t UnprepareHeader(TWaveHdr& hdr) override {
        const uint32_t r = Result("UnprepareHeader");
        if (r == MMSYSERR_NOERROR) hdr.dwFlags &= ~WHDR_PREPARED;
        return r;
    }
    uint32_t Close() override { return Result("Close"); }
    bool StallsForGood() const override { return stallsForGood; }

    // The device fills the first queued buffer with `bytes` (what fits) and hands it back.
    void Return(const std::vector<uint8_t>& bytes) {
        TWaveHdr& h = *queued;
        const size_t n = std::min<size_t>(bytes.size(), h.dwBufferLength);
        if (n > 0) std::memcpy(h.lpData, bytes.data(), n);
        h.dwBytesRecorded = static_cast<uint32_t>(bytes.size());
        h.dwFlags |= WHDR_DONE;
        returned = &h;
        queued = nullptr;
        if (!behind.empty()) {
            queued = behind.front();
            behind.pop_front();
        }
    }
    // Whether the buffer handed back last is announced (the window's MMWimData is to run).
    bool Announced() const {
        return !judges || returned->dwUser == 0 ||
               BlockLevel(*returned) >= static_cast<int>(returned->dwUser);
    }
    // The device fills the queued buffer with `peak` away from silence and hands it back.
    void ReturnPeak(int peak) {
        std::vector<uint8_t> bytes(queued->dwBufferLength, 128);
        bytes[0] = static_cast<uint8_t>(128 - peak);
        Return(bytes);
    }
    // The device hands a whole block of `bytes` back in the buffers it holds, one after another
    // (one buffer, or the parts of a block), and `handle` (the window's MMWimData) runs after
    // each that is announced.
    // What `handle` raises is raised once the whole block is back, the first error only, as
    // the window reports each notification's error and goes on.
    template <class F>
    void ReturnBlock(const std::vector<uint8_t>& bytes, F handle) {
        std::exception_ptr error;
        for (size_t at = 0; at < bytes.size() && queued != nullptr;) {
            const size_t n = std::min<size_t>(queued->dwBufferLength, bytes.size() - at);
            const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
            Return(std::vector<uint8_t>(from, from + static_cast<std::ptrdiff_t>(n)));
            at += n;
            if (!Announced()) continue;
            try {
                handle();
            } catch (...) {
                if (!error) error = std::current_exception();
            }
        }
        if (error) std::rethrow_exception(error);
    }
    // The same with a block whose loudest sample, `peak` away from silence, is its first.
    template <class F>
    void ReturnBlockPeak(int peak, F handle) {
        std::vector<uint8_t> bytes(1024, 128);
        bytes[0] = static_cast<uint8_t>(128 - peak);
        ReturnBlock(bytes, handle);
    }
    // The device writes into the buffer it still holds (a late write after a failed reset).
    void WriteHeld(uint8_t value) { std::memset(queued->lpData, value, queued->dwBufferLength); }

private:
    uint32_t Result(const std::string& name) {
        if (Record(name)) return MMSYSERR_NOERROR;
        const auto code = codes.find(name);
        return code == codes.end() ? MMSYSERR_ERROR : code->second;
    }
};

}  // namespace brelvia::test
