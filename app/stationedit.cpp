/*
 * Turns the station's settings in a TView into an editable TStationForm, checks the edited form
 * and writes it back. StationFormOf fills the rows from the stored text, StationFormProblem
 * reports the first problem it meets, and ApplyStationForm, to be called only on a form that
 * passed, stores the result. Both later steps rebuild the form from the view and compare it with
 * the edited one, so the station in the view must stay as it was from opening the dialog to
 * applying. What compares equal keeps its stored text, readable or not; what differs is written
 * anew.
 */
#include "app/stationedit.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/language.h"
#include "core/messages.h"
#include "keyline/footswitch.h"
#include "keyline/target.h"
#include "keyline/targetlist.h"

namespace brelvia {

namespace {

enum class TRowKind { Serial, Gpio, Rigctld, Unknown };

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

TRowKind KindOf(const std::string& target) {
    if (StartsWith(target, kGpioPrefix)) return TRowKind::Gpio;
    if (StartsWith(target, kRigctldPrefix)) return TRowKind::Rigctld;
    return NamesAKind(target) ? TRowKind::Unknown : TRowKind::Serial;
}

// A delay as typed: blank for none.
bool ReadDelay(const std::string& typed, int& ms) {
    const std::string text = Trimmed(typed);
    if (text.empty()) {
        ms = 0;
        return true;
    }
    return ParseDelayMs(text, ms);
}

std::string DelayText(int ms) {
    return std::to_string(ms);
}

TStationRow RowOf(const std::string& value, int slot, int storedPin) {
    TStationRow row;
    row.slot = slot;
    TOutputSpec setup;
    if (!ParseOutputSpec(value, setup)) {
        // The whole value goes into the target and the other fields stay at their defaults, so a
        // later comparison sees the row as untouched until one of them is edited.
        row.target = value;
        row.unread = true;
        return row;
    }
    row.target = setup.target;
    row.rts = setup.rts;
    row.rtsLow = setup.rtsLow;
    row.dtr = setup.dtr;
    row.dtrLow = setup.dtrLow;
    // An output that gives no pin (0) shows the view's pin. Left alone, it is kept without one;
    // once the row is edited, SpecOf writes the shown pin out.
    if (KindOf(setup.target) == TRowKind::Gpio)
        row.gpioPin = setup.gpioPin ? setup.gpioPin : storedPin;
    row.gpioLow = setup.gpioLow;
    row.lead = DelayText(setup.leadMs);
    row.tail = DelayText(setup.tailMs);
    return row;
}

// The row as ptt.ini is to hold it (only a row that passed StationFormProblem).
TOutputSpec SpecOf(const TStationRow& row) {
    TOutputSpec setup;
    setup.target = Trimmed(row.target);
    const TRowKind kind = KindOf(setup.target);
    // Fields that do not belong to the target's kind are dropped here, as RowProblem lets some
    // through: a pin left on a serial row, or an active-low tick whose line is not ticked.
    if (kind == TRowKind::Serial) {
        setup.rts = row.rts;
        setup.rtsLow = row.rts && row.rtsLow;
        setup.dtr = row.dtr;
        setup.dtrLow = row.dtr && row.dtrLow;
    }
    if (kind == TRowKind::Gpio) {
        setup.gpioPin = row.gpioPin;
        setup.gpioLow = row.gpioLow;
    }
    ReadDelay(row.lead, setup.leadMs);
    ReadDelay(row.tail, setup.tailMs);
    return setup;
}

// The row the file's value of `slot` shows, or none.
const TStationRow* Stored(const std::vector<TStationRow>& rows, int slot) {
    for (const TStationRow& row : rows)
        if (row.slot == slot) return &row;
    return nullptr;
}

// A row the operator added has slot 0 and so counts as changed. Delays are compared as typed: "25"
// against "25 " is a change, though ReadDelay trims both to the same text.
bool Unchanged(const TStationRow& row, const std::vector<TStationRow>& stored) {
    const TStationRow* was = row.slot ? Stored(stored, row.slot) : nullptr;
    return was && was->SameShown(row);
}

// What is wrong with one row alone, or nothing.
std::string RowProblem(const TStationRow& row, size_t i) {
    const std::string name = StationRowName(i), number = std::to_string(i + 1);
    const std::string target = Trimmed(row.target);
    if (target.empty() || target.find_first_of(" \t") != std::string::npos)
        return msg::kStationTarget + name;
    int ms = 0;
    if (!ReadDelay(row.lead, ms)) return msg::kStationDelay + Fill(msg::kStationRowLead, {number});
    if (!ReadDelay(row.tail, ms)) return msg::kStationDelay + Fill(msg::kStationRowTail, {number});
    switch (KindOf(target)) {
        case TRowKind::Serial:
            if (!row.rts && !row.dtr) return msg::kStationSerialLines + name;
            break;
        case TRowKind::Gpio:
            if (row.rts || row.dtr || row.gpioPin < kGpioPinMin || row.gpioPin > kGpioPinMax)
                return msg::kStationGpioPin + name;
            break;
        case TRowKind::Rigctld:
            if (row.rts || row.dtr || row.gpioPin != 0) return msg::kStationRigctldLines + name;
            break;
        case TRowKind::Unknown:
            return msg::kNoSuchTarget + target;
    }
    return {};
}

// A report of a row's target: "MESSAGE Output 2 (ttyUSB1)".
std::string Said(const char* message, const std::string& row, const std::string& target) {
    std::string text = message;
    text.append(row).append(" (").append(target).append(")");
    return text;
}

// The key number of each row: the one it came from while the order allows, else the next.
std::vector<int> Slots(const std::vector<TStationRow>& rows) {
    std::vector<int> slots;
    slots.reserve(rows.size());
    int last = 0;
    // Numbers must rise down the list, since outputs are keyed in number order. Rows from Output2,
    // a new one and one from Output3 get max(2, 1) = 2, max(0, 3) = 3 and max(3, 4) = 4.
    for (const TStationRow& row : rows) slots.push_back(last = std::max(row.slot, last + 1));
    // Keeping the numbers has run past the last key, as when a new row follows the one from the
    // last key, so all rows are numbered from 1 instead. That fits only while the form has at most
    // kStationOutputs rows, the limit StationFormFull tests.
    if (last > kStationOutputs)
        for (size_t i = 0; i < slots.size(); ++i) slots[i] = static_cast<int>(i) + 1;
    return slots;
}

std::string PttTailShown(const TStationSettings& station) {
    return station.pttTailUnread.empty() ? DelayText(station.pttTail) : station.pttTailUnread;
}

TFootSwitchRow FootSwitchRowOf(const std::optional<std::string>& value) {
    TFootSwitchRow row;
    if (!value || Trimmed(*value).empty()) return row;
    TFootSwitchSpec setup;
    if (!ParseFootSwitch(*value, setup)) {
        row.target = *value;
        row.unread = true;
        return row;
    }
    row.target = setup.target;
    row.line = static_cast<int>(setup.line);
    row.activeLow = setup.activeLow;
    row.power = setup.power;
    return row;
}

TFootSwitchSpec FootSwitchSpecOf(const TFootSwitchRow& row) {
    TFootSwitchSpec setup;
    setup.target = Trimmed(row.target);
    setup.line = static_cast<TStatusLine>(row.line);
    setup.activeLow = row.activeLow;
    setup.power = row.power;
    return setup;
}

// What is wrong with the foot switch of `form`, or nothing. It must read back as the setting
// reads it: the port one word, a line of the list.
std::string FootSwitchProblem(const TStationForm& form, const TView& view) {
    const TFootSwitchRow& row = form.footSwitch;
    const bool unchanged = row == FootSwitchRowOf(view.station.footSwitch);
    if (Trimmed(row.target).empty() || (unchanged && row.unread)) return {};
    const TFootSwitchSpec setup = FootSwitchSpecOf(row);
    TFootSwitchSpec read;
    // The line index is tested first, so one outside kFootSwitchLines never reaches
    // FootSwitchText. The rest writes the setting and parses it again: a port the format cannot
    // hold fails to parse or comes back different.
    const bool lineKnown =
        row.line >= 0 && row.line < static_cast<int>(std::size(kFootSwitchLines));
    if (!lineKnown || !ParseFootSwitch(FootSwitchText(setup), read) || !(read == setup))
        return msg::kStationFootSwitch + std::string(kFootSwitchName);
    if (!row.power) return {};
    // Raising RTS and DTR to power the switch would key what that port keys; also a switch
    // kept from the file, once the rows make its port one that keys.
    const std::string own = view.PortStoredName();
    bool keys = !own.empty() && ListedSame(view, setup.target, own);
    for (const TStationRow& output : form.rows)
        keys = keys || ListedSame(view, setup.target, Trimmed(output.target));
    return keys ? Said(msg::kStationFootSwitchPower, kFootSwitchName, setup.target) : std::string();
}

// With no FootSwitch= key and a blank port nothing is written, even if the line or a tick was
// changed; a key that exists is emptied instead of removed.
void ApplyFootSwitch(const TFootSwitchRow& row, TStationSettings& station) {
    if (row == FootSwitchRowOf(station.footSwitch)) return;
    if (!Trimmed(row.target).empty())
        station.footSwitch = FootSwitchText(FootSwitchSpecOf(row));
    else if (station.footSwitch)
        station.footSwitch = std::string();  // an empty key: none, also for an older program
}

}  // namespace

bool TStationRow::SameShown(const TStationRow& o) const {
    return target == o.target && rts == o.rts && rtsLow == o.rtsLow && dtr == o.dtr &&
           dtrLow == o.dtrLow && gpioPin == o.gpioPin && gpioLow == o.gpioLow && lead == o.lead &&
           tail == o.tail;
}

TStationForm StationFormOf(const TView& view) {
    TStationForm form;
    const TStationSettings& station = view.station;
    // Absent and empty keys give no row, so a row's place in the form and its key number can
    // differ: with only Output5 stored, the row is rows[0] with slot 5, and StationRowName numbers
    // it 1.
    for (size_t i = 0; i < station.outputs.size(); ++i)
        if (station.outputs[i] && !station.outputs[i]->empty())
            form.rows.push_back(RowOf(*station.outputs[i], static_cast<int>(i) + 1, view.gpioPin));
    form.pttTail = PttTailShown(station);
    form.rtsLow = view.activeLow.rts;
    form.dtrLow = view.activeLow.dtr;
    form.gpioLow = view.activeLow.gpio;
    form.footSwitch = FootSwitchRowOf(station.footSwitch);
    return form;
}

TStationRow NewStationRow() {
    TStationRow row;
    row.rts = true;
    row.lead = row.tail = DelayText(0);
    return row;
}

std::string StationRowName(size_t i) {
    return Fill(msg::kStationRow, {std::to_string(i + 1)});
}

// Names that are not listed are equal only as text: FindPort gives -1 for both, and without the
// index >= 0 test two different unlisted ports would pass as one. Two empty names are equal, so
// callers test `own` for empty first.
bool ListedSame(const TView& view, const std::string& a, const std::string& b) {
    if (a == b) return true;
    const int index = view.FindPort(a);
    return index >= 0 && index == view.FindPort(b);
}

std::string StationFormProblem(const TStationForm& form, const TView& view) {
    const std::vector<TStationRow> stored = StationFormOf(view).rows;
    const std::string own = view.PortStoredName();
    for (size_t i = 0; i < form.rows.size(); ++i) {
        const TStationRow& row = form.rows[i];
        // A value the program cannot read stays as written until the operator edits it.
        if (row.unread && Unchanged(row, stored)) continue;
        const std::string name = StationRowName(i);
        if (std::string problem = RowProblem(row, i); !problem.empty()) return problem;
        const std::string target = Trimmed(row.target);
        if (!own.empty() && ListedSame(view, target, own))
            return Said(msg::kStationIsTarget, name, target);
        // Only rows above are compared, so of two rows with one target the lower is reported: if
        // the first and third agree, the third is named.
        for (size_t j = 0; j < i; ++j)
            if (ListedSame(view, target, Trimmed(form.rows[j].target)))
                return Said(msg::kStationTwice, name, target);
    }
    if (form.pttTail != PttTailShown(view.station)) {
        int ms = 0;
        if (!ReadDelay(form.pttTail, ms)) return msg::kStationDelay + std::string(kPttTailKey);
    }
    return FootSwitchProblem(form, view);
}

void ApplyStationForm(const TStationForm& form, TView& view) {
    TStationSettings& station = view.station;
    const std::vector<TStationRow> stored = StationFormOf(view).rows;
    const std::vector<int> slots = Slots(form.rows);
    // The new values are gathered in a copy, because a row that moves to another key still needs
    // its old text from station.outputs. With a new row put between Output2 and Output3, the new
    // one takes key 3 before the old Output3 is copied to key 4; written in place, that text would
    // be lost.
    std::array<std::optional<std::string>, kStationOutputs> outputs = station.outputs;
    for (auto& value : outputs)
        if (value && !value->empty()) value = std::string();  // a key left without a row
    for (size_t i = 0; i < form.rows.size(); ++i) {
        const TStationRow& row = form.rows[i];
        std::optional<std::string>& value = outputs[static_cast<size_t>(slots[i]) - 1];
        value = Unchanged(row, stored) ? station.outputs[static_cast<size_t>(row.slot) - 1]
                                       : OutputSpecText(SpecOf(row));
    }
    station.outputs = outputs;
    ApplyFootSwitch(form.footSwitch, station);
    // The text is compared before it is parsed, so typing the same number again stores nothing,
    // while blanking a shown 0 counts as an edit and stores 0.
    if (form.pttTail != PttTailShown(station)) {
        ReadDelay(form.pttTail, station.pttTail);
        station.pttTailStored = true;
        station.pttTailUnread.clear();
    }
    // A change is stored (in place of a value that could not be read); none leaves the file's
    // key as it was, or away.
    const TActiveLow low{form.rtsLow, form.dtrLow, form.gpioLow};
    if (!(low == view.activeLow)) {
        view.activeLow = low;
        view.activeLowStored = true;
        view.activeLowUnread.clear();
    }
}

}  // namespace brelvia
