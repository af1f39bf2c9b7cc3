// The transmit time-out's texts, shared by both front-ends: the tray submenu's items and the
// message shown beside the tray icon when the time-out has released the line. Each is made in
// Russian, as every text of the program is, and shown in the operator's language.
#pragma once

#include <string>
#include <vector>

#include "core/messages.h"

namespace brelvia {

inline constexpr const char* kTxTimeoutCaption = msg::kTxTimeoutItem;

// One radio item of the submenu: its caption, the time-out it chooses (seconds, 0 for none) and
// whether it is the one in force.
struct TTxTimeoutItem {
    std::string caption;
    int seconds;
    bool checked;
};

// Off, 1, 2, 3, 5 and 10 minutes, the one in force checked. A time-out from the settings file
// that is none of these is added at the end, checked, so the menu always shows what is in force.
std::vector<TTxTimeoutItem> TxTimeoutMenu(int current);

// "1 секунда", "90 секунд", "1 минута", "5 минут": whole minutes as minutes, else seconds.
std::string DurationText(int seconds);

// What the tray message says after the time-out of `seconds` released the line; with VOX on it
// adds when VOX keys again.
std::string TxTimeoutMessage(int seconds, bool vox);

// What the tray message says at start when the file at `path` holds a time-out `text` that
// cannot be read: there is no time-out, and why.
std::string TxTimeoutUnreadMessage(const std::string& text, const std::string& path);

}  // namespace brelvia
