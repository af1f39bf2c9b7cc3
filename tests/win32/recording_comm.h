// A comm API that records every call, one line each, to the file named by BRELVIA_COMM_TRACE:
// the test build of the program keys this instead of a device, since wine cannot raise or read
// the modem lines of a pseudo-terminal. The port named by BRELVIA_COMM_PORT (default COM5)
// exists; any other gives "file not found". While the file named by BRELVIA_COMM_GONE exists,
// the adapter is unplugged: the port is not found and every call on an open handle fails.
// BRELVIA_COMM_TIMES, when set, names a second file with each line of the trace behind the
// time of its call on the steady clock, in microseconds, for the benchmarks.
//
// A foot switch's port: BRELVIA_COMM_SWITCH_PORT names a second port, whose status lines are
// the words of the file named by BRELVIA_COMM_LINES ("CTS", "DSR", "RLSD", "RING"; a line not
// there is low), which the test writes to change them. A contact's bounce is several states
// parted by '|' ("CTS|-|CTS|-|CTS"), each held kBounceStepUs from the moment the file is first
// read so (the last stays), on this process's clock however late the test's writes. A wait
// ends when a line of its mask has changed since the last wait ended, if only for a moment (as
// a driver counts every edge, and keeps what came between two waits), when its stop event is
// set, or at its time-out. While the file named by
// BRELVIA_COMM_SWITCH_GONE exists, that port is unplugged: not found, its calls and its wait
// fail. Its calls are traced with "switch: " before them, and so is each change a wait tells of
// ("switch: CTS=1"), at the moment the wait sees it.
#pragma once

#include <cstdio>
#include <string>

#include "keyline/commapi.h"
#include "keyline/commwait.h"

namespace brelvia::test {

// How long each state of a bounce lasts.
inline constexpr int64_t kBounceStepUs = 500;

class TRecordingComm : public ICommApi, public ICommWait {
public:
    TRecordingComm();
    ~TRecordingComm() override;

    TCommHandle CreateFile(const std::string& path, bool keepLines) override;
    uint32_t GetLastError() override { return FLastError; }
    bool SetupComm(TCommHandle h, int32_t inQueue, int32_t outQueue) override;
    bool SetCommState(TCommHandle h, const TDCB& dcb) override;
    bool SetCommTimeouts(TCommHandle h, const TCOMMTIMEOUTS& t) override;
    bool EscapeCommFunction(TCommHandle h, uint32_t func) override;
    bool PurgeComm(TCommHandle h, uint32_t flags) override;
    bool GetCommModemStatus(TCommHandle h, uint32_t& status) override;
    bool CloseHandle(TCommHandle h) override;
    bool SetCommMask(TCommHandle h, uint32_t mask) override;
    TCommWaitResult WaitCommEvent(TCommHandle h, intptr_t stop, uint32_t timeoutMs,
                                  uint32_t& events) override;

private:
    bool Record(const std::string& line, TCommHandle h);
    void Write(const std::string& line);
    bool Gone() const;
    // The switch's port: open, there, and its lines (MS_* bits) as the test has set them.
    bool SwitchCall(const std::string& line, TCommHandle h);
    uint32_t SwitchLines();
    uint32_t LinesAt(int64_t us) const;
    // The lines that changed, if only for a moment, since the last wait ended.
    uint32_t SwitchEdges();

    std::FILE* FTrace = nullptr;
    std::FILE* FTimes = nullptr;
    std::string FPort;
    std::string FGoneFile;
    uint32_t FLastError = 0;
    bool FOpen = false;
    std::string FSwitchPort;
    std::string FSwitchGoneFile;
    std::string FLinesFile;
    bool FSwitchOpen = false;
    uint32_t FSwitchMask = 0;
    uint32_t FSwitchSeen = 0;  // the lines when the last wait ended, or the mask was set
    int64_t FSwitchSeenUs = 0;
    std::string FLinesText;  // the file's text as last read, and since when (µs)
    int64_t FLinesSinceUs = 0;
};

}  // namespace brelvia::test
