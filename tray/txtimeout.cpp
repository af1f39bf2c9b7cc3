/*
 * Builds the time-out submenu's entries and the messages about the time-out by filling values into
 * the texts of msg. Durations in both take the same path: DurationText picks minutes or seconds,
 * then CountForm picks the Russian plural for that number.
 */
#include "tray/txtimeout.h"

#include "core/language.h"
#include "core/messages.h"

namespace brelvia {

namespace {

constexpr int kMenuSeconds[] = {0, 60, 120, 180, 300, 600};

// The Russian form of a count: one (1, 21, 101), few (2..4, 22..24) or many (5..20, 25).
const char* CountForm(int n, const char* one, const char* few, const char* many) {
    const int tens = n % 100, units = n % 10;
    if (units == 1 && tens != 11) return one;
    // The tens exclude 12..14, which end in 2..4 but take the many form: 22 is few, 112 is many.
    if (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) return few;
    return many;
}

}  // namespace

std::string DurationText(int seconds) {
    // Zero counts as seconds; 90 stays 90 seconds, while 300 becomes 5 minutes.
    const bool minutes = seconds > 0 && seconds % 60 == 0;
    const int n = minutes ? seconds / 60 : seconds;
    const char* form = minutes
                           ? CountForm(n, msg::kMinutesOne, msg::kMinutesFew, msg::kMinutesMany)
                           : CountForm(n, msg::kSecondsOne, msg::kSecondsFew, msg::kSecondsMany);
    return Fill(form, {std::to_string(n)});
}

std::vector<TTxTimeoutItem> TxTimeoutMenu(int current) {
    std::vector<TTxTimeoutItem> items;
    bool listed = false;
    for (int s : kMenuSeconds) {
        items.push_back({s == 0 ? msg::kTxTimeoutOff : DurationText(s), s, s == current});
        listed = listed || s == current;
    }
    // With 90 in force this adds a seventh entry, so exactly one entry is checked either way.
    if (!listed) items.push_back({DurationText(current), current, true});
    return items;
}

std::string TxTimeoutMessage(int seconds, bool vox) {
    return Fill(vox ? msg::kTxTimeoutReleasedVox : msg::kTxTimeoutReleased,
                {DurationText(seconds)});
}

std::string TxTimeoutUnreadMessage(const std::string& text, const std::string& path) {
    return Fill(msg::kTxTimeoutUnread, {text, path});
}

}  // namespace brelvia
