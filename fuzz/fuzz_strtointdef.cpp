// Fuzzes the integer conversion of stored values against a second, plainer reading of the same
// rules, and checks that a failed conversion is the only way to get the default back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "settings/settings.h"

namespace {

// An empty string fails as well, so a bare sign or a bare prefix such as "0x" has no value in
// Reference.
bool AllOf(const std::string& s, const char* set) {
    return !s.empty() && s.find_first_not_of(set) == std::string::npos;
}

std::string WithoutLeadingZeros(const std::string& s) {
    const size_t nz = s.find_first_not_of('0');
    return nz == std::string::npos ? "0" : s.substr(nz);
}

std::optional<int32_t> Reference(const std::string& text) {
    // For text that is empty or all spaces the search gives npos; min clamps it to the size,
    // because substr throws beyond the end. Tabs are not skipped.
    std::string s = text.substr(std::min(text.find_first_not_of(' '), text.size()));
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    size_t prefix = 0;
    if (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0)
        prefix = 2;
    else if (!s.empty() && (s[0] == '$' || s[0] == 'x' || s[0] == 'X'))
        prefix = 1;
    if (prefix) {
        const std::string digits = s.substr(prefix);
        if (!AllOf(digits, "0123456789abcdefABCDEF")) return std::nullopt;
        // Eight significant hex digits just fill 32 bits, so the cast below loses nothing.
        if (WithoutLeadingZeros(digits).size() > 8) return std::nullopt;
        uint32_t bits = static_cast<uint32_t>(std::strtoull(digits.c_str(), nullptr, 16));
        // Negates in unsigned arithmetic, where wrapping is defined: "-0xFFFFFFFF" gives 1, while
        // "$FFFFFFFF" gives -1.
        if (negative) bits = ~bits + 1;
        return static_cast<int32_t>(bits);
    }
    // Ten significant digits cannot overflow strtoll, so the range test sees the exact value. It
    // follows the negation: "-2147483648" passes, "2147483648" does not.
    if (!AllOf(s, "0123456789") || WithoutLeadingZeros(s).size() > 10) return std::nullopt;
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Two defaults tell a parsed number from a failure: for the text "12345" both calls must
    // return 12345.
    const int a = brelvia::StrToIntDef(text, 12345);
    const int b = brelvia::StrToIntDef(text, -54321);
    const std::optional<int32_t> expected = Reference(text);
    if (expected ? (a != *expected || b != *expected) : (a != 12345 || b != -54321)) std::abort();
    return 0;
}
