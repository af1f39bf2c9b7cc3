/*
 * Decides by text alone whether a name is a HID interface path; no device is asked. The two fixed
 * ends are matched first, then what lies between them must be exactly two ids.
 */
#include "keyline/hidpath.h"

#include <algorithm>

namespace brelvia {

namespace {

constexpr std::string_view kPrefix = "\\\\?\\hid#";
// GUID_DEVINTERFACE_HID, as the interface path ends.
constexpr std::string_view kSuffix = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds only a, so b must already be lower case.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == y; });
}

bool IdChar(char c) {
    const char l = Lower(c);
    return (l >= 'a' && l <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '&' || c == '-' ||
           c == '{' || c == '}';
}

// One non-empty id: nothing that separates components or ids.
bool IsId(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), IdChar);
}

}  // namespace

bool IsHidInterfacePath(std::string_view path) {
    // The fixed ends take 8 and 39 characters, so 47 or fewer leave nothing between them.
    if (path.size() > kHidPathMax || path.size() <= kPrefix.size() + kSuffix.size()) return false;
    if (!SameLetters(path.substr(0, kPrefix.size()), kPrefix) ||
        !SameLetters(path.substr(path.size() - kSuffix.size()), kSuffix))
        return false;
    const std::string_view ids =
        path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
    // Cut at the first '#'; a second one would fall into the right-hand id, which IsId refuses.
    const size_t hash = ids.find('#');
    return hash != std::string_view::npos && IsId(ids.substr(0, hash)) &&
           IsId(ids.substr(hash + 1));
}

}  // namespace brelvia
