#include "tests/win32/recording_comm.h"

#include <chrono>
#include <cstdlib>

namespace brelvia::test {

namespace {

constexpr TCommHandle kHandle = 0x5eed;

const char* Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

}  // namespace

TRecordingComm::TRecordingComm()
    : FTrace(std::fopen(Env("BRELVIA_COMM_TRACE", "comm-trace.txt"), "a")),
      FPort(Env("BRELVIA_COMM_PORT", "COM5")),
      FGoneFile(Env("BRELVIA_COMM_GONE", "")) {
    if (const char* times = std::getenv("BRELVIA_COMM_TIMES"); times && *times)
        FTimes = std::fopen(times, "a");
}

void TRecordingComm::Write(const std::string& line) {
    if (FTrace) {
        std::fprintf(FTrace, "%s\n", line.c_str());
        std::fflush(FTrace);
    }
    if (FTimes) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const long long us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
        std::fprintf(FTimes, "%lld %s\n", us, line.c_str());
        std::fflush(FTimes);
    }
}

bool TRecordingComm::Gone() const {
    if (FGoneFile.empty()) return false;
    std::FILE* f = std::fopen(FGoneFile.c_str(), "r");
    if (f) std::fclose(f);
    return f != nullptr;
}

TRecordingComm::~TRecordingComm() {
    for (std::FILE* f : {FTrace, FTimes})
        if (f) std::fclose(f);
}

bool TRecordingComm::Record(const std::string& line, TCommHandle h) {
    const bool ok = FOpen && h == kHandle && !Gone();
    Write(line + (ok ? "" : " failed"));
    return ok;
}

// Windows has nothing that keeps the lines at the close: `keepLines` is not asked there.
TCommHandle TRecordingComm::CreateFile(const std::string& path, bool) {
    const bool exists = path == "\\\\.\\" + FPort && !Gone();
    Write("CreateFile " + path + (exists ? "" : " failed"));
    if (!exists) {
        FLastError = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    FOpen = true;
    return kHandle;
}

bool TRecordingComm::SetupComm(TCommHandle h, int32_t inQueue, int32_t outQueue) {
    return Record("SetupComm " + std::to_string(inQueue) + " " + std::to_string(outQueue), h);
}

bool TRecordingComm::SetCommState(TCommHandle h, const TDCB& dcb) {
    // An enabled line control raises its line as the block is applied, a disabled one drops it.
    const auto line = [&dcb](uint32_t shift) {
        return ((dcb.Flags >> shift) & dcb::kLineControlMask) == 1 ? "1" : "0";
    };
    return Record("SetCommState " + std::to_string(dcb.BaudRate) +
                      " RTS=" + line(dcb::kRtsControlShift) + " DTR=" + line(dcb::kDtrControlShift),
                  h);
}

bool TRecordingComm::SetCommTimeouts(TCommHandle h, const TCOMMTIMEOUTS&) {
    return Record("SetCommTimeouts", h);
}

bool TRecordingComm::EscapeCommFunction(TCommHandle h, uint32_t func) {
    static const char* const names[] = {"?", "?", "?", "RTS=1", "RTS=0", "DTR=1", "DTR=0"};
    return Record(std::string("EscapeCommFunction ") + (func < 7 ? names[func] : "?"), h);
}

bool TRecordingComm::PurgeComm(TCommHandle h, uint32_t flags) {
    return Record("PurgeComm " + std::to_string(flags), h);
}

// Asked at every tick while keyed, so not written to the trace: it only tells whether the port
// is open.
bool TRecordingComm::GetCommModemStatus(TCommHandle h, uint32_t& status) {
    status = 0;
    return FOpen && h == kHandle && !Gone();
}

bool TRecordingComm::CloseHandle(TCommHandle h) {
    const bool ok = Record("CloseHandle", h);
    FOpen = false;
    return ok;
}

}  // namespace brelvia::test
