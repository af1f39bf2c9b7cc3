// Microphone capture in 1024-sample blocks and the level meter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/messages.h"
#include "voice/wavein.h"

namespace brelvia {

inline constexpr uint32_t kBlockSamples = 1024;

// Level 0..100 of a peak 0..128: peak * 100 / 128, halves to the even neighbour.
int PeakToLevel(int peak);
// The level of a returned buffer: read only when it came back done and still prepared with more
// than one byte recorded; 0 otherwise.
int BlockLevel(const TWaveHdr& hdr);

class TCapture {
public:
    explicit TCapture(IWaveIn& wave);
    ~TCapture();
    TCapture(const TCapture&) = delete;
    TCapture& operator=(const TCapture&) = delete;

    // Start steps: allow queuing (FStopCapture false), count, open, allocate, prepare, start,
    // queue. Raises Exception with the
    // message of the failing step; what was opened stays open until Stop.
    void Start();
    // Handles a returned buffer (MMWimData): computes the level, queues the buffer again unless
    // Stop was called, and hands the level to `onLevel` (the bar and the VOX rule); an
    // exception of `onLevel` is passed on. A buffer the device refuses to take again means the
    // stream has died (the sound server went away): what it handed back counts as silence,
    // capture is no longer running, and the death raises "Ошибка работы с буфером данных" once,
    // unless it came before any block of a restarted stream.
    void Block(const std::function<void(int level)>& onLevel);
    // Stop steps: no further queuing, reset, unprepare, free, close. Reports nothing.
    void Stop();
    // Starts capture again after its stream died or could not start: stops what is left of it,
    // then runs the start steps. Reports nothing; false when it could not start.
    bool Restart();
    // True from a completed Start to a Stop or the death of the stream.
    bool Running() const { return FRunning; }

    const TWaveHdr& Header() const { return FWaveHdr; }
    // The first stop step alone: a buffer handed back from now on is not queued again.
    void StopQueuing() { FStopCapture = true; }
    // True from a Stop (or StopQueuing) to the next Start.
    bool StopRequested() const { return FStopCapture; }

private:
    // Set at a stop so that the buffer is not queued again; cleared by Start.
    bool FStopCapture = false;
    IWaveIn& FWave;
    TWaveHdr FWaveHdr;
    std::unique_ptr<uint8_t[]> FBuffer;
    bool FRunning = false;
    // A restarted stream that dies before its first block was never heard: no report then.
    bool FQuiet = false;
};

}  // namespace brelvia
