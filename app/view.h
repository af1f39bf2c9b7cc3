// The main window's view elements as plain values. The transmit logic reads and writes only
// these; a front-end builds the real widgets, copies user changes in, and mirrors the values out
// after every event.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "keyline/target.h"
#include "keyline/targetkind.h"
#include "settings/settings.h"
#include "voice/wavein.h"

namespace brelvia {

// Text colours of the on-air indicator, as 0xRRGGBB.
enum class TColor : uint32_t { clBlack = 0x000000, clLime = 0x00FF00 };

inline constexpr const char* kCaptionReleased = "Push to talk";
inline constexpr const char* kCaptionKeyed = "Breack to talk";
// The level bar's hint; the input heard follows it.
inline constexpr const char* kMicLevelHint = "From the microphone signal level";

// Controls whose enabled state the logic changes.
enum class TControl {
    cbCommPort_List,
    cbRTS,
    cbDTR,
    cbHotKey,
    cbMinimizeOnStart,
    btnPTT,
    Label3,
    seSensitivity,
    Label4,
    seDelay_Level,
    pbMicSignalLevel,
    Count
};

// The hint of the RTS and DTR ticks for the target named `portName`: empty for a serial port (or
// none), else that the ticks do not apply to it.
inline std::string LinesTip(const std::string& portName) {
    if (!NamesAKind(portName)) return {};
    return "RTS and DTR apply to serial ports only: " + portName + " keys without them";
}

struct TView {
    // Values of the stored layout; FormCreate and the loaded settings change them.
    std::string pttCaption = kCaptionReleased;  // caption of btnPTT
    TColor indicatorColor = TColor::clLime;     // text colour of OnAIR_Label
    int trayImage = 0;                          // IconIndex of the tray icon

    std::vector<std::string> ports;  // items of cbCommPort_List
    int portIndex = -1;              // selected item, -1 for none
    // The lasting name of each item (on Linux its /dev/serial/by-id path), empty where the
    // system knows none; the item texts stay the names the system lists the ports by.
    std::vector<std::string> portIds;
    // A stored target that is not listed (a serial adapter, a GPIO interface): it is written
    // back at close in place of the selection until the operator picks one, so an adapter that
    // is unplugged stays the one chosen.
    std::string keptTarget;
    // The rigctld targets the operator named ("rigctld:host:port"), listed after the others,
    // and whether they are stored (the file has the key, or the operator added one).
    std::vector<std::string> rigctldTargets;
    bool rigctldStored = false;
    // The GPIO pin that keys a USB sound interface; stored only once the file has the key.
    int gpioPin = kGpioPinDefault;
    bool gpioPinStored = false;
    std::string gpioPinUnread;     // the stored text when it names no pin, saved back as it stands
    bool rtsChosen = false;        // cbRTS
    bool dtrChosen = false;        // cbDTR
    bool voxOn = false;            // cbEnabledVOX
    int hotKeyIndex = -1;          // selected row of cbHotKey, -1 for none
    bool minimizeOnStart = false;  // cbMinimizeOnStart
    int sensitivity = 10;          // seSensitivity
    int delayLevel = 100;          // seDelay_Level
    int micLevel = 0;              // position of pbMicSignalLevel
    // The learned hot key, shown as the row after HotKeyNames' (none while its code is 0), and
    // whether it is the choice; the row of HotKeyNames chosen last, which HotKey= keeps for
    // older programs meanwhile; whether the file has HotKeyLearned=.
    TLearnedKey learnedKey;
    bool learnedKeyChosen = false;
    int hotKeyTableRow = -1;
    bool hotKeyLearnedStored = false;
    // Which input the level bar and VOX hear, said by the bar's hint and description.
    std::string micHeard;
    // The input VOX hears (the tray's submenu "Microphone"): an input's name, empty for the
    // default input; stored only once the file has the key or an input was chosen. The inputs
    // the submenu lists, read again each time it opens.
    std::string voxInput;
    bool voxInputStored = false;
    TWaveInDevices voxInputs;
    // Hold to talk (the tray menu's check item): the hot key keys the line while it is down;
    // off, each press toggles. Stored only once the file has the key or it was turned on.
    bool holdToTalk = false;
    bool holdToTalkStored = false;
    // Transmit time-out in seconds, 0 for none: a line keyed this long is released (the tray
    // menu's submenu). Stored only once the file has the key or a time-out was chosen.
    int txTimeout = 0;
    bool txTimeoutStored = false;
    // The stored time-out's text when it cannot be read (the time-out is then off): saved back
    // as it stands until the operator chooses a time-out.
    std::string txTimeoutUnread;
    // The lines that key by going low (ActiveLow), stored only once the file has the key; the
    // stored text when it cannot be read (then none), saved back as it stands.
    TActiveLow activeLow;
    bool activeLowStored = false;
    std::string activeLowUnread;
    // The station: the further outputs keyed before the chosen target, the push-to-talk tail.
    TStationSettings station;
    // A passing message beside the tray icon: shown each time the count goes up.
    std::string trayMessage;
    unsigned trayMessageCount = 0;
    // What the hot key's source has to say in the window (the selector's hint): empty while
    // nothing stands in its way.
    std::string hotKeyNote;
    // An error report has the keyboard focus: a press of the hot key is meant for it. The
    // front-end keeps this current before it asks the hot key.
    bool reportActive = false;

    std::array<bool, static_cast<size_t>(TControl::Count)> enabled = Filled(true);

    // The window: outer size, top-left corner on the screen (of the restored window), and
    // whether it is to be minimized. A front-end keeps left/top current before FormClose.
    int width = 0, height = 0;
    int left = 0, top = 0;
    bool positionSet = false;  // false: the system's default placement
    bool minimized = false;
    bool focusPTT = false;  // btnPTT has the keyboard focus when the window shows

    // The text cbCommPort_List shows: the selected port, empty when none is selected.
    std::string PortName() const {
        if (portIndex < 0 || portIndex >= static_cast<int>(ports.size())) return {};
        return ports[static_cast<size_t>(portIndex)];
    }
    // The lasting name of item `i`, empty when it has none.
    std::string PortId(size_t i) const { return i < portIds.size() ? portIds[i] : std::string(); }
    // What the selected port is stored as: its lasting name when it has one, else its text.
    std::string PortStoredName() const {
        if (portIndex < 0 || portIndex >= static_cast<int>(ports.size())) return {};
        const std::string id = PortId(static_cast<size_t>(portIndex));
        return id.empty() ? PortName() : id;
    }
    // The first item whose text or lasting name is `name`, -1 when none is.
    int FindPort(const std::string& name) const {
        for (size_t i = 0; i < ports.size() && !name.empty(); ++i)
            if (ports[i] == name || PortId(i) == name) return static_cast<int>(i);
        return -1;
    }
    // Adds a rigctld target to rigctldTargets and to the items, where it is not yet.
    void AddTarget(const std::string& name) {
        bool known = false;
        for (const std::string& t : rigctldTargets) known = known || t == name;
        if (!known) rigctldTargets.push_back(name);
        if (FindPort(name) < 0) {
            portIds.resize(ports.size());
            ports.push_back(name);
            portIds.emplace_back();
        }
    }
    bool IsEnabled(TControl c) const { return enabled[static_cast<size_t>(c)]; }
    void SetEnabled(TControl c, bool on) { enabled[static_cast<size_t>(c)] = on; }
    // Setting a spin edit outside its range (settings/settings.h) clamps the value.
    void SetSensitivity(int v) { sensitivity = Clamp(v, kSensitivityMin, kSensitivityMax); }
    void SetDelayLevel(int v) { delayLevel = Clamp(v, kDelayMin, kDelayMax); }

private:
    static constexpr std::array<bool, static_cast<size_t>(TControl::Count)> Filled(bool v) {
        std::array<bool, static_cast<size_t>(TControl::Count)> a{};
        for (auto& x : a) x = v;
        return a;
    }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
};

}  // namespace brelvia
