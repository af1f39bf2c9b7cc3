// The "Station..." dialog's model: ptt.ini's station keys loaded into the view, turned into rows,
// edited as an operator would, applied and saved again; and what the dialog refuses.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/stationedit.h"
#include "app/viewsettings.h"
#include "core/language.h"
#include "core/messages.h"
#include "tests/support/fake_profile.h"

namespace brelvia {
namespace {

using test::TFakeProfile;
using TValues = std::map<std::string, std::string>;
using TEdit = std::function<void(TStationForm&)>;

// The window lists two adapters and a radio; the first adapter, stored by its lasting name, is
// the window's target.
TView ListedView() {
    // Whether a row names the window's own target is judged against these lists, so the names used
    // in the tables below depend on them: ttyUSB0 and its lasting name stand for one port, while
    // ttyUSB1 is free for an output row.
    TView view;
    view.ports = {"ttyUSB0", "ttyUSB1", "gpio:hidraw0", "rigctld:localhost:4532"};
    // The ids run parallel to the ports by index, so both lists must keep the same length; an
    // empty id belongs to an entry that has no lasting name here.
    view.portIds = {"/dev/serial/by-id/usb-A", "", "", ""};
    return view;
}

// Takes the file's values through the settings into the view. The profile is local and ends with
// the call, so what the tests later read or save can come from the returned view alone.
TView Loaded(const TValues& file) {
    TFakeProfile profile;
    profile.values = file;
    // emplace adds the window's target only where the case has not set CommPort itself; an
    // assignment would overwrite the case's own value.
    profile.values.emplace("CommPort", "/dev/serial/by-id/usb-A");
    TView view = ListedView();
    TSettings settings = SettingsOf(view);
    ShowSettings(settings, view, LoadSettings(profile, settings));
    return view;
}

// The station keys of the file written back after the edit was applied.
TValues Saved(const TView& view) {
    // Saving goes into an empty profile, not the one that was loaded. A key therefore appears in
    // the result only if SaveSettings wrote it, and a cleared output must show up as an explicit
    // empty value, not merely be absent.
    TFakeProfile profile;
    SaveSettings(profile, SettingsOf(view));
    TValues station;
    // Only station keys are kept, so CommPort or GpioPin need not be repeated in the expected
    // maps. rfind with position 0 can match only at the start of the key, which makes it a prefix
    // test that takes Output1, Output2 and so on.
    for (const auto& [key, value] : profile.values)
        if (key.rfind(kOutputKey, 0) == 0 || key == kPttTailKey || key == kFootSwitchSetting)
            station[key] = value;
    return station;
}

// Builds on NewStationRow, which already keys RTS: Row("ttyUSB1", "25", "40") is saved as "ttyUSB1
// RTS lead 25 tail 40". The delays are text, as typed into the form, which lets the refusal cases
// pass blanks, "-1" or "2.5".
TStationRow Row(const std::string& target, const std::string& lead = "0",
                const std::string& tail = "0") {
    TStationRow row = NewStationRow();
    row.target = target;
    row.lead = lead;
    row.tail = tail;
    return row;
}

// A radio behind rigctld, which keys no line.
TStationRow Rig(const std::string& lead = "0") {
    // The RTS that Row brings along has to be switched off, because a rigctld target that keys a
    // line is refused.
    TStationRow row = Row("rigctld:shack:4533", lead);
    row.rts = false;
    return row;
}

// One pass from file to form and back. The saved map is compared whole: a key left out of it must
// not be written at all, while a key with an empty value must be written blank.
struct TRoundTrip {
    const char* name;
    TValues file;
    TEdit edit;
    TValues saved;
};

// The cases fix how rows get their keys. A row from the file keeps its number where it can, and a
// new one takes the next free place in order: put above Output8 it becomes Output1, added after
// Output7 it becomes Output8. Added after Output8 there is no number left, so the rows are
// renumbered as Output1 and Output2, and Output8 is written blank.
const TRoundTrip kRoundTrips[] = {
    {"nothing edited keeps every value as written, gaps and odd spelling too",
     {{"Output1", "ttyUSB1  rts  LEAD 25"}, {"Output3", "rigctld:shack:4533 tail 7"}},
     [](TStationForm&) {},
     {{"Output1", "ttyUSB1  rts  LEAD 25"}, {"Output3", "rigctld:shack:4533 tail 7"}}},
    {"an edited row is written anew, the others kept",
     {{"Output1", "ttyUSB1  rts  LEAD 25"}, {"Output2", "rigctld:shack:4533"}},
     [](TStationForm& f) { f.rows[0].tail = "40"; },
     {{"Output1", "ttyUSB1 RTS lead 25 tail 40"}, {"Output2", "rigctld:shack:4533"}}},
    {"an edit taken back counts as none",
     {{"Output1", "ttyUSB1  rts"}},
     [](TStationForm& f) {
         // The row passes through 30 and ends with the "0" it was loaded with. What counts is the
         // final content, so the file's own spelling, with its double blank, must survive.
         f.rows[0].lead = "30";
         f.rows[0].lead = "0";
     },
     {{"Output1", "ttyUSB1  rts"}}},
    {"a removed row clears its key, the rows after it keep theirs",
     {{"Output1", "ttyUSB1 DTR"}, {"Output2", "rigctld:shack:4533"}},
     [](TStationForm& f) { f.rows.erase(f.rows.begin()); },
     {{"Output1", ""}, {"Output2", "rigctld:shack:4533"}}},
    {"a value that cannot be read is kept while its row is left alone",
     {{"Output1", "ttyUSB1 lead 99999"}},
     [](TStationForm& f) { f.rows.push_back(Rig("10")); },
     {{"Output1", "ttyUSB1 lead 99999"}, {"Output2", "rigctld:shack:4533 lead 10"}}},
    {"a value that cannot be read, once edited, is written as the row shows",
     {{"Output2", "ttyUSB1 lead 99999"}},
     [](TStationForm& f) {
         // An unreadable value is shown whole in the target field, so the edit has to replace it
         // with a plain port name; a target with blanks in it would be refused. The new lead of
         // 250 lies within the range, unlike the stored 99999.
         f.rows[0].target = "ttyUSB1";
         f.rows[0].rts = true;
         f.rows[0].lead = "250";
     },
     {{"Output2", "ttyUSB1 RTS lead 250"}}},
    {"added rows take the next keys; a file without outputs gets only those",
     {},
     [](TStationForm& f) {
         // The file has no outputs, so these two rows take Output1 and Output2 in the order they
         // are added.
         f.rows.push_back(Row("ttyUSB1", "25", "40"));
         f.rows.push_back(Row("gpio:hidraw0"));
         // A GPIO target must key its pin and nothing else; with the RTS from Row left on, the
         // form would be refused before it could be applied.
         f.rows.back().rts = false;
         f.rows.back().gpioPin = 2;
         // The low polarity becomes the minus sign in "-GPIO2".
         f.rows.back().gpioLow = true;
     },
     {{"Output1", "ttyUSB1 RTS lead 25 tail 40"}, {"Output2", "gpio:hidraw0 -GPIO2"}}},
    {"a row added after the last key takes the one after it",
     {{"Output7", "ttyUSB1"}},
     [](TStationForm& f) { f.rows.push_back(Rig()); },
     {{"Output7", "ttyUSB1"}, {"Output8", "rigctld:shack:4533"}}},
    {"a row put above keeps the key after it where it was",
     {{"Output8", "ttyUSB1"}},
     [](TStationForm& f) { f.rows.insert(f.rows.begin(), Rig()); },
     {{"Output1", "rigctld:shack:4533"}, {"Output8", "ttyUSB1"}}},
    {"rows that no longer fit after their keys are numbered from the first",
     {{"Output8", "ttyUSB1"}},
     [](TStationForm& f) { f.rows.push_back(Rig()); },
     {{"Output1", "ttyUSB1"}, {"Output2", "rigctld:shack:4533"}, {"Output8", ""}}},
    {"a GPIO output on the stored pin shows it and is kept; edited, it names it",
     {{"GpioPin", "4"}, {"Output1", "gpio:hidraw0"}, {"Output2", "gpio:hidraw1"}},
     [](TStationForm& f) { f.rows[1].lead = "5"; },
     {{"Output1", "gpio:hidraw0"}, {"Output2", "gpio:hidraw1 GPIO4 lead 5"}}},
    {"lines of polarity and lines a kind lacks: only what the target keys is written",
     {},
     [](TStationForm& f) {
         f.rows.push_back(Row("ttyUSB1"));
         f.rows.back().rtsLow = true;
         // DTR gets a polarity but is not keyed, so it leaves no trace in the value: only "-RTS"
         // is written.
         f.rows.back().dtrLow = true;
     },
     {{"Output1", "ttyUSB1 -RTS"}}},
    {"a push-to-talk tail that cannot be read is kept while left alone",
     {{"PttTail", "1e2"}},
     [](TStationForm&) {},
     {{"PttTail", "1e2"}}},
    {"a push-to-talk tail typed replaces one that could not be read",
     {{"PttTail", "1e2"}},
     [](TStationForm& f) { f.pttTail = "150"; },
     {{"PttTail", "150"}}},
    {"no push-to-talk tail is written while none is set",
     {},
     [](TStationForm& f) { f.pttTail = "0"; },
     {}},
    {"a push-to-talk tail set to none is written once it was in the file",
     {{"PttTail", "80"}},
     [](TStationForm& f) { f.pttTail = ""; },
     {{"PttTail", "0"}}},
    {"a foot switch left alone keeps its odd spelling",
     {{"FootSwitch", "ttyUSB1   -cts  POWER"}},
     [](TStationForm&) {},
     {{"FootSwitch", "ttyUSB1   -cts  POWER"}}},
    {"a foot switch that cannot be read is kept while left alone",
     {{"FootSwitch", "pedal on CTS"}},
     [](TStationForm& f) { f.rows.push_back(Rig()); },
     {{"FootSwitch", "pedal on CTS"}, {"Output1", "rigctld:shack:4533"}}},
    {"an edited foot switch is written as the setting reads it",
     {{"FootSwitch", "ttyUSB1 cts"}},
     [](TStationForm& f) {
         // Lines are chosen by index, and 3 is RI. Together with the low polarity it gives "-RI"
         // in place of the stored "cts".
         f.footSwitch.line = 3;
         f.footSwitch.activeLow = true;
     },
     {{"FootSwitch", "ttyUSB1 -RI"}}},
    {"an edit of the foot switch taken back counts as none",
     {{"FootSwitch", "ttyUSB1 dsr"}},
     [](TStationForm& f) {
         f.footSwitch.power = true;
         // The power flag is back where it was loaded, so the lower-case "dsr" must be saved as it
         // stood and not rewritten in capitals.
         f.footSwitch.power = false;
     },
     {{"FootSwitch", "ttyUSB1 dsr"}}},
    {"a foot switch added, powered, on a port that keys nothing",
     {},
     [](TStationForm& f) {
         f.footSwitch.target = " ttyUSB1 ";
         f.footSwitch.line = 2;
         f.footSwitch.power = true;
     },
     {{"FootSwitch", "ttyUSB1 DCD power"}}},
    {"a foot switch whose port is blanked leaves an empty key",
     {{"FootSwitch", "pedal on CTS"}},
     [](TStationForm& f) { f.footSwitch.target = ""; },
     {{"FootSwitch", ""}}},
    {"no foot switch is written while none is set",
     {},
     [](TStationForm& f) { f.footSwitch.line = 1; },
     {}},
};

// Follows the dialog's order: load, build the form, edit, check, apply, save. The check comes
// before the apply because these cases are about forms the dialog accepts.
TEST(StationEdit, RowsAndBackKeepWhatWasNotEditedAndWriteWhatWas) {
    for (const TRoundTrip& c : kRoundTrips) {
        TView view = Loaded(c.file);
        TStationForm form = StationFormOf(view);
        c.edit(form);
        // ASSERT ends the whole test at the first form that is refused, so the cases after it do
        // not run; the EXPECT on the saved keys lets the loop go on.
        ASSERT_EQ(StationFormProblem(form, view), "") << c.name;
        ApplyStationForm(form, view);
        EXPECT_EQ(Saved(view), c.saved) << c.name;
    }
}

TEST(StationEdit, AFormLeftAsItWasChangesNothing) {
    // The values mix an unreadable output, a gap in the numbering and an unreadable tail, the
    // things that rebuilding from the form would be likeliest to alter.
    const TView view = Loaded(
        {{"Output2", "ttyUSB1 lead x"}, {"Output4", "rigctld:shack:4533"}, {"PttTail", "y"}});
    // The form is applied to a copy, so the loaded view stays as the state to compare with.
    TView applied = view;
    ApplyStationForm(StationFormOf(view), applied);
    EXPECT_EQ(applied.station, view.station);
}

TEST(StationEdit, RowsShowTheValuesAndMarkWhatCannotBeRead) {
    // Output1 and Output3 become rows 0 and 1: a gap in the numbering gives no empty row.
    const TView view = Loaded({{"Output1", "ttyUSB1 -dtr rts tail 40"}, {"Output3", "gpio: lead"}});
    const TStationForm form = StationFormOf(view);
    ASSERT_EQ(form.rows.size(), 2u);
    const TStationRow& serial = form.rows[0];
    EXPECT_EQ(serial.target, "ttyUSB1");
    // The minus sign belongs to the one line it precedes, so "-dtr rts" makes DTR low and leaves
    // RTS high. Neither the order of the words nor their case matters.
    EXPECT_TRUE(serial.rts && !serial.rtsLow && serial.dtr && serial.dtrLow);
    // A lead not named in the value shows as "0", not as a blank.
    EXPECT_EQ(serial.lead, "0");
    EXPECT_EQ(serial.tail, "40");
    EXPECT_FALSE(serial.unread);
    // The whole text goes into the target field, so the operator sees what the file holds, and the
    // mark tells it from a real target.
    EXPECT_EQ(form.rows[1].target, "gpio: lead");
    EXPECT_TRUE(form.rows[1].unread);
    EXPECT_EQ(form.pttTail, "0");
}

// The window target's polarity goes to ActiveLow: stored once changed, in place of a value
// that could not be read; an OK that changes nothing leaves that value as written.
TEST(StationEdit, TheWindowTargetsPolarityGoesToActiveLow) {
    TView view = Loaded({});
    // The unreadable text is set straight into the view, on top of a load that had no ActiveLow
    // key.
    view.activeLowUnread = "CTS";
    TStationForm form = StationFormOf(view);
    // Text that cannot be read sets no polarity: the form shows all three lines as active high.
    EXPECT_FALSE(form.rtsLow || form.dtrLow || form.gpioLow);
    ApplyStationForm(form, view);
    EXPECT_EQ(view.activeLowUnread, "CTS");
    EXPECT_FALSE(view.activeLowStored);
    // The same form is used again after the first apply. RTS stays as it was, which gives {false,
    // true, true} in the order RTS, DTR, GPIO.
    form.dtrLow = form.gpioLow = true;
    ApplyStationForm(form, view);
    EXPECT_EQ(view.activeLow, (TActiveLow{false, true, true}));
    EXPECT_TRUE(view.activeLowStored);
    EXPECT_EQ(view.activeLowUnread, "");
    EXPECT_TRUE(StationFormOf(view).dtrLow);
}

TEST(StationEdit, TheFootSwitchRowShowsTheValueAndMarksWhatCannotBeRead) {
    const struct {
        const char* value;  // nullptr: no key
        // In the expected rows the second value is the line's index, 2 for DCD and 3 for RI, and
        // the last is the unread mark. RTS is an output line that no switch can be read from, so
        // "ttyUSB1 RTS" lands whole in the target and is marked.
        TFootSwitchRow shown;
    } cases[] = {
        {nullptr, {}},
        {"", {}},
        {"ttyUSB1 -dcd power", {"ttyUSB1", 2, true, true, false}},
        {"ttyUSB1 RI", {"ttyUSB1", 3, false, false, false}},
        {"ttyUSB1 RTS", {"ttyUSB1 RTS", 0, false, false, true}},
    };
    for (const auto& c : cases) {
        TValues file;
        // A null value leaves the key out of the file, while "" stores it blank; both must show
        // the same empty row.
        if (c.value) file["FootSwitch"] = c.value;
        EXPECT_EQ(StationFormOf(Loaded(file)).footSwitch, c.shown) << (c.value ? c.value : "-");
    }
}

TEST(StationEdit, OnlyEightRowsFit) {
    TStationForm form;
    for (int i = 0; i < kStationOutputs; ++i) {
        // Asked before each row is added, so every count from none up to one short of the limit
        // must still have room; the check after the loop covers the limit itself.
        EXPECT_FALSE(StationFormFull(form));
        form.rows.push_back(NewStationRow());
    }
    EXPECT_TRUE(StationFormFull(form));
}

// One form put to StationFormProblem. The expected text is a message followed by the name of the
// row or field it concerns.
struct TRefusal {
    const char* name;
    TValues file;
    TEdit edit;
    std::string problem;  // empty: accepted
};

// Makes an edit that adds the rows after those loaded from the file. The rows are captured by copy
// because the edit is kept in a table and runs long after this call has returned.
TEdit Rows(std::vector<TStationRow> rows) {
    return [rows](TStationForm& f) { f.rows.insert(f.rows.end(), rows.begin(), rows.end()); };
}

// Works on its own copy of the row and returns it, so a changed row can be written in place inside
// a table entry.
TStationRow With(TStationRow row, const std::function<void(TStationRow&)>& change) {
    change(row);
    return row;
}

// Must stay above kRefusals, which uses it: objects at namespace scope in one source file that are
// set up at run time are set up in the order they are defined.
const std::string kSecond = "Output 2";

// The foot switch on `port`, its line DSR, powered or not.
TEdit FootSwitch(const std::string& port, bool power) {
    // Both values are captured by copy, since the reference to the port's name would not outlive
    // the call.
    return [port, power](TStationForm& f) {
        f.footSwitch.target = port;
        f.footSwitch.line = 1;
        f.footSwitch.power = power;
    };
}

// The cases mark the borders of what is accepted: a delay of 5000 passes and 5001 does not, and a
// blank one counts as none. An unreadable value passes only while its row or field is untouched.
// Of two rows with one target the later is named, and blanks around the name do not hide the
// match: "ttyUSB1" and " ttyUSB1" are reported as Output 2.
const TRefusal kRefusals[] = {
    {"delays at the ends of the range", {}, Rows({Row("ttyUSB1", "0", "5000")}), ""},
    {"blank delays are none", {}, Rows({Row("ttyUSB1", "", " ")}), ""},
    {"a lead past 5000",
     {},
     Rows({Row("ttyUSB1", "5001")}),
     msg::kStationDelay + std::string("Output 1 lead")},
    {"a negative tail",
     {},
     Rows({Row("ttyUSB1", "0", "-1")}),
     msg::kStationDelay + std::string("Output 1 tail")},
    {"a delay that is no number",
     {},
     Rows({Row("ttyUSB1", "2.5")}),
     msg::kStationDelay + std::string("Output 1 lead")},
    {"no target", {}, Rows({Row(" ")}), msg::kStationTarget + std::string("Output 1")},
    {"a target with a blank in it",
     {},
     Rows({Row("ttyUSB1 RTS")}),
     msg::kStationTarget + std::string("Output 1")},
    {"a serial target keying no line",
     {},
     Rows({With(Row("ttyUSB1"), [](TStationRow& r) { r.rts = false; })}),
     msg::kStationSerialLines + std::string("Output 1")},
    {"a serial target keying DTR alone",
     {},
     Rows({With(Row("ttyUSB1"), [](TStationRow& r) { r.rts = false, r.dtr = true; })}),
     ""},
    {"a GPIO target without a pin",
     {},
     Rows({With(Row("gpio:hidraw0"), [](TStationRow& r) { r.rts = false; })}),
     msg::kStationGpioPin + std::string("Output 1")},
    {"a GPIO target keying RTS besides its pin",
     {},
     Rows({With(Row("gpio:hidraw0"), [](TStationRow& r) { r.gpioPin = 3; })}),
     msg::kStationGpioPin + std::string("Output 1")},
    {"a GPIO target on one pin",
     {},
     Rows({With(Row("gpio:hidraw0"), [](TStationRow& r) { r.rts = false, r.gpioPin = 8; })}),
     ""},
    {"a rigctld target keying a line",
     {},
     Rows({Row("rigctld:shack:4533")}),
     msg::kStationRigctldLines + std::string("Output 1")},
    {"a rigctld target keying a pin",
     {},
     Rows({With(Row("rigctld:shack:4533"), [](TStationRow& r) { r.rts = false, r.gpioPin = 1; })}),
     msg::kStationRigctldLines + std::string("Output 1")},
    {"a kind the program lacks",
     {},
     Rows({Row("word:x")}),
     msg::kNoSuchTarget + std::string("word:x")},
    {"the window's target by the name the list shows",
     {},
     Rows({Row("ttyUSB0")}),
     msg::kStationIsTarget + std::string("Output 1 (ttyUSB0)")},
    {"the window's target by its lasting name",
     {},
     Rows({Row("/dev/serial/by-id/usb-A")}),
     msg::kStationIsTarget + std::string("Output 1 (/dev/serial/by-id/usb-A)")},
    {"a target named twice",
     {},
     Rows({Row("ttyUSB1"), Row(" ttyUSB1")}),
     msg::kStationTwice + kSecond + " (ttyUSB1)"},
    {"a value that cannot be read, left alone, passes",
     {{"Output1", "ttyUSB1 lead 99999"}, {"PttTail", "abc"}},
     [](TStationForm&) {},
     ""},
    {"a value that cannot be read, edited, is checked",
     {{"Output1", "ttyUSB1 lead 99999"}},
     [](TStationForm& f) { f.rows[0].rts = true; },
     msg::kStationTarget + std::string("Output 1")},
    {"a row kept from the file is checked against the rows above it",
     {{"Output1", "rigctld:shack:4533"}, {"Output2", "rigctld:shack:4533"}},
     [](TStationForm&) {},
     msg::kStationTwice + kSecond + " (rigctld:shack:4533)"},
    {"a push-to-talk tail past 5000",
     {},
     [](TStationForm& f) { f.pttTail = "6000"; },
     msg::kStationDelay + std::string("PttTail")},
    {"a push-to-talk tail that cannot be read, edited to another",
     {{"PttTail", "abc"}},
     [](TStationForm& f) { f.pttTail = "abd"; },
     msg::kStationDelay + std::string("PttTail")},
    {"a foot switch on a port of two words",
     {},
     FootSwitch("ttyUSB1 x", false),
     msg::kStationFootSwitch + std::string("Foot switch")},
    {"a foot switch that cannot be read, edited, is checked",
     {{"FootSwitch", "pedal on CTS"}},
     [](TStationForm& f) { f.footSwitch.line = 1; },
     msg::kStationFootSwitch + std::string("Foot switch")},
    {"a foot switch on the window's port, unpowered", {}, FootSwitch("ttyUSB0", false), ""},
    {"a foot switch powering the window's port, by its lasting name",
     {},
     FootSwitch("/dev/serial/by-id/usb-A", true),
     msg::kStationFootSwitchPower + std::string("Foot switch (/dev/serial/by-id/usb-A)")},
    {"a foot switch powering the port of an output row",
     {},
     [](TStationForm& f) {
         f.rows.push_back(Row("ttyUSB1"));
         // The edit is built and run at once on the same form, so the row and the powered switch
         // claim ttyUSB1 together. The switch is the one reported, not the row.
         FootSwitch("ttyUSB1", true)(f);
     },
     msg::kStationFootSwitchPower + std::string("Foot switch (ttyUSB1)")},
    {"a powered foot switch from the file, once a row keys its port",
     {{"FootSwitch", "ttyUSB1 CTS power"}},
     Rows({Row("ttyUSB1")}),
     msg::kStationFootSwitchPower + std::string("Foot switch (ttyUSB1)")},
    {"a powered foot switch on a port no row keys any more",
     {{"FootSwitch", "ttyUSB1 CTS power"}, {"Output1", "ttyUSB1 RTS"}},
     [](TStationForm& f) { f.rows.clear(); },
     ""},
};

// The program's own texts are Russian: a row's name and the problems that name it too.
TEST(StationEdit, RowsAreNamedInRussian) {
    // The index counts from 0 and the shown number from 1, so index 1 is named as the second
    // output.
    EXPECT_EQ(StationRowName(1), "Выход 2");
    const TView view = Loaded({});
    TStationForm form = StationFormOf(view);
    // The blank tail counts as none, so the lead of 6000 is the one thing left to report, and the
    // problem must name that field.
    Rows({Row("ttyUSB1", "6000", "")})(form);
    EXPECT_EQ(StationFormProblem(form, view),
              std::string(msg::kStationDelay) + "Выход 1 опережение");
}

TEST(StationEdit, TheDialogRefusesWhatCannotBeStoredOrKeyed) {
    for (const TRefusal& c : kRefusals) {
        // The view is needed besides the form, because the check compares rows and foot switch
        // with the window's own target in it. Nothing is applied here, so it can be const.
        const TView view = Loaded(c.file);
        TStationForm form = StationFormOf(view);
        c.edit(form);
        // In English, as the rows' names are written below.
        EXPECT_EQ(InLanguage(StationFormProblem(form, view), TLanguage::English),
                  InLanguage(c.problem, TLanguage::English))
            << c.name;
    }
}

}  // namespace
}  // namespace brelvia
