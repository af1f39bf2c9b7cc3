#include "app/frmmain.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "hotkey/hotkeys.h"
#include "settings/settings.h"

namespace brelvia {

TfrmMain::TfrmMain(const TServices& s)
    : BComPort(s.comm),
      sTimer_Delay(s.sTimer_Delay),
      FPorts(s.ports),
      FKeys(s.keys),
      FProfile(s.profile),
      FCapture(s.wave) {}

void TfrmMain::FormCreate() {
    sTimer_Delay.Stop();
    view.width = 320;
    view.height = 220;
    view.indicatorColor = TColor::clBlack;
    EnumComPorts(FPorts, view.ports);
    view.portIds = StableNames(FPorts, view.ports);
    view.portIndex = -1;
    LoadSettings(FProfile, view);
    FSettingsLoaded = true;
    cbEnabledVOXClick();
    view.focusPTT = true;
    FCapture.FStopCapture = false;
    FCapture.Start();
}

void TfrmMain::FormClose() {
    BComPort.Close();
    // Without a load the controls hold the form's values, not the user's: keep the file as it is.
    if (FSettingsLoaded) SaveSettings(FProfile, view);
    FCapture.Stop();
}

void TfrmMain::SessionEnd() noexcept {
    try {
        BComPort.Close();
    } catch (const std::exception&) {
        // Nothing more can be done; the line settings carry HUPCL, so the lines drop when the
        // process ends and the device is closed.
    }
}

void TfrmMain::btnPTTClick() {
    if (view.pttCaption == kCaptionReleased)
        Key();
    else
        Release();
}

void TfrmMain::Key() {
    BComPort.SetPort(view.portName());
    if (!BComPort.Open()) return;
    try {
        BComPort.SetRTS(view.rtsChosen);
        BComPort.SetDTR(view.dtrChosen);
    } catch (const std::exception&) {
        // Never leave a line raised behind a window that shows Released: close the port again.
        // A failure of that close must not hide the error that brought us here.
        try {
            BComPort.Close();
        } catch (const std::exception&) {
        }
        throw;
    }
    SetKeyedView(true);
}

void TfrmMain::Release() {
    if (!BComPort.Close()) return;
    SetKeyedView(false);
    // Whatever released the line, the VOX release timer has nothing left to release.
    sTimer_Delay.Stop();
}

void TfrmMain::SetKeyedView(bool keyed) {
    view.pttCaption = keyed ? kCaptionKeyed : kCaptionReleased;
    view.indicatorColor = keyed ? TColor::clLime : TColor::clBlack;
    for (TControl c : {TControl::cbCommPort_List, TControl::cbRTS, TControl::cbDTR,
                       TControl::cbHotKey, TControl::cbMinimizeOnStart})
        view.setEnabled(c, !keyed);
    FTransmitting = keyed;
    view.trayImage = keyed ? 1 : 0;
}

void TfrmMain::cbEnabledVOXClick() {
    const bool on = view.voxOn;
    for (TControl c : {TControl::Label3, TControl::seSensitivity, TControl::Label4,
                       TControl::seDelay_Level, TControl::pbMicSignalLevel})
        view.setEnabled(c, on);
    view.setEnabled(TControl::cbHotKey, !on);
    view.setEnabled(TControl::btnPTT, !on);
    // A line keyed by the button or the hot key would otherwise stay keyed with the button
    // disabled: let VOX release it at its first quiet tick.
    if (on && FTransmitting && !sTimer_Delay.Running())
        sTimer_Delay.Start(static_cast<unsigned>(view.delayLevel));
    ResyncHotKey();
}

void TfrmMain::MMWimData() {
    FCapture.Block([this](int level) {
        view.micLevel = level;
        VoxRule(level);
    });
}

void TfrmMain::VoxRule(int level) {
    if (!view.voxOn) return;
    if (level < view.sensitivity) {
        FVoxFailed = false;
        return;
    }
    if (FTransmitting || sTimer_Delay.Running() || FVoxFailed) return;
    try {
        btnPTTClick();
    } catch (const std::exception&) {
        // One report per held voice, not one per block: wait for a quiet block first.
        FVoxFailed = true;
        throw;
    }
    sTimer_Delay.Start(static_cast<unsigned>(view.delayLevel));
}

void TfrmMain::sTimer_DelayTimer() {
    if (view.micLevel < view.sensitivity && FTransmitting) {
        sTimer_Delay.Stop();
        btnPTTClick();
    }
}

void TfrmMain::cbCommPort_ListChange() {
    view.keptPort.clear();
}

void TfrmMain::cbCommPort_ListDropDown() noexcept {
    std::vector<std::string> ports;
    try {
        EnumComPorts(FPorts, ports);
    } catch (const std::exception&) {
        return;  // the list stays as it is shown; the start already reported a failing list
    }
    const std::string selected = view.portStoredName();
    view.ports = std::move(ports);
    view.portIds = StableNames(FPorts, view.ports);
    // The selection follows its port, found by its lasting name where it has one. A kept port
    // that is back is the operator's choice again; a selected port that has gone leaves no
    // selection (never another port in its place) and is kept for the save instead.
    view.portIndex = view.findPort(selected);
    if (const int kept = view.findPort(view.keptPort); kept >= 0) {
        view.portIndex = kept;
        view.keptPort.clear();
    } else if (view.portIndex < 0 && view.keptPort.empty()) {
        view.keptPort = selected;
    }
}

}  // namespace brelvia
