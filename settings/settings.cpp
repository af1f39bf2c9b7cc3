#include "settings/settings.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/exception.h"
#include "core/messages.h"

namespace brelvia {

namespace {

// Every value comes back through a buffer of this size, so at most 2047 characters of it.
constexpr size_t kBufferSize = 2048;

// First-run and missing-key values (the hot key's is kFirstRunHotKey, "ESC key").
constexpr int kDefaultSensitivity = 25;
constexpr int kDefaultDelay = 1000;
constexpr int kDefaultPosition = 5;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the hexadecimal prefix at `pos` ($ x X 0x 0X), 0 when there is none.
size_t HexPrefix(const std::string& s, size_t pos) {
    if (pos >= s.size()) return 0;
    if (s[pos] == '$' || s[pos] == 'x' || s[pos] == 'X') return 1;
    if (s[pos] == '0' && pos + 1 < s.size() && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) return 2;
    return 0;
}

// Hex digits from `pos` to the end, as 32 bits; false when empty, not a digit, or too large.
bool ParseHex(const std::string& s, size_t pos, uint32_t& out) {
    if (pos >= s.size()) return false;
    uint64_t v = 0;
    for (; pos < s.size(); ++pos) {
        const int d = HexDigit(s[pos]);
        if (d < 0) return false;
        v = v * 16 + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFull) return false;
    }
    out = static_cast<uint32_t>(v);
    return true;
}

// Decimal digits from `pos` to the end, as a magnitude; false when empty, not a digit, or past
// what any signed 32-bit value needs.
bool ParseDecimal(const std::string& s, size_t pos, uint64_t& out) {
    if (pos >= s.size()) return false;
    uint64_t v = 0;
    for (; pos < s.size(); ++pos) {
        if (s[pos] < '0' || s[pos] > '9') return false;
        v = v * 10 + static_cast<uint64_t>(s[pos] - '0');
        if (v > 2147483648ull) return false;
    }
    out = v;
    return true;
}

int ReadInt(IProfile& profile, const char* key, int def) {
    return StrToIntDef(profile.GetString(kSettingsSection, key, "", kBufferSize), def);
}

bool ReadBool(IProfile& profile, const char* key, bool def) {
    return ReadInt(profile, key, def ? 1 : 0) != 0;
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

void ApplyFirstRun(TSettings& settings) {
    settings.commPort.clear();
    settings.left = kDefaultPosition;
    settings.top = kDefaultPosition;
    settings.rts = false;
    settings.dtr = true;
    settings.hotKey = kFirstRunHotKey;
    settings.minimizeOnStart = false;
    settings.sensitivity = kDefaultSensitivity;
    // The delay keeps the form's value on a first run.
}

// A key's value, and whether the file has the key at all (an empty value does not count).
std::optional<std::string> ReadOptional(IProfile& profile, const std::string& key) {
    std::string value = profile.GetString(kSettingsSection, key, "", kBufferSize);
    if (value.empty()) return std::nullopt;
    return value;
}

void LoadStation(IProfile& profile, TStationSettings& settings) {
    for (int i = 0; i < kStationOutputs; ++i)
        settings.outputs[static_cast<size_t>(i)] =
            ReadOptional(profile, kOutputKey + std::to_string(i + 1));
    const std::string tail = profile.GetString(kSettingsSection, kPttTailKey, "", kBufferSize);
    settings.pttTailStored = !tail.empty();
    int ms = 0;
    const bool tailRead = tail.empty() || ParseDelayMs(tail, ms);
    settings.pttTail = tailRead ? ms : 0;
    settings.pttTailUnread = tailRead ? std::string() : tail;
    settings.footSwitch = ReadOptional(profile, kFootSwitchSetting);
}

void LoadLearnedKey(IProfile& profile, TSettings& settings) {
    const std::optional<std::string> learned = ReadOptional(profile, kHotKeyLearnedKey);
    settings.hotKeyLearnedStored = learned.has_value();
    // A value that cannot be read leaves the row of HotKey= as the choice.
    if (!learned || !ParseLearnedKey(*learned, settings.hotKeyLearned)) settings.hotKeyLearned = {};
}

void LoadFromFile(IProfile& profile, TSettings& settings) {
    std::string& port = settings.commPort;
    port = profile.GetString(kSettingsSection, "CommPort", "", kBufferSize);
    settings.rts = ReadBool(profile, "RTS", false);
    settings.dtr = ReadBool(profile, "DTR", true);
    const int hotKey = ReadInt(profile, "HotKey", kFirstRunHotKey);
    settings.hotKey = (hotKey >= 0 && hotKey < kHotKeyCount) ? hotKey : -1;
    settings.minimizeOnStart = ReadBool(profile, "MinimizeOnStart", false);
    settings.sensitivity = Clamp(ReadInt(profile, "VOX_Sensitivity", kDefaultSensitivity),
                                 kSensitivityMin, kSensitivityMax);
    settings.delayLevel =
        Clamp(ReadInt(profile, "VOX_Delay_Level", kDefaultDelay), kDelayMin, kDelayMax);
    settings.left = ReadInt(profile, "Position_X", kDefaultPosition);
    settings.top = ReadInt(profile, "Position_Y", kDefaultPosition);
    // Written by versions that offer hold to talk; absent, each press toggles.
    const std::string hold = profile.GetString(kSettingsSection, "HoldToTalk", "", kBufferSize);
    settings.holdToTalkStored = !hold.empty();
    settings.holdToTalk = StrToIntDef(hold, 0) != 0;

    // The rigctld targets the operator named, and the stored port named as the list names it.
    const std::string rigctld = profile.GetString(kSettingsSection, "Rigctld", "", kBufferSize);
    settings.rigctldStored = !rigctld.empty();
    settings.rigctld = StoredRigctldTargets(rigctld, port);
    // A value the program cannot read is kept as written: the operator's intent stays in the
    // file for a later version or a correction by hand.
    const std::string pin = profile.GetString(kSettingsSection, "GpioPin", "", kBufferSize);
    settings.gpioPinStored = !pin.empty();
    int pinNumber = kGpioPinDefault;
    const bool pinRead = TryStrToInt(pin, pinNumber) && GpioPinOrDefault(pinNumber) == pinNumber;
    settings.gpioPin = pinRead ? pinNumber : kGpioPinDefault;
    settings.gpioPinUnread = pinRead ? std::string() : pin;
    // Seconds; absent, zero or negative: no time-out. Unreadable: none either, and said so.
    const std::string timeout = profile.GetString(kSettingsSection, kTxTimeoutKey, "", kBufferSize);
    settings.txTimeoutStored = !timeout.empty();
    int seconds = 0;
    const bool timeoutRead = TryStrToInt(timeout, seconds);
    settings.txTimeout = timeoutRead ? std::max(0, seconds) : 0;
    settings.txTimeoutUnread = timeoutRead ? std::string() : timeout;
    const std::string low = profile.GetString(kSettingsSection, kActiveLowKey, "", kBufferSize);
    settings.activeLowStored = !low.empty();
    settings.activeLowUnread = ParseActiveLow(low, settings.activeLow) ? std::string() : low;
    LoadStation(profile, settings.station);
    // An empty value is a choice too (the default input): only a missing key is none. The mark
    // of a missing key is no blank (Windows strips those from a default) and no input's name.
    const std::string absent(1, '\x01');
    const std::string input = profile.GetString(kSettingsSection, "VoxInput", absent, kBufferSize);
    settings.voxInputStored = input != absent;
    settings.voxInput = settings.voxInputStored ? input : std::string();
    LoadLearnedKey(profile, settings);
}

[[noreturn]] void WriteFailed(IProfile& profile) {
    throw Exception(msg::kUnableToWrite + profile.Path());
}

void Write(IProfile& profile, const char* key, const std::string& value) {
    if (!profile.WriteString(kSettingsSection, key, value)) WriteFailed(profile);
}

void Write(IProfile& profile, const char* key, int value) {
    Write(profile, key, std::to_string(value));
}

void Write(IProfile& profile, const char* key, bool value) {
    Write(profile, key, std::string(value ? "1" : "0"));
}

void SaveStation(IProfile& profile, const TStationSettings& station) {
    for (size_t i = 0; i < station.outputs.size(); ++i)
        if (station.outputs[i])
            Write(profile, (kOutputKey + std::to_string(i + 1)).c_str(), *station.outputs[i]);
    if (!station.pttTailUnread.empty())
        Write(profile, kPttTailKey, station.pttTailUnread);
    else if (station.pttTail != 0 || station.pttTailStored)
        Write(profile, kPttTailKey, station.pttTail);
    if (station.footSwitch) Write(profile, kFootSwitchSetting, *station.footSwitch);
}

}  // namespace

int StrToIntDef(const std::string& s, int def) {
    int value = def;
    TryStrToInt(s, value);
    return value;
}

bool TryStrToInt(const std::string& s, int& out) {
    size_t pos = 0;
    while (pos < s.size() && s[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';

    // Unsigned arithmetic: negating the bit pattern of $80000000 wraps instead of overflowing.
    uint32_t bits = 0;
    if (const size_t prefix = HexPrefix(s, pos)) {
        if (!ParseHex(s, pos + prefix, bits)) return false;
    } else {
        uint64_t magnitude = 0;
        if (!ParseDecimal(s, pos, magnitude)) return false;
        if (!negative && magnitude > 2147483647ull) return false;
        bits = static_cast<uint32_t>(magnitude);
    }
    if (negative) bits = 0u - bits;
    out = static_cast<int32_t>(bits);
    return true;
}

std::vector<std::string> StoredRigctldTargets(const std::string& list, std::string& port) {
    std::vector<std::string> names = ParseRigctldList(list);
    const TTarget stored = ParseTarget(port);
    if (stored.kind == TTargetKind::Rigctld && stored.port > 0) {
        port = RigctldTargetName(stored.host, stored.port);
        if (std::find(names.begin(), names.end(), port) == names.end()) names.push_back(port);
    }
    return names;
}

bool LoadSettings(IProfile& profile, TSettings& settings) {
    if (!profile.Exists()) {
        ApplyFirstRun(settings);
        return false;
    }
    settings.unreadable = !profile.Readable();
    LoadFromFile(profile, settings);
    return true;
}

void SaveSettings(IProfile& profile, const TSettings& settings) {
    const bool hotKeyRow = settings.hotKey >= 0 && settings.hotKey < kHotKeyCount;
    Write(profile, "CommPort", settings.commPort);
    Write(profile, "RTS", settings.rts);
    Write(profile, "DTR", settings.dtr);
    Write(profile, "HotKey", hotKeyRow ? settings.hotKey : -1);
    Write(profile, "MinimizeOnStart", settings.minimizeOnStart);
    Write(profile, "VOX_Sensitivity", settings.sensitivity);
    Write(profile, "VOX_Delay_Level", settings.delayLevel);
    Write(profile, "Position_X", settings.left);
    Write(profile, "Position_Y", settings.top);
    // Only a file that has the key, or a user who chose hold to talk or a transmit time-out,
    // gets it: the nine keys stay as they were for everybody else.
    if (settings.holdToTalk || settings.holdToTalkStored)
        Write(profile, "HoldToTalk", settings.holdToTalk);
    if (settings.rigctldStored) Write(profile, "Rigctld", RigctldListText(settings.rigctld));
    // What could not be read goes back as it stood.
    if (!settings.gpioPinUnread.empty())
        Write(profile, "GpioPin", settings.gpioPinUnread);
    else if (settings.gpioPinStored)
        Write(profile, "GpioPin", settings.gpioPin);
    if (!settings.txTimeoutUnread.empty())
        Write(profile, kTxTimeoutKey, settings.txTimeoutUnread);
    else if (settings.txTimeout != 0 || settings.txTimeoutStored)
        Write(profile, kTxTimeoutKey, settings.txTimeout);
    if (!settings.activeLowUnread.empty())
        Write(profile, kActiveLowKey, settings.activeLowUnread);
    else if (settings.activeLowStored)
        Write(profile, kActiveLowKey, ActiveLowText(settings.activeLow));
    SaveStation(profile, settings.station);
    if (settings.voxInputStored) Write(profile, "VoxInput", settings.voxInput);
    if (settings.hotKeyLearned.code)
        Write(profile, kHotKeyLearnedKey, LearnedKeyText(settings.hotKeyLearned));
    else if (settings.hotKeyLearnedStored)
        Write(profile, kHotKeyLearnedKey, std::string());
    // Where the writes wait in memory, this is where the file is replaced, once.
    if (!profile.Flush()) WriteFailed(profile);
}

}  // namespace brelvia
