/*
 * Stands in for two serial ports, told apart by handle: calls on the keyed port go through Record,
 * most calls on the switch's port through SwitchCall. Both check that the port is open and plugged
 * in, then trace the outcome with Write. Line states flow from SwitchLines, which loads the text
 * and stamps its start, through LinesAt, which picks the state for a given time, to SwitchEdges,
 * which compares states with a shared baseline. SetCommMask sets that baseline and must come
 * before WaitCommEvent, since the initial mask of 0 lets no change through.
 */
#include "tests/win32/recording_comm.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <windows.h>  // after the project's headers: its macros share their names

#undef CreateFile
#undef INVALID_HANDLE_VALUE

namespace brelvia::test {

namespace {

// The handles are only compared, never passed to Windows, so they need only differ from each other
// and from the invalid value.
constexpr TCommHandle kHandle = 0x5eed;
constexpr TCommHandle kSwitchHandle = 0x5eef;

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An empty name is a variable that was not set, so a port without a "gone" file never counts as
// unplugged.
bool Exists(const std::string& file) {
    if (file.empty()) return false;
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (f) std::fclose(f);
    return f != nullptr;
}

// The status lines' words, their MS_* bits and their events.
struct TLine {
    const char* word;
    uint32_t bit;
    uint32_t event;
};
// The table's order is the order of the words in a traced change, as in "CTS=1 DSR=0".
constexpr TLine kLines[] = {{"CTS", MS_CTS_ON, EV_CTS},
                            {"DSR", MS_DSR_ON, EV_DSR},
                            {"RLSD", MS_RLSD_ON, EV_RLSD},
                            {"RING", MS_RING_ON, EV_RING}};

// A variable set to nothing counts as unset and gives the fallback.
const char* Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

}  // namespace

// Append mode keeps the lines of earlier runs. A trace that cannot be opened leaves FTrace null,
// which Write skips.
TRecordingComm::TRecordingComm()
    : FTrace(std::fopen(Env("BRELVIA_COMM_TRACE", "comm-trace.txt"), "a")),
      FPort(Env("BRELVIA_COMM_PORT", "COM5")),
      FGoneFile(Env("BRELVIA_COMM_GONE", "")),
      FSwitchPort(Env("BRELVIA_COMM_SWITCH_PORT", "")),
      FSwitchGoneFile(Env("BRELVIA_COMM_SWITCH_GONE", "")),
      FLinesFile(Env("BRELVIA_COMM_LINES", "")) {
    if (const char* times = std::getenv("BRELVIA_COMM_TIMES"); times && *times)
        FTimes = std::fopen(times, "a");
}

void TRecordingComm::Write(const std::string& line) {
    if (FTrace) {
        std::fprintf(FTrace, "%s\n", line.c_str());
        // Flushed line by line, so a reader sees each call at once and a killed process loses none
        // already written.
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
    return Exists(FGoneFile);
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
    // The path must match the device form exactly, such as \\.\COM5. The empty check keeps a bare
    // prefix from matching when no switch port is set.
    if (!FSwitchPort.empty() && path == "\\\\.\\" + FSwitchPort) {
        const bool there = !Exists(FSwitchGoneFile);
        Write("switch: CreateFile " + path + (there ? "" : " failed"));
        if (!there) {
            FLastError = ERROR_FILE_NOT_FOUND;
            return INVALID_HANDLE_VALUE;
        }
        FSwitchOpen = true;
        return kSwitchHandle;
    }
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
        // Only a control value of 1 is traced as raised; any other value gives "0".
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
    // The codes index the names: SETRTS is 3, CLRRTS 4, SETDTR 5, CLRDTR 6. Anything from 7 up
    // gives "?" instead of reading past the table.
    const std::string line = std::string("EscapeCommFunction ") + (func < 7 ? names[func] : "?");
    return h == kSwitchHandle ? SwitchCall(line, h) : Record(line, h);
}

bool TRecordingComm::PurgeComm(TCommHandle h, uint32_t flags) {
    return Record("PurgeComm " + std::to_string(flags), h);
}

// Asked at every tick while keyed, so not written to the trace: it only tells whether the port
// is open.
bool TRecordingComm::GetCommModemStatus(TCommHandle h, uint32_t& status) {
    status = 0;
    if (h == kSwitchHandle) {
        if (!FSwitchOpen || Exists(FSwitchGoneFile)) return false;
        status = SwitchLines();
        return true;
    }
    return FOpen && h == kHandle && !Gone();
}

bool TRecordingComm::CloseHandle(TCommHandle h) {
    if (h == kSwitchHandle) {
        const bool ok = SwitchCall("CloseHandle", h);
        FSwitchOpen = false;
        return ok;
    }
    // Recorded before FOpen is cleared, or every close would be traced as failed.
    const bool ok = Record("CloseHandle", h);
    FOpen = false;
    return ok;
}

bool TRecordingComm::SwitchCall(const std::string& line, TCommHandle h) {
    const bool ok = FSwitchOpen && h == kSwitchHandle && !Exists(FSwitchGoneFile);
    Write("switch: " + line + (ok ? "" : " failed"));
    return ok;
}

uint32_t TRecordingComm::SwitchLines() {
    std::string text;
    if (std::FILE* f = std::fopen(FLinesFile.c_str(), "r")) {
        char buf[256];
        const size_t n = std::fread(buf, 1, sizeof buf, f);
        text.assign(buf, n);
        std::fclose(f);
    }
    // Only a different text restarts the bounce's clock; writing the same text again changes
    // nothing. A file that cannot be opened reads as empty, with all lines low.
    if (text != FLinesText) {
        FLinesText = text;
        FLinesSinceUs = NowUs();
    }
    return LinesAt(NowUs());
}

uint32_t TRecordingComm::LinesAt(int64_t us) const {
    // The state of the bounce that holds then.
    size_t start = 0;
    // With "CTS|-|CTS", 700 µs after the start is one step, so "-" holds; 1700 µs is three steps,
    // but the bars run out after two and the last state stays.
    for (int64_t step = (us - FLinesSinceUs) / kBounceStepUs; step > 0; --step) {
        const size_t bar = FLinesText.find('|', start);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    const std::string words = FLinesText.substr(start, FLinesText.find('|', start) - start);
    uint32_t bits = 0;
    for (const TLine& l : kLines)
        if (words.find(l.word) != std::string::npos) bits |= l.bit;
    return bits;
}

uint32_t TRecordingComm::SwitchEdges() {
    SwitchLines();
    const int64_t now = NowUs();
    // Every state the lines went through since the last wait ended, as a driver counts each
    // edge however short: one look in each step of a bounce, and one now.
    uint32_t edges = LinesAt(now) ^ FSwitchSeen;
    // Starts no earlier than the baseline, whose past is already reported, nor before the present
    // text began.
    int64_t at = std::max(FSwitchSeenUs, FLinesSinceUs);
    // From a low baseline, "CTS|-" looked at after 1200 µs is low again, yet the look at its start
    // finds CTS high and keeps the edge. 256 looks are enough for a text of at most 256 bytes.
    for (int i = 0; i < 256 && at < now; ++i, at += kBounceStepUs)
        edges |= LinesAt(at) ^ FSwitchSeen;
    return edges;
}

bool TRecordingComm::SetCommMask(TCommHandle h, uint32_t mask) {
    // A failed call leaves the old mask and baseline in force.
    if (!SwitchCall("SetCommMask " + std::to_string(mask), h)) return false;
    FSwitchMask = mask;
    FSwitchSeen = SwitchLines();
    FSwitchSeenUs = NowUs();
    return true;
}

// Looks at the lines every millisecond, as often as the test can change them.
TCommWaitResult TRecordingComm::WaitCommEvent(TCommHandle h, intptr_t stop, uint32_t timeoutMs,
                                              uint32_t& events) {
    events = 0;
    // Widened before multiplying, since 5,000,000 ms is already more microseconds than 32 bits
    // hold.
    const int64_t until = NowUs() + int64_t{timeoutMs} * 1000;
    while (NowUs() < until) {
        if (!FSwitchOpen || h != kSwitchHandle || Exists(FSwitchGoneFile))
            return TCommWaitResult::Failed;
        const uint32_t edges = SwitchEdges();
        std::string changed;
        for (const TLine& l : kLines) {
            if ((FSwitchMask & l.event) == 0 || (edges & l.bit) == 0) continue;
            events |= l.event;
            // The level traced is the present one, so a short pulse from low reads "CTS=0" though
            // its event is reported.
            changed += std::string(changed.empty() ? "" : " ") + l.word +
                       ((LinesAt(NowUs()) & l.bit) ? "=1" : "=0");
        }
        if (events != 0) {
            // One instant serves for both time and state, so the next scan starts from the state
            // it compares with. A time-out or a stop leaves the baseline alone, and changes
            // outside the mask stay pending.
            FSwitchSeenUs = NowUs();
            FSwitchSeen = LinesAt(FSwitchSeenUs);
            Write("switch: " + changed);
            return TCommWaitResult::Changed;
        }
        // Serves as both the pause between looks and the stop check. It comes after the edges, so
        // a change already there wins over a stop.
        if (::WaitForSingleObject(reinterpret_cast<HANDLE>(stop), 1) == WAIT_OBJECT_0)
            return TCommWaitResult::Stopped;
    }
    return TCommWaitResult::TimedOut;
}

}  // namespace brelvia::test
