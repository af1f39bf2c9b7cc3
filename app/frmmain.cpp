#include "app/frmmain.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "app/chosenport.h"
#include "app/stationoutputs.h"
#include "app/viewsettings.h"
#include "core/messages.h"
#include "hotkey/hotkeys.h"
#include "keyline/targetlist.h"
#include "settings/activelow.h"
#include "settings/settings.h"
#include "tray/txtimeout.h"

namespace brelvia {

TfrmMain::TfrmMain(const TServices& s)
    : BComPort(s.comm),
      FComm(s.comm),
      FPorts(s.ports),
      FGuard(s.guard ? *s.guard : FNoGuard),
      FKinds(s.kinds),
      FSequenceTimer(s.sequence ? *s.sequence : FNoTimer),
      FProfile(s.profile),
      FVox(s.wave, s.sTimer_Delay),
      FHotKey(s.keys, FSteadyClock,
              {[this] { btnPTTClick(); }, [this] { return FStation.Wanted(); }}),
      FLearner(s.keys),
      FLineWatch(s.lineWatch),
      FFootSwitch({[this] { btnPTTClick(); }, [this] { return FStation.Wanted(); }}) {
    FVox.ShowHeardIn(view.micHeard);
}

void TfrmMain::FormCreate() {
    FVox.StopReleaseTimer();
    view.width = 320;
    view.height = 220;
    view.indicatorColor = TColor::clBlack;
    ListTargets(view.ports, view.portIds);
    view.portIndex = -1;
    TSettings settings = SettingsOf(view);
    const bool fromFile = LoadSettings(FProfile, settings);
    ShowSettings(settings, view, fromFile);
    // A file that cannot be read is kept as it is: a save would replace what it could not see.
    FSettingsLoaded = !settings.unreadable;
    if (settings.unreadable) SayTrayMessage(msg::kSettingsUnreadable + FProfile.Path());
    // A safety time-out the operator wrote but the program cannot read must not be off without
    // a word.
    if (!view.txTimeoutUnread.empty())
        SayTrayMessage(TxTimeoutUnreadMessage(view.txTimeoutUnread, FProfile.Path()));
    if (!view.activeLowUnread.empty())
        SayTrayMessage(ActiveLowUnreadMessage(view.activeLowUnread, FProfile.Path()));
    cbEnabledVOXClick();
    view.focusPTT = true;
    FVox.ChooseInput(FClock->NowMs(), view.voxInput);
    std::string report;
    try {
        FVox.StartCapture(FClock->NowMs());
    } catch (const std::exception& e) {
        // Said with the rest: a machine without a microphone still watches its foot switch.
        report = e.what();
    }
    // Said last, so that nothing of the start is skipped for it.
    std::vector<std::string> problems;
    StationOutputs(
        view.station, view.PortStoredName(),
        [this](const std::string& a, const std::string& b) { return SameTarget(a, b); }, problems);
    if (const std::string tail = PttTailProblem(view.station); !tail.empty())
        problems.push_back(tail);
    StartFootSwitch(problems);
    for (const std::string& problem : Unsaid(problems))
        report += (report.empty() ? "" : "\n") + problem;
    if (!report.empty()) throw ETargetError(report);
}

bool TfrmMain::FormClose() {
    bool ends = false;
    try {
        // Without a load the controls hold the form's values, not the user's: keep the file.
        ends =
            FClosing.Close(FSettingsLoaded, [this] { SaveSettings(FProfile, SettingsOf(view)); });
    } catch (const std::exception&) {
        // The close is abandoned and the window stays, but the port is closed whatever failed:
        // show it, unless the target may still transmit.
        ShowOutput();
        throw;
    }
    if (!ends) return false;
    FVox.StopCapture();
    return true;
}

void TfrmMain::KeyerDone() {
    if (FStation.OutputBusy()) return;  // the rest is still under way
    const bool closeWaited = FClosing.TakeWaiting();
    TOutput::TFollow follow = TOutput::TFollow::Nothing;
    try {
        FStation.Answered(follow, closeWaited);
    } catch (const std::exception&) {
        ShowOutput();
        // VOX keys again only after a quiet block, as after a keying that failed at once.
        if (!FTransmitting && view.voxOn) FVox.WaitForQuiet();
        if (closeWaited && !FClosing.AbandonsTheClose()) return;
        throw;
    }
    // The station itself follows the presses made while it was under way.
    ShowOutput();
    if (closeWaited) FClosing.Answered();
}

void TfrmMain::ShowOutput() {
    const bool keyed = FStation.ShowsKeyed();
    if (keyed && !FTransmitting) {
        FKeyedAt = FClock->NowMs();
        SetKeyedView(true);
    } else if (!keyed && (FTransmitting || view.pttCaption != kCaptionReleased)) {
        ShowReleased();
    }
    // A release that was not confirmed: VOX's release timer has done its part, and the watch
    // tries again.
    if (FStation.State() == TOutputState::Unconfirmed) FVox.StopReleaseTimer();
}

void TfrmMain::SessionEnd() noexcept {
    FStation.ReleaseQuietly();
}

void TfrmMain::btnPTTClick() {
    Press(view.station.pttTail);
}

void TfrmMain::Press(int tailMs) {
    // The station is under way (a target has not answered, a wait runs): the press turns where
    // it goes.
    if (FStation.Busy()) {
        try {
            FStation.TurnWish();
        } catch (const std::exception&) {
            ShowOutput();
            throw;
        }
        ShowOutput();
        return;
    }
    if (view.pttCaption == kCaptionReleased)
        Key();
    else
        Release(tailMs);
}

ITargetKind* TfrmMain::KindFor(const std::string& name) const {
    ITargetKind* kind = KindOf(FKinds, name);
    // Never the serial port for a name of another kind whose unit this program lacks.
    if (!kind && NamesAKind(name)) throw ETargetError(msg::kNoSuchTarget + name);
    return kind;
}

void TfrmMain::Key() {
    // The chosen adapter under the name the system gives it now, not the one the list was read
    // with: another adapter may have taken that name since.
    FollowChosenPort(FPorts, FKinds, view);
    // Never a port the operator did not choose: with none selected (the stored one is absent,
    // or the chosen adapter was pulled out) nothing is opened.
    if (view.PortName().empty()) throw EComPort(msg::kNoPortChosen);
    const std::string name = view.PortName();
    ITargetKind* kind = KindFor(name);
    TKeyRequest request;
    if (kind) {
        request.target = kind->Parse(name);
    } else {
        request.target.device = name;  // a serial port
    }
    request.rts = view.rtsChosen;
    request.dtr = view.dtrChosen;
    request.gpioPin = view.gpioPin;
    request.rtsLow = view.activeLow.rts;
    request.dtrLow = view.activeLow.dtr;
    request.gpioLow = view.activeLow.gpio;
    if (FLineWatch) FLineWatch->LetKeyingOpen();
    try {
        FStation.Key(StationFor(kind ? kind->Keyer() : FSerialKeyer, request));
    } catch (const std::exception&) {
        ShowOutput();
        throw;
    }
    // Not shown keyed while the keying waits on the worker: KeyerDone shows its answer.
    ShowOutput();
}

std::vector<TStationOutput> TfrmMain::StationFor(IKeyer& keyer, const TKeyRequest& request) {
    std::vector<std::string> problems;
    const std::vector<TOutputEntry> entries = StationOutputs(
        view.station, view.PortStoredName(),
        [this](const std::string& a, const std::string& b) { return SameTarget(a, b); }, problems);
    for (const std::string& problem : Unsaid(problems)) SayTrayMessage(problem);
    std::vector<TStationOutput> outputs;
    std::vector<std::unique_ptr<IKeyer>> keyers;
    for (const TOutputEntry& entry : entries) {
        const TOutputSpec& setup = entry.setup;
        ITargetKind* kind = KindFor(setup.target);
        keyers.push_back(kind ? kind->NewKeyer()
                              : std::make_unique<TOwnSerialKeyer>(FComm, &FGuard));
        TStationOutput output{keyers.back().get(), {}, setup.leadMs, setup.tailMs};
        TKeyRequest& r = output.request;
        if (kind) {
            r.target = kind->Parse(setup.target);
        } else {
            // A lasting name keys the adapter under its name of now; one not there fails to
            // open, in its turn.
            const std::string now = FPorts.PortNow(setup.target);
            r.target.device = now.empty() ? setup.target : now;
        }
        r.rts = setup.rts;
        r.dtr = setup.dtr;
        r.rtsLow = setup.rtsLow;
        r.dtrLow = setup.dtrLow;
        r.gpioPin = setup.gpioPin != 0 ? setup.gpioPin : view.gpioPin;
        r.gpioLow = setup.gpioLow;
        // Should the program die, the guard releases them in this order with these tails,
        // serial ports too: the kernel would drop them all at once.
        r.guarded = true;
        r.tailMs = setup.tailMs;
        outputs.push_back(std::move(output));
    }
    outputs.push_back({&keyer, request, 0, 0});
    // One of a sequence, or a line that keys low (which the kernel's drop at a death would key):
    // the guard holds the port and releases it.
    TKeyRequest& own = outputs.back().request;
    own.guarded = outputs.size() > 1 || (own.rts && own.rtsLow) || (own.dtr && own.dtrLow);
    // The keyers of the last keying go once the station has taken these: all were released.
    FOutputKeyers.swap(keyers);
    FRetiredKeyers = std::move(keyers);
    return outputs;
}

bool TfrmMain::SameTarget(const std::string& a, const std::string& b) {
    if (a == b) return true;
    if (NamesAKind(a) || NamesAKind(b)) return false;
    const std::string now = FPorts.PortNow(a);
    return !now.empty() && now == FPorts.PortNow(b);
}

std::vector<std::string> TfrmMain::Unsaid(const std::vector<std::string>& problems) {
    std::vector<std::string> unsaid;
    for (const std::string& problem : problems)
        if (FSaid.insert(problem).second) unsaid.push_back(problem);
    return unsaid;
}

void TfrmMain::Release(int tailMs) {
    try {
        FStation.Release(tailMs);
    } catch (const std::exception&) {
        // Close ends closed even when a step failed: the window shows the true state, then the
        // failure is reported. A target that may still transmit stays shown keyed, and the
        // watch tries the release again.
        ShowOutput();
        throw;
    }
    // On the worker, the line is shown keyed until the target has confirmed the release.
    ShowOutput();
}

void TfrmMain::ShowReleased() {
    SetKeyedView(false);
    // Whatever released the line, the VOX release timer has nothing left to release.
    FVox.StopReleaseTimer();
}

void TfrmMain::SetKeyedView(bool keyed) {
    view.pttCaption = keyed ? kCaptionKeyed : kCaptionReleased;
    view.indicatorColor = keyed ? TColor::clLime : TColor::clBlack;
    for (TControl c : {TControl::cbCommPort_List, TControl::cbRTS, TControl::cbDTR,
                       TControl::cbHotKey, TControl::cbMinimizeOnStart})
        view.SetEnabled(c, !keyed);
    FTransmitting = keyed;
    view.trayImage = keyed ? 1 : 0;
}

void TfrmMain::WatchTick() {
    LearnTick();
    FVox.WatchTick(FClock->NowMs());
    try {
        FStation.Watch();
    } catch (const std::exception&) {
        ShowOutput();
        throw;
    }
    ShowOutput();
    WatchTxTimeout();
    FGuard.Check();
}

void TfrmMain::WatchTxTimeout() {
    // A release already tried and not confirmed is the watch's to try again.
    if (FStation.State() != TOutputState::Keyed || FStation.Busy() || view.txTimeout <= 0) return;
    if (FClock->NowMs() - FKeyedAt < int64_t{view.txTimeout} * 1000) return;
    // Said before the release, so the reason shows even when the close then reports a failure.
    SayTrayMessage(TxTimeoutMessage(view.txTimeout, view.voxOn));
    // A voice that goes on must not key again at once; a held hot key keys again only with a
    // new press, and its coming up must not release a line keyed later by something else.
    if (view.voxOn) FVox.WaitForQuiet();
    FHotKey.DropHold();
    Release();
}

void TfrmMain::cbEnabledVOXClick() {
    const bool on = view.voxOn;
    for (TControl c : {TControl::Label3, TControl::seSensitivity, TControl::Label4,
                       TControl::seDelay_Level, TControl::pbMicSignalLevel})
        view.SetEnabled(c, on);
    view.SetEnabled(TControl::cbHotKey, !on);
    view.SetEnabled(TControl::btnPTT, !on);
    FVox.Switched(VoxState());
    ResyncHotKey();
}

void TfrmMain::InputDevicesChanged() {
    FVox.DevicesChanged(FClock->NowMs());
}

void TfrmMain::MMWimData() {
    FVox.Block(
        FClock->NowMs(), VoxState(), [this](int level) { view.micLevel = level; },
        [this] { Press(0); });
}

void TfrmMain::sTimer_DelayTimer() {
    FVox.ReleaseTick(FClock->NowMs(), VoxState(), view.micLevel, [this] { Press(0); });
}

TVoxState TfrmMain::VoxState() const {
    return {view.voxOn, view.sensitivity, view.delayLevel, FStation.Wanted()};
}

void TfrmMain::SayTrayMessage(const std::string& text) {
    view.trayMessage = text;
    ++view.trayMessageCount;
}

void TfrmMain::cbCommPort_ListChange() {
    view.keptTarget.clear();
}

void TfrmMain::TxTimeoutChange() {
    view.txTimeoutUnread.clear();
}

void TfrmMain::VoxInputChange() {
    view.voxInputStored = true;
    FVox.ChooseInput(FClock->NowMs(), view.voxInput);
}

void TfrmMain::MicrophoneMenuOpens() noexcept {
    view.voxInputs = FVox.ListInputs();
}

void TfrmMain::cbCommPort_ListDropDown() noexcept {
    std::vector<std::string> ports, ids;
    try {
        ListTargets(ports, ids);
    } catch (const std::exception&) {
        return;  // the list stays as it is shown; the start already reported a failing list
    }
    ShowListed(view, std::move(ports), std::move(ids));
}

void TfrmMain::ListTargets(std::vector<std::string>& items, std::vector<std::string>& ids) {
    EnumTargets(FPorts, FKinds, view.rigctldTargets, items, ids);
}

void TfrmMain::AddRigctldTarget(const std::string& address) {
    std::string host;
    int port = 0;
    if (!ParseHostPort(address, host, port)) throw ERigctld(msg::kRigctldAddress + address);
    const std::string name = RigctldTargetName(host, port);
    view.rigctldStored = true;
    view.AddTarget(name);
    if (!FTransmitting) {
        view.portIndex = view.FindPort(name);
        view.keptTarget.clear();
    }
}

}  // namespace brelvia
