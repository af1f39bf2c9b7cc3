#include "keyline/guardkind_serial.h"

namespace brelvia {

namespace {

constexpr size_t kMaxName = 64;
// The queue sizes the program's own port asks for: asking again changes nothing.
constexpr int32_t kQueue = 2048;

// A device's name ("ttyUSB1", "COM3"): nothing another word of the line could read differently.
bool IsPortName(std::string_view n) {
    if (n.empty() || n.size() > kMaxName || n[0] == '-') return false;
    for (char c : n) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Reads the word at `at` when it is `line`'s ("rts", or "-rts" for one that keys by going
// low), and steps past it; anything else is left for the next.
void TakeLine(const std::vector<std::string_view>& words, size_t& at, std::string_view line,
              bool& keyed, bool& low) {
    if (at >= words.size()) return;
    std::string_view w = words[at];
    const bool isLow = w.starts_with('-');
    if (isLow) w.remove_prefix(1);
    if (w != line) return;
    keyed = true;
    low = isLow;
    ++at;
}

// " rts", or " -rts" for a line that keys by going low.
void AppendLine(std::string& out, std::string_view line, bool low) {
    out.append(low ? " -" : " ").append(line);
}

// Drops one keyed line: clears an active-high one, sets an active-low one.
bool Drop(ICommApi& comm, intptr_t h, bool low, uint32_t set, uint32_t clear) {
    return comm.EscapeCommFunction(h, low ? set : clear);
}

}  // namespace

const TSerialGuardKind kSerialGuardKind{};

TGuardTarget SerialGuardTarget(const std::string& name, const TSerialGuardLines& lines,
                               intptr_t handle) {
    TGuardTarget t;
    t.kind = &kSerialGuardKind;
    t.node = name;
    t.rts = lines.rts;
    t.rtsLow = lines.rts && lines.rtsLow;
    t.dtr = lines.dtr;
    t.dtrLow = lines.dtr && lines.dtrLow;
    t.handle = handle;
    return t;
}

bool TSerialGuardKind::Parse(const std::vector<std::string_view>& words,
                             TGuardTarget& target) const {
    if (words.size() < 2 || words.size() > 3) return false;
    target.node = std::string(words[0]);
    size_t at = 1;
    TakeLine(words, at, "rts", target.rts, target.rtsLow);
    TakeLine(words, at, "dtr", target.dtr, target.dtrLow);
    return at == words.size();
}

bool TSerialGuardKind::Valid(const TGuardTarget& t) const {
    return IsPortName(t.node) && (t.rts || t.dtr) && (t.rts || !t.rtsLow) && (t.dtr || !t.dtrLow);
}

std::string TSerialGuardKind::Write(const TGuardTarget& t) const {
    std::string out = t.node;
    if (t.rts) AppendLine(out, "rts", t.rtsLow);
    if (t.dtr) AppendLine(out, "dtr", t.dtrLow);
    return out;
}

std::string TSerialGuardKind::Label(const TGuardTarget& t) const {
    return std::string("serial port ").append(t.node);
}

bool TSerialGuardKind::Hold(const TGuardTarget& t, const TGuardServices& services,
                            std::string& why) const {
    // Only an open terminal that answers for its modem lines is held: anything else that came
    // over the channel is no port of the program's.
    uint32_t status = 0;
    if (services.comm.SetupComm(t.handle, kQueue, kQueue) &&
        services.comm.GetCommModemStatus(t.handle, status))
        return true;
    why = "what came with it is no serial port";
    return false;
}

void TSerialGuardKind::LetGo(const TGuardTarget& t, const TGuardServices& services) const {
    // Closed at once: the next open of the port, or the adapter plugged in again, is not held.
    services.comm.CloseHandle(t.handle);
}

TGuardOutcome TSerialGuardKind::Release(const TGuardTarget& t, const TGuardServices& services,
                                        std::string& why) const {
    ICommApi& comm = services.comm;
    // DTR first, then RTS, as the program's own release drops them.
    bool dropped = true;
    if (t.dtr) dropped = Drop(comm, t.handle, t.dtrLow, SETDTR, CLRDTR) && dropped;
    if (t.rts) dropped = Drop(comm, t.handle, t.rtsLow, SETRTS, CLRRTS) && dropped;
    uint32_t status = 0;
    const bool there = dropped || comm.GetCommModemStatus(t.handle, status);
    // Closed whatever happened: this close is the last, and the system drops the lines at it.
    comm.CloseHandle(t.handle);
    if (dropped) return TGuardOutcome::Released;
    if (!there) return TGuardOutcome::Gone;
    why = "its lines could not be dropped; closed for the system to drop them";
    return TGuardOutcome::Abandoned;
}

}  // namespace brelvia
