/*
 * Converts between the ActiveLow text of ptt.ini and the set of lines it names. ParseActiveLow
 * cuts the text at its commas and has TakeLine match each word; ActiveLowText writes the set back
 * in a fixed order.
 */
#include "settings/activelow.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/language.h"
#include "core/messages.h"

namespace brelvia {

namespace {

std::string_view Trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Sets the line `word` names; false when it names none.
bool TakeLine(std::string_view word, TActiveLow& lines) {
    const std::string w = Upper(Trimmed(word));
    bool* line = w == "RTS"    ? &lines.rts
                 : w == "DTR"  ? &lines.dtr
                 : w == "GPIO" ? &lines.gpio
                               : nullptr;
    if (line == nullptr) return false;
    *line = true;
    return true;
}

}  // namespace

bool ParseActiveLow(const std::string& text, TActiveLow& out) {
    // Cleared first, while the words collect in `lines`, so "RTS,CTS" leaves none set rather than
    // RTS alone.
    out = TActiveLow{};
    // Blank text must be accepted before the loop, where TakeLine would refuse the empty word.
    if (Trimmed(text).empty()) return true;
    TActiveLow lines;
    std::string_view rest(text);
    for (;;) {
        const size_t comma = rest.find(',');
        if (!TakeLine(rest.substr(0, comma), lines)) return false;
        if (comma == std::string_view::npos) break;
        // After a trailing comma `rest` is empty, and the next pass refuses it; that is how "RTS,"
        // fails. A repeated word only sets its flag again.
        rest.remove_prefix(comma + 1);
    }
    out = lines;
    return true;
}

std::string ActiveLowText(const TActiveLow& lines) {
    std::string text;
    for (const auto& [on, name] :
         {std::pair{lines.rts, "RTS"}, std::pair{lines.dtr, "DTR"}, std::pair{lines.gpio, "GPIO"}})
        if (on) text.append(text.empty() ? "" : ",").append(name);
    return text;
}

std::string ActiveLowUnreadMessage(const std::string& text, const std::string& path) {
    return Fill(msg::kActiveLowUnread, {text, path});
}

}  // namespace brelvia
