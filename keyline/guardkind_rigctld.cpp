/*
 * Turns a radio's host and port into the two words of a guard line and back, and releases the
 * radio over the network once the program has gone. Write puts one space between the words, so the
 * line keeps its form only for a target that Valid takes, whose host can hold no space. Release
 * keeps no state between calls, so each try starts afresh.
 */
#include "keyline/guardkind_rigctld.h"

#include "keyline/keyer_rigctld.h"
#include "keyline/target.h"

namespace brelvia {

namespace {

constexpr size_t kMaxHost = 253;

// A host name or an IP address as getaddrinfo takes it (an IPv6 address may carry a zone);
// nothing that a shell, a path or another field could read differently.
bool IsHost(std::string_view h) {
    // An empty host would leave the line a word short, and a leading '-' could pass for an option.
    // "fe80::1%eth0" passes; "[::1]" fails on its brackets.
    if (h.empty() || h.size() > kMaxHost || h[0] == '-') return false;
    for (char c : h) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == ':' ||
                        c == '%';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

const TRigctldGuardKind kRigctldGuardKind{};

TGuardTarget RigctldGuardTarget(const std::string& host, int port) {
    TGuardTarget t;
    t.kind = &kRigctldGuardKind;
    t.host = host;
    t.port = port;
    return t;
}

bool TRigctldGuardKind::Parse(const std::vector<std::string_view>& words,
                              TGuardTarget& target) const {
    if (words.size() != 2) return false;
    target.host = std::string(words[0]);
    // "4532" is taken; "04532" and "65536" are not. The host is already stored when this fails.
    return ParseGuardNumber(words[1], 1, 65535, target.port);
}

bool TRigctldGuardKind::Valid(const TGuardTarget& t) const {
    return IsHost(t.host) && t.port >= 1 && t.port <= 65535;
}

std::string TRigctldGuardKind::Write(const TGuardTarget& t) const {
    return t.host + " " + std::to_string(t.port);
}

std::string TRigctldGuardKind::Label(const TGuardTarget& t) const {
    return "rigctld " + HostPortText(t.host, t.port);
}

TGuardOutcome TRigctldGuardKind::Release(const TGuardTarget& t, const TGuardServices& services,
                                         std::string& why) const {
    int code = 0;
    std::string answer;
    bool reached = false;
    // Every answer but Ok ends as Failed, which is tried again: even a lost connection does not
    // prove the radio unkeyed.
    switch (ReleaseRigctld(services.net, t.host, t.port, false, code, answer, reached)) {
        case TRigctldAnswer::Ok:
            return TGuardOutcome::Released;
        case TRigctldAnswer::Refused:
            why = "refused, RPRT " + std::to_string(code);
            break;
        case TRigctldAnswer::Bad:
            why = "an answer that is no report: " + QuotedForReport(answer);
            break;
        case TRigctldAnswer::Lost:
            why = reached ? "no answer" : "no connection";
            break;
    }
    return TGuardOutcome::Failed;
}

}  // namespace brelvia
