/*
 * Turns guard messages into text lines and back, the wording that the program and its guard share.
 * Fields are separated by single spaces: keying pin 3 of hidraw2 travels as "KEYING gpio
 * /dev/hidraw2 3" and a newline. Both directions apply the same target check, so a target that
 * cannot be written is not accepted when read either. A refusal is an empty string when writing
 * and false when reading.
 */
#include <string_view>
#include <vector>

#include "keyline/releaseguard.h"
#include "keyline/target.h"

namespace brelvia {

namespace {

constexpr std::string_view kDev = "/dev/";
constexpr size_t kMaxHost = 253;

// A host name or an IP address as getaddrinfo takes it (an IPv6 address may carry a zone);
// nothing that a shell, a path or another field could read differently.
bool IsHost(std::string_view h) {
    if (h.empty() || h.size() > kMaxHost || h[0] == '-') return false;
    for (char c : h) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == ':' ||
                        c == '%';
        if (!ok) return false;
    }
    return true;
}

// "hidraw" and a number of at most four digits: a node of /dev, nothing else.
bool IsHidNode(std::string_view n) {
    constexpr std::string_view kPrefix = "hidraw";
    if (n.size() <= kPrefix.size() || n.size() > kPrefix.size() + 4 || !n.starts_with(kPrefix))
        return false;
    // Nothing but digits may follow, so no slash or dot can lead to another path: hidraw12 passes,
    // hidraw1/x does not.
    return n.substr(kPrefix.size()).find_first_not_of("0123456789") == std::string_view::npos;
}

// A decimal number without sign or leading zero, within [min, max].
bool ParseNumber(std::string_view text, int min, int max, int& out) {
    // Five digits at most keep v at 99999 or less, so it cannot overflow. Refusing a leading zero
    // also refuses 0 itself.
    if (text.empty() || text.size() > 5 || text[0] == '0') return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < min || v > max) return false;
    out = v;
    return true;
}

bool ValidTarget(const TGuardTarget& t) {
    if (t.kind == TGuardKind::Rigctld) return IsHost(t.host) && t.port >= 1 && t.port <= 65535;
    return IsHidNode(t.node) && t.pin >= 1 && t.pin <= 8;
}

// Cuts at each space, so a doubled, leading or trailing one yields an empty word, which
// ParseGuardLine refuses by count or by content. The words point into the line and are valid only
// while it lives.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t pos = 0;
    for (;;) {
        const size_t end = line.find(' ', pos);
        words.push_back(line.substr(pos, end == std::string_view::npos ? end : end - pos));
        if (end == std::string_view::npos) return words;
        pos = end + 1;
    }
}

}  // namespace

std::string TGuardTarget::Label() const {
    if (kind == TGuardKind::Rigctld) return "rigctld " + HostPortText(host, port);
    return "GPIO " + std::to_string(pin) + " of " + std::string(kDev) + node;
}

TGuardTarget RigctldGuardTarget(const std::string& host, int port) {
    TGuardTarget t;
    t.kind = TGuardKind::Rigctld;
    t.host = host;
    t.port = port;
    return t;
}

TGuardTarget GpioGuardTarget(const std::string& node, int pin) {
    TGuardTarget t;
    t.kind = TGuardKind::Gpio;
    t.node = node;
    t.pin = pin;
    return t;
}

std::string GuardLine(const TGuardMessage& m) {
    if (m.verb == TGuardVerb::Bye) return "BYE\n";
    const TGuardTarget& t = m.target;
    // The empty string means nothing may be sent: Keying reports the target, and Send returns
    // false.
    if (!ValidTarget(t)) return "";
    std::string line = m.verb == TGuardVerb::Keying ? "KEYING " : "RELEASED ";
    if (t.kind == TGuardKind::Rigctld)
        line += "rigctld " + t.host + " " + std::to_string(t.port);
    else
        line += "gpio " + std::string(kDev) + t.node + " " + std::to_string(t.pin);
    return line + "\n";
}

// Takes the line without its newline, which would otherwise stay in the last word and fail it. The
// result is built in m and copied out on success, so a refused line leaves message untouched.
bool ParseGuardLine(const std::string& line, TGuardMessage& message) {
    if (line.size() >= kGuardMaxLine) return false;
    const std::vector<std::string_view> w = Words(line);
    TGuardMessage m;
    if (w.size() == 1 && w[0] == "BYE") {
        message = m;
        return true;
    }
    if (w.size() != 4) return false;
    if (w[0] == "KEYING")
        m.verb = TGuardVerb::Keying;
    else if (w[0] == "RELEASED")
        m.verb = TGuardVerb::Released;
    else
        return false;
    TGuardTarget& t = m.target;
    if (w[1] == "rigctld") {
        t.kind = TGuardKind::Rigctld;
        t.host = std::string(w[2]);
        if (!ParseNumber(w[3], 1, 65535, t.port)) return false;
    } else if (w[1] == "gpio") {
        t.kind = TGuardKind::Gpio;
        if (!w[2].starts_with(kDev)) return false;
        t.node = std::string(w[2].substr(kDev.size()));
        if (!ParseNumber(w[3], 1, 8, t.pin)) return false;
    } else {
        return false;
    }
    // The number's range is already checked; this settles the host's characters or the node's
    // name.
    if (!ValidTarget(t)) return false;
    message = m;
    return true;
}

}  // namespace brelvia
