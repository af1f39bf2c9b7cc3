/*
 * Turns guard messages into the text lines of the guard's channel and back. GuardLine writes the
 * verb, the kind's word, the kind's own words and perhaps a tail; ParseGuardLine cuts a line at
 * its spaces and hands the middle words to the kind it looked up. Both directions ask the kind's
 * Valid, so a target refused in writing is refused in reading too.
 */
#include <string_view>
#include <vector>

#include "keyline/guardkind.h"
#include "keyline/releaseguard.h"

namespace brelvia {

namespace {

// The word before a keying's tail.
constexpr std::string_view kTail = "tail";

// Every single space separates: two in a row, or one at the end, give an empty word. The views
// point into the line's text, which must outlive them.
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

const IGuardKind* GuardKindOf(const TGuardKinds& kinds, std::string_view word) {
    for (const IGuardKind* kind : kinds)
        if (kind->Word() == word) return kind;
    return nullptr;
}

// At most five digits keep v within 99999, so it cannot overflow. The leading zero test refuses
// "0" itself, whatever min is.
bool ParseGuardNumber(std::string_view text, int min, int max, int& out) {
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

std::string QuotedForReport(const std::string& text) {
    std::string out;
    for (char c : text.substr(0, 60)) out += (c >= ' ' && c <= '~') ? c : '?';
    return "\"" + out + (text.size() > 60 ? "...\"" : "\"");
}

// The tail is left out: the same output with another tail is still the same target.
bool TGuardTarget::operator==(const TGuardTarget& o) const {
    const bool sameKind =
        kind == o.kind || (kind != nullptr && o.kind != nullptr && kind->Word() == o.kind->Word());
    return sameKind && host == o.host && port == o.port && node == o.node && pin == o.pin &&
           rts == o.rts && rtsLow == o.rtsLow && dtr == o.dtr && dtrLow == o.dtrLow && low == o.low;
}

std::string TGuardTarget::Label() const {
    return kind == nullptr ? "" : kind->Label(*this);
}

// Returns an empty string for a target that cannot be told. A tail of 0 is not written, as the
// parser takes tails only from 1 up.
std::string GuardLine(const TGuardMessage& m) {
    if (m.verb == TGuardVerb::Bye) return "BYE\n";
    const TGuardTarget& t = m.target;
    if (t.kind == nullptr || !t.kind->Valid(t) || t.tailMs < 0 || t.tailMs > kGuardMaxTailMs)
        return "";
    const bool keying = m.verb == TGuardVerb::Keying;
    std::string line = keying ? "KEYING " : "RELEASED ";
    line.append(t.kind->Word()).append(" ").append(t.kind->Write(t));
    if (keying && t.tailMs > 0)
        line.append(" ").append(kTail).append(" ").append(std::to_string(t.tailMs));
    return line.append("\n");
}

bool ParseGuardLine(const TGuardKinds& kinds, const std::string& line, TGuardMessage& message) {
    if (line.size() >= kGuardMaxLine) return false;
    const std::vector<std::string_view> w = Words(line);
    TGuardMessage m;
    if (w.size() == 1 && w[0] == "BYE") {
        message = m;
        return true;
    }
    if (w.size() < 2) return false;
    if (w[0] == "KEYING")
        m.verb = TGuardVerb::Keying;
    else if (w[0] == "RELEASED")
        m.verb = TGuardVerb::Released;
    else
        return false;
    const IGuardKind* kind = GuardKindOf(kinds, w[1]);
    if (kind == nullptr) return false;
    m.target.kind = kind;
    auto end = w.end();
    // A keying's tail ends the line, after the kind's own words; a release carries none.
    if (w.size() >= 5 && end[-2] == kTail) {
        if (m.verb != TGuardVerb::Keying ||
            !ParseGuardNumber(end[-1], 1, kGuardMaxTailMs, m.target.tailMs))
            return false;
        // In "KEYING k a tail 5" this leaves the single word "a" for the kind's Parse.
        end -= 2;
    }
    if (!kind->Parse({w.begin() + 2, end}, m.target) || !kind->Valid(m.target)) return false;
    // Assigned last, so a refused line leaves the caller's message as it was.
    message = m;
    return true;
}

}  // namespace brelvia
