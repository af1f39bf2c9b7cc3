// The user's choices kept from one run to the next in "ptt.ini".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "hotkey/hotkeys.h"
#include "hotkey/learnkey.h"
#include "keyline/outputspec.h"
#include "keyline/target.h"
#include "settings/activelow.h"
#include "settings/profile.h"

namespace brelvia {

inline constexpr const char* kSettingsFile = "ptt.ini";
inline constexpr const char* kSettingsSection = "BRELVIA_SETUP";
// The transmit time-out in seconds (0 or absent: none).
inline constexpr const char* kTxTimeoutKey = "TransmitTimeout";
// The push-to-talk tail in ms, and the station's further outputs ("Output1" .. "Output8").
inline constexpr const char* kPttTailKey = "PttTail";
inline constexpr const char* kOutputKey = "Output";
inline constexpr const char* kFootSwitchSetting = "FootSwitch";
inline constexpr const char* kHotKeyLearnedKey = "HotKeyLearned";

// Ranges of the two spin edits; a stored value outside is clamped.
inline constexpr int kSensitivityMin = 1, kSensitivityMax = 80;
inline constexpr int kDelayMin = 100, kDelayMax = 3000, kDelayStep = 50;

// The station's keys: the further outputs and the push-to-talk tail.
struct TStationSettings {
    // Output1..Output8: each value as the file holds it, written back as it stands (a value
    // the program cannot read too); none where the file has no such key and none was set.
    std::array<std::optional<std::string>, kStationOutputs> outputs{};
    // PttTail: ms a release by the button or the hot key waits, 0 for none. Written only once
    // the file has the key or a tail was set; a value that cannot be read is kept as written
    // (no tail meanwhile).
    int pttTail = 0;
    bool pttTailStored = false;
    std::string pttTailUnread;
    // FootSwitch: the foot switch's port and status line, as the file holds it (read or not);
    // none where the file has no such key.
    std::optional<std::string> footSwitch;

    bool operator==(const TStationSettings&) const = default;
};

// The stored values, as plain data: the window copies them to and from its controls.
struct TSettings {
    std::string commPort;          // CommPort: the port's text or lasting name, empty for none
    bool rts = false;              // RTS
    bool dtr = true;               // DTR
    int hotKey = kFirstRunHotKey;  // HotKey: row of cbHotKey, -1 for none
    // HotKeyLearned: the learned hot key while it is the choice (code 0: a row is); HotKey
    // then keeps a row for programs that know no learned key. Written empty once the file has
    // the key and no learned key is chosen.
    TLearnedKey hotKeyLearned;
    bool hotKeyLearnedStored = false;
    bool minimizeOnStart = false;  // MinimizeOnStart
    int sensitivity = 25;          // VOX_Sensitivity
    int delayLevel = 1000;         // VOX_Delay_Level, in ms
    int left = 5, top = 5;         // Position_X, Position_Y
    // HoldToTalk: the hot key keys the line while it is down. Written only once the file has
    // the key (holdToTalkStored) or it was turned on.
    bool holdToTalk = false;
    bool holdToTalkStored = false;
    // Rigctld: the rigctld targets the operator named, as the port list names them
    // ("rigctld:host:port"), and a stored rigctld port the list leaves out. Written only once
    // the file has the key (rigctldStored) or the operator added a target.
    std::vector<std::string> rigctld;
    bool rigctldStored = false;
    // GpioPin: the GPIO pin that keys a USB sound interface. Written only once the file has it.
    int gpioPin = kGpioPinDefault;
    bool gpioPinStored = false;
    // GpioPin as the file holds it when it names no pin (9, "four"): GPIO 3 keys, and the text
    // is written back as it stands, never replaced by the pin used.
    std::string gpioPinUnread;
    // TransmitTimeout: seconds, 0 for none. Written only once the file has the key
    // (txTimeoutStored) or a time-out was chosen.
    int txTimeout = 0;
    bool txTimeoutStored = false;
    // TransmitTimeout as the file holds it when it is no number of seconds ("2.5", "1e1", past
    // 32 bits): the time-out is off, and the text is written back as it stands until the
    // operator chooses a time-out.
    std::string txTimeoutUnread;
    // ActiveLow: the lines that key by going low. Written only once the file has the key; a
    // text that cannot be read keys no line low and is written back as it stands.
    TActiveLow activeLow;
    bool activeLowStored = false;
    std::string activeLowUnread;
    // Output1..Output8 and PttTail.
    TStationSettings station;
    // VoxInput: the name of the input VOX hears, empty for the default input. Written only once
    // the file has the key (voxInputStored) or an input was chosen.
    std::string voxInput;
    bool voxInputStored = false;
    // The file is there but cannot be read (no permission, UTF-16 that does not decode): every
    // key took its default, and the file is left as it is.
    bool unreadable = false;

    bool operator==(const TSettings&) const = default;
};

// Integer conversion of a stored value: leading spaces, one sign, decimal or hexadecimal with
// the prefixes $ x X 0x 0X; anything else (also a trailing blank) gives `def`.
int StrToIntDef(const std::string& s, int def);
// The same conversion; false, with `out` untouched, where StrToIntDef gives its default.
bool TryStrToInt(const std::string& s, int& out);

// The rigctld targets a file names: those of its "Rigctld" list, then its stored port `port`
// when that is a rigctld target the list leaves out. `port` comes back named as the drop-down
// names it.
std::vector<std::string> StoredRigctldTargets(const std::string& list, std::string& port);

// Loads the file into `settings`, or applies the first-run values when there is no file; a first
// run keeps the delay, hold to talk and the transmit time-out that `settings` brings. True when
// the file was read.
bool LoadSettings(IProfile& profile, TSettings& settings);
// Writes the nine keys, and the optional ones in use, and flushes; raises Exception "Unable to
// write to <path>".
void SaveSettings(IProfile& profile, const TSettings& settings);

}  // namespace brelvia
