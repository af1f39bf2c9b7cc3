/*
 * Words the transmit time-out from plain seconds; menu captions and the release message share
 * DurationText, so a duration reads alike in both.
 */
#include "tray/txtimeout.h"

namespace brelvia {

namespace {

constexpr int kMenuSeconds[] = {0, 60, 120, 180, 300, 600};

}  // namespace

std::string DurationText(int seconds) {
    // 120 gives "2 minutes" and 90 stays "90 seconds"; without the test for above zero, 0 would
    // read "0 minutes".
    const bool minutes = seconds > 0 && seconds % 60 == 0;
    const int n = minutes ? seconds / 60 : seconds;
    return std::to_string(n) + (minutes ? " minute" : " second") + (n == 1 ? "" : "s");
}

std::vector<TTxTimeoutItem> TxTimeoutMenu(int current) {
    std::vector<TTxTimeoutItem> items;
    bool listed = false;
    for (int s : kMenuSeconds) {
        items.push_back({s == 0 ? "Off" : DurationText(s), s, s == current});
        listed = listed || s == current;
    }
    // With 45 no preset matches, so "45 seconds" is appended; the presets are distinct, so exactly
    // one item is checked.
    if (!listed) items.push_back({DurationText(current), current, true});
    return items;
}

std::string TxTimeoutMessage(int seconds, bool vox) {
    std::string text = "Transmit time-out: the line was keyed for " + DurationText(seconds) +
                       " and has been released.";
    if (vox) text += " VOX keys again after a pause.";
    return text;
}

std::string TxTimeoutUnreadMessage(const std::string& text, const std::string& path) {
    return "Transmit time-out is off: \"TransmitTimeout=" + text + "\" in " + path +
           " cannot be read as a number of seconds.";
}

}  // namespace brelvia
