#include "settings/settings.h"

#include <cstdint>
#include <string>

#include "core/exception.h"
#include "core/messages.h"
#include "hotkey/hotkeys.h"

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

// A match selects the matching port, by its text or by its lasting name, so an adapter the
// system has renumbered is still the one chosen. No match selects row 0 (nothing when the list
// is empty) and keeps the stored name for the save: the chosen adapter may just be unplugged.
void SelectPort(TView& view, const std::string& stored) {
    const int match = view.findPort(stored);
    if (match >= 0) {
        view.portIndex = match;
        return;
    }
    if (!view.ports.empty()) view.portIndex = 0;
    view.keptPort = stored;
}

void ApplyFirstRun(TView& view) {
    view.left = kDefaultPosition;
    view.top = kDefaultPosition;
    view.positionSet = true;
    view.portIndex = view.ports.empty() ? -1 : 0;
    view.rtsChosen = false;
    view.dtrChosen = true;
    view.hotKeyIndex = kFirstRunHotKey;
    view.minimizeOnStart = false;
    view.voxOn = false;
    view.setSensitivity(kDefaultSensitivity);
    // The delay keeps the form's value on a first run.
}

void LoadFromFile(IProfile& profile, TView& view) {
    const std::string port = profile.GetString(kSettingsSection, "CommPort", "", kBufferSize);
    view.rtsChosen = ReadBool(profile, "RTS", false);
    view.dtrChosen = ReadBool(profile, "DTR", true);
    const int hotKey = ReadInt(profile, "HotKey", kFirstRunHotKey);
    view.hotKeyIndex = (hotKey >= 0 && hotKey < kHotKeyCount) ? hotKey : -1;
    view.minimizeOnStart = ReadBool(profile, "MinimizeOnStart", false);
    view.voxOn = false;
    view.setSensitivity(ReadInt(profile, "VOX_Sensitivity", kDefaultSensitivity));
    view.setDelayLevel(ReadInt(profile, "VOX_Delay_Level", kDefaultDelay));
    view.left = ReadInt(profile, "Position_X", kDefaultPosition);
    view.top = ReadInt(profile, "Position_Y", kDefaultPosition);
    view.positionSet = true;
    // Written by versions that offer hold to talk; absent, each press toggles.
    const std::string hold = profile.GetString(kSettingsSection, "HoldToTalk", "", kBufferSize);
    view.holdToTalkStored = !hold.empty();
    view.holdToTalk = StrToIntDef(hold, 0) != 0;

    SelectPort(view, port);
    if (view.minimizeOnStart) view.minimized = true;
}

[[noreturn]] void WriteFailed(IProfile& profile) {
    throw Exception(msg::UnableToWrite + profile.Path());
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

}  // namespace

int StrToIntDef(const std::string& s, int def) {
    size_t pos = 0;
    while (pos < s.size() && s[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';

    // Unsigned arithmetic: negating the bit pattern of $80000000 wraps instead of overflowing.
    uint32_t bits = 0;
    if (const size_t prefix = HexPrefix(s, pos)) {
        if (!ParseHex(s, pos + prefix, bits)) return def;
    } else {
        uint64_t magnitude = 0;
        if (!ParseDecimal(s, pos, magnitude)) return def;
        if (!negative && magnitude > 2147483647ull) return def;
        bits = static_cast<uint32_t>(magnitude);
    }
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

void LoadSettings(IProfile& profile, TView& view) {
    if (!profile.Exists())
        ApplyFirstRun(view);
    else
        LoadFromFile(profile, view);
}

void SaveSettings(IProfile& profile, const TView& view) {
    const bool hotKeyRow = view.hotKeyIndex >= 0 && view.hotKeyIndex < kHotKeyCount;
    Write(profile, "CommPort", view.keptPort.empty() ? view.portStoredName() : view.keptPort);
    Write(profile, "RTS", view.rtsChosen);
    Write(profile, "DTR", view.dtrChosen);
    Write(profile, "HotKey", hotKeyRow ? view.hotKeyIndex : -1);
    Write(profile, "MinimizeOnStart", view.minimizeOnStart);
    Write(profile, "VOX_Sensitivity", view.sensitivity);
    Write(profile, "VOX_Delay_Level", view.delayLevel);
    Write(profile, "Position_X", view.left);
    Write(profile, "Position_Y", view.top);
    // Only a file that has the key, or a user who chose hold to talk, gets it: the nine keys
    // stay as they were for everybody else.
    if (view.holdToTalk || view.holdToTalkStored) Write(profile, "HoldToTalk", view.holdToTalk);
    // Where the writes wait in memory, this is where the file is replaced, once.
    if (!profile.Flush()) WriteFailed(profile);
}

}  // namespace brelvia
