/*
 * Reads serial port names from a source and returns them sorted, and gives the defaults a source
 * may override. EnumComPorts opens the source, gathers entries by rising index until the source
 * reports the end, sorts them with the source's own CompareText and trims them. StableNames needs
 * no open key.
 */
#include "keyline/portlist.h"

#include <algorithm>

#include "keyline/comport.h"

namespace brelvia {

namespace {

// An entry too big for these sizes fails the whole listing: any code but success or end raises.
constexpr uint32_t kNameSize = 256;
constexpr uint32_t kDataSize = 256;

// Closes the source however the listing is left.
class TOpenKey {
public:
    explicit TOpenKey(IPortSource& source) : FSource(source) {}
    ~TOpenKey() { FSource.RegCloseKey(); }
    TOpenKey(const TOpenKey&) = delete;
    TOpenKey& operator=(const TOpenKey&) = delete;

private:
    IPortSource& FSource;
};

char FoldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::vector<std::string> ReadEntries(IPortSource& source) {
    std::vector<std::string> entries;
    std::string name, data;
    for (uint32_t index = 0;; ++index) {
        const int32_t result = source.RegEnumValue(index, kNameSize, kDataSize, name, data);
        if (result == ERROR_NO_MORE_ITEMS) return entries;
        if (result != ERROR_SUCCESS) throw EComPort(msg::kRegistry);
        entries.push_back(data);
    }
}

}  // namespace

int IPortSource::CompareText(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned, so bytes above 127 sort after ASCII whether or not char is signed.
        const auto x = static_cast<unsigned char>(FoldCase(a[i]));
        const auto y = static_cast<unsigned char>(FoldCase(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // A shared prefix puts the shorter text first; digits compare as characters, so "COM10"
    // precedes "com2".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string IPortSource::StableName(const std::string&) {
    return {};
}

std::string IPortSource::PortNow(const std::string& name) {
    return name;
}

std::vector<std::string> StableNames(IPortSource& source, const std::vector<std::string>& ports) {
    std::vector<std::string> names;
    names.reserve(ports.size());
    for (const std::string& port : ports) names.push_back(source.StableName(port));
    return names;
}

void EnumComPorts(IPortSource& source, std::vector<std::string>& strings) {
    if (source.RegOpenKey() != ERROR_SUCCESS) throw EComPort(msg::kRegistry);
    // Made only after a successful open, so a failed one is never closed.
    const TOpenKey key(source);
    std::vector<std::string> entries = ReadEntries(source);
    // The terminating zero of each entry takes part in the comparison.
    std::stable_sort(entries.begin(), entries.end(), [&source](const auto& a, const auto& b) {
        return source.CompareText(a, b) < 0;
    });
    // Cleared only once reading and sorting are done, so a throw there leaves the caller's list
    // intact.
    strings.clear();
    // Without a zero, find gives npos and substr keeps the whole entry.
    for (const std::string& entry : entries) strings.push_back(entry.substr(0, entry.find('\0')));
}

}  // namespace brelvia
