// Microphone capture in 1024-sample blocks and the level meter.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/messages.h"
#include "voice/wavein.h"

namespace brelvia {

inline constexpr uint32_t kBlockSamples = 1024;
// While VOX listens a block comes in parts of this many samples (16 ms), each handed back as
// soon as it is full, so that a loud part can key the line before the rest of its block exists.
inline constexpr uint32_t kPartSamples = 128;
inline constexpr uint32_t kPartsPerBlock = kBlockSamples / kPartSamples;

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

    // Start steps: allow queuing (FStopCapture false), count, open `device` (empty: the default
    // input), allocate, prepare, start, queue. Raises Exception with the message of the failing
    // step, an input `device` that is not there with "Выбранный микрофон не подключён: " and
    // its name; what was opened stays open until Stop.
    void Start(const std::string& device = {});
    // Blocks in parts (eight buffers of kPartSamples) or whole (one buffer of a block, which
    // costs the fewest wake-ups); from the next start on.
    void SetParts(bool parts) { FParts = parts; }
    // In parts, a part that does not end its block and stays below `level` need not wake the
    // window: a device that judges the sound itself hands it back unannounced, and it is handled
    // with the next part announced (a loud one, or the end of the block). 0: every part wakes
    // the window. From the next queuing of each part on.
    void SetWakeLevel(int level) { FWakeLevel = level; }
    bool Parts() const { return FParts; }
    // Handles the buffers that came back (MMWimData), in the order queued: computes each one's
    // level, queues it again unless Stop was called, and hands the level of each whole block to
    // `onLevel` (the bar and the VOX rule) and, in parts, the level of each part that does not
    // end a block to `onPart`; an exception of either is passed on. A notification that finds
    // the next buffer still queued was posted by a stop before a restart: nothing to do. A
    // buffer the device refuses to take again means the stream has died: what it handed back
    // counts as silence, capture is no longer running, and the death raises "Ошибка работы с
    // буфером данных" once, unless it came before any block of a restarted stream or its input
    // went away (Gone).
    void Block(const std::function<void(int level)>& onLevel,
               const std::function<void(int level)>& onPart = {});
    // Stop steps: no further queuing, reset, unprepare, free, close. Reports nothing.
    void Stop();
    // Starts capture again, on `device`, after its stream died or could not start, or to hear
    // another input: stops what is left of it, then runs the start steps. Reports nothing;
    // false when it could not start.
    bool Restart(const std::string& device = {});
    // True from a completed Start to a Stop or the death of the stream.
    bool Running() const { return FRunning; }
    // False from a restart to the first block of the new stream.
    bool Heard() const { return !FQuiet; }
    // The stream died because its input went away (unplugged) while the system stayed; until
    // the next start.
    bool Gone() const { return FGone; }

    const TWaveHdr& Header(size_t i = 0) const { return FHeaders[i]; }
    size_t Buffers() const { return FCount; }
    // The first stop step alone: a buffer handed back from now on is not queued again.
    void StopQueuing() { FStopCapture = true; }
    // True from a Stop (or StopQueuing) to the next Start.
    bool StopRequested() const { return FStopCapture; }

private:
    // Queues header `i` again, telling the device which level of it wakes the window.
    uint32_t Queue(size_t i);
    // One buffer came back: its level, and whether it went back to the device.
    void OneBuffer(const std::function<void(int level)>& onLevel,
                   const std::function<void(int level)>& onPart);

    // Set at a stop so that the buffer is not queued again; cleared by Start.
    bool FStopCapture = false;
    IWaveIn& FWave;
    // The headers stay at their places while the device holds them; FCount of them are used.
    std::array<TWaveHdr, kPartsPerBlock> FHeaders{};
    size_t FCount = 1;
    size_t FNext = 0;  // the header that comes back next
    bool FParts = false;
    int FWakeLevel = 0;
    // The loudest part of the block so far, and how many of its parts came.
    int FBlockLevel = 0;
    uint32_t FPartsHeard = 0;
    // One allocation of a block, shared out among the headers.
    std::unique_ptr<uint8_t[]> FBuffer;
    bool FRunning = false;
    bool FGone = false;
    // A restarted stream that dies before its first block was never heard: no report then.
    bool FQuiet = false;
};

}  // namespace brelvia
