// A comm API that records every call, one line each, to the file named by BRELVIA_COMM_TRACE:
// the test build of the program keys this instead of a device, since wine cannot raise or read
// the modem lines of a pseudo-terminal. The port named by BRELVIA_COMM_PORT (default COM5)
// exists; any other gives "file not found". While the file named by BRELVIA_COMM_GONE exists,
// the adapter is unplugged: the port is not found and every call on an open handle fails.
// BRELVIA_COMM_TIMES, when set, names a second file with each line of the trace behind the
// time of its call on the steady clock, in microseconds, for the benchmarks.
#pragma once

#include <cstdio>
#include <string>

#include "keyline/commapi.h"

namespace brelvia::test {

class TRecordingComm : public ICommApi {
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

private:
    bool Record(const std::string& line, TCommHandle h);
    void Write(const std::string& line);
    bool Gone() const;

    std::FILE* FTrace = nullptr;
    std::FILE* FTimes = nullptr;
    std::string FPort;
    std::string FGoneFile;
    uint32_t FLastError = 0;
    bool FOpen = false;
};

}  // namespace brelvia::test
