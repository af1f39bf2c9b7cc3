// The main window's foot switch (FootSwitch= in ptt.ini): its watch is started with the
// settings and again when the "Station..." dialog changes it, and each change it tells of
// presses the toggle through the foot switch's rule (keyline/footswitch.h).

#include "app/frmmain.h"
#include "app/stationedit.h"
#include "app/stationoutputs.h"
#include "core/exception.h"
#include "core/language.h"
#include "core/messages.h"
#include "settings/settings.h"

namespace brelvia {

void TfrmMain::StartFootSwitch(std::vector<std::string>& problems) {
    FFootSwitchOn = false;
    const std::optional<std::string>& value = view.station.footSwitch;
    if (!value || value->empty()) return;  // empty: none, as a blanked dialog stores it
    const std::string line = std::string(kFootSwitchSetting) + "=" + *value;
    if (!FLineWatch) {
        problems.push_back(msg::kFootSwitchUnsupported + line);
        return;
    }
    if (!ParseFootSwitch(*value, FFootSwitchSpec)) {
        problems.push_back(msg::kOutputUnread + line);
        return;
    }
    const TSameTarget same = [this](const std::string& a, const std::string& b) {
        return SameTarget(a, b);
    };
    // A port that keys: the window's own or one of the station's outputs.
    bool keys = same(FFootSwitchSpec.target, view.PortStoredName());
    std::vector<std::string> ignored;
    for (const TOutputEntry& entry :
         StationOutputs(view.station, view.PortStoredName(), same, ignored))
        keys = keys || same(FFootSwitchSpec.target, entry.setup.target);
    if (keys && !FLineWatch->WatchesKeyingPort()) {
        problems.push_back(msg::kFootSwitchOnKeyingPort + line);
        return;
    }
    if (keys && FFootSwitchSpec.power) problems.push_back(msg::kFootSwitchNoPower + line);
    FFootSwitchOn = true;
    FFootSwitchRun = FLineWatch->Start(FFootSwitchSpec, keys);
}

void TfrmMain::StopFootSwitch() {
    if (!FFootSwitchOn) return;
    FFootSwitchOn = false;
    // Stopped first, so that no change of the old line comes after the release.
    FLineWatch->Stop();
    FFootSwitch.Gone();
    FFootSwitch.Back();
}

void TfrmMain::ApplyStation(const TStationForm& form) {
    const std::optional<std::string> before = view.station.footSwitch;
    ApplyStationForm(form, view);
    if (view.station.footSwitch == before) return;
    StopFootSwitch();
    std::vector<std::string> problems;
    StartFootSwitch(problems);
    std::string report;
    for (const std::string& problem : Unsaid(problems))
        report += (report.empty() ? "" : "\n") + problem;
    if (!report.empty()) throw ETargetError(report);
}

void TfrmMain::FootSwitchEvent(TLineEvent event, unsigned run) {
    // A change the switch before saw, posted before its watch was stopped, is not this one's.
    if (!FFootSwitchOn || run != FFootSwitchRun) return;
    switch (event) {
        case TLineEvent::Pressed:
        case TLineEvent::Released:
            FFootSwitch.Pressed(event == TLineEvent::Pressed, view.voxOn);
            return;
        case TLineEvent::Gone:
            // Said before the release, so it shows even when the release reports a failure.
            if (!FFootSwitch.Away()) SayTrayMessage(msg::kFootSwitchGone + FFootSwitchSpec.target);
            FFootSwitch.Gone();
            return;
        case TLineEvent::Back:
            FFootSwitch.Back();
            return;
    }
}

std::string TfrmMain::FootSwitchCaption() const {
    if (!FFootSwitchOn) return "";
    return Fill(msg::kFootSwitchItem, {FootSwitchText(FFootSwitchSpec)});
}

}  // namespace brelvia
