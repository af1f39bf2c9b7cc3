// Fuzzes the INI text in memory: any bytes must parse without a crash, and assigning a key must
// make it read back while every other key keeps its value.
//
// Input: the value to assign, up to the first 0xFF byte; the rest is the file's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "settings/ini_text.h"

namespace {

const char* const kKeys[] = {
    "CommPort",        "RTS",        "DTR",       "HotKey", "MinimizeOnStart", "VOX_Sensitivity",
    "VOX_Delay_Level", "Position_X", "Position_Y"};
const char* const kSections[] = {"BRELVIA_SETUP", "brelvia_setup", "Other", "New"};

std::string Trimmed(const std::string& s) {
    const char* blanks = " \t\r\f\v";
    const size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

bool SameName(std::string a, std::string b) {
    for (std::string* s : {&a, &b})
        for (char& c : *s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return a == b;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\xff');
    const std::string value = input.substr(0, cut);
    const std::string text = cut == std::string::npos ? std::string() : input.substr(cut + 1);

    const std::string& section = kSections[size % 4];
    const std::string& key = kKeys[size % 9];
    if (!brelvia::ini::Storable(section, key, value)) return 0;

    const std::string written = brelvia::ini::Assign(text, section, key, value);
    Check(brelvia::ini::Lookup(written, section, key) == Trimmed(value));
    for (const char* s : kSections) {
        for (const char* k : kKeys) {
            if (brelvia::ini::Lookup(written, s, k) == brelvia::ini::Lookup(text, s, k)) continue;
            Check(SameName(s, section) && k == key);  // only the assigned key may change
        }
    }
    // Assigning the same value again changes nothing.
    Check(brelvia::ini::Assign(written, section, key, value) == written);
    return 0;
}
