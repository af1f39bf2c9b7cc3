// The station as the "Station..." dialog edits it: one row per further output, the push-to-talk
// tail and the polarity of the window's own target. The dialogs of each front-end only mirror
// these rows; what is kept, rewritten or refused is decided here.
#pragma once

#include <string>
#include <vector>

#include "app/stationoutputs.h"
#include "app/view.h"
#include "core/messages.h"

namespace brelvia {

// What both front-ends' dialogs show, in Russian as every text is: the tray menu's item, the
// title, the columns of a row (each control of a row is named by the row's name and its
// column, each shown in the operator's language), and the rest.
inline constexpr const char* kStationItem = msg::kStationItem;
inline constexpr const char* kStationTitle = msg::kStationTitle;
inline constexpr const char* kStationColumns[] = {msg::kStationColTarget,  "RTS",
                                                  msg::kStationColRtsLow,  "DTR",
                                                  msg::kStationColDtrLow,  msg::kStationColPin,
                                                  msg::kStationColGpioLow, msg::kStationColLead,
                                                  msg::kStationColTail};
inline constexpr const char* kStationRemove = msg::kStationRemove;
inline constexpr const char* kStationAdd = msg::kStationAdd;
inline constexpr const char* kStationPttTail = msg::kStationPttTail;
inline constexpr const char* kStationOwn = msg::kStationOwn;
inline constexpr const char* kStationUnread = msg::kStationUnread;
// The GPIO pin column's items: none, then GPIO1..GPIO8.
inline constexpr const char* kStationNoPin = msg::kStationNoPin;
// The foot switch's controls, each named by the group's name and its column; the line's items
// are the status lines in TStatusLine's order.
inline constexpr const char* kFootSwitchName = msg::kFootSwitchName;
inline constexpr const char* kFootSwitchColumns[] = {
    msg::kFootSwitchColPort, msg::kFootSwitchColLine, msg::kFootSwitchColLow,
    msg::kFootSwitchColPower};
inline constexpr const char* kFootSwitchLines[] = {"CTS", "DSR", "DCD", "RI"};

// One output as the dialog shows it.
struct TStationRow {
    // As typed or picked from the port list; for a value that cannot be read, the whole value
    // as it stands.
    std::string target;
    bool rts = false, rtsLow = false;
    bool dtr = false, dtrLow = false;
    int gpioPin = 0;  // 1..8, 0 for none
    bool gpioLow = false;
    std::string lead, tail;  // ms as typed; blank for 0
    // Where it came from: its key's number (Output<slot>), 0 for a row the operator added; and
    // whether its value could not be read.
    int slot = 0;
    bool unread = false;

    // Whether two rows show the same; where a row came from is not part of it.
    bool SameShown(const TStationRow& other) const;
};

// The foot switch (FootSwitch=) as the dialog shows it; a blank port for none.
struct TFootSwitchRow {
    // As typed or picked; for a value that cannot be read, the whole value as it stands.
    std::string target;
    int line = 0;  // index into kFootSwitchLines
    bool activeLow = false, power = false;
    bool unread = false;

    bool operator==(const TFootSwitchRow&) const = default;
};

struct TStationForm {
    std::vector<TStationRow> rows;  // in the order they key
    std::string pttTail;            // ms as typed; the stored text when it cannot be read
    bool rtsLow = false, dtrLow = false, gpioLow = false;  // the window's own target
    TFootSwitchRow footSwitch;
};

// What `view` holds now. A GPIO output keying the stored pin shows that pin.
TStationForm StationFormOf(const TView& view);
// A row the operator adds: a serial output keying RTS, without delays.
TStationRow NewStationRow();
// Whether another row fits.
inline bool StationFormFull(const TStationForm& form) {
    return form.rows.size() >= static_cast<size_t>(kStationOutputs);
}

// What is wrong with `form`, said as a report naming the row ("Output 2"): empty when nothing
// is. A row or a tail left as the file's unreadable value passes; so does nothing else that
// could not be read back, that names the window's target (view.PortStoredName()), or that
// names the target of a row above it. A foot switch is read back as the setting is, and one
// that powers its port is refused on a port that keys (the window's or a row's).
std::string StationFormProblem(const TStationForm& form, const TView& view);

// Puts `form` into `view`. A row unchanged keeps its value exactly as the file had it; a new
// or changed one is written as OutputSpecText writes it; a key left without a row is cleared.
// So is the foot switch: kept as written while unchanged, FootSwitchText's value once edited,
// an empty FootSwitch= once its port is blanked.
// Call only when StationFormProblem found nothing.
void ApplyStationForm(const TStationForm& form, TView& view);

// Whether two names of the port list are one target, as the view lists them (an item's text
// and its lasting name).
// Row `i`'s name as the dialog shows it: "Output 1".
std::string StationRowName(size_t i);

bool ListedSame(const TView& view, const std::string& a, const std::string& b);

}  // namespace brelvia
