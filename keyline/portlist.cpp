#include "keyline/portlist.h"

#include <algorithm>

#include "keyline/comport.h"

namespace brelvia {

namespace {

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

// Case-insensitive order over the full length, the terminating zero included.
bool LessIgnoreCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(FoldCase(x)) < static_cast<unsigned char>(FoldCase(y));
    });
}

std::vector<std::string> ReadEntries(IPortSource& source) {
    std::vector<std::string> entries;
    std::string name, data;
    for (uint32_t index = 0;; ++index) {
        const int32_t result = source.RegEnumValue(index, kNameSize, kDataSize, name, data);
        if (result == ERROR_NO_MORE_ITEMS) return entries;
        if (result != ERROR_SUCCESS) throw EComPort(msg::Registry);
        entries.push_back(data);
    }
}

}  // namespace

void EnumComPorts(IPortSource& source, std::vector<std::string>& strings) {
    if (source.RegOpenKey() != ERROR_SUCCESS) throw EComPort(msg::Registry);
    const TOpenKey key(source);
    std::vector<std::string> entries = ReadEntries(source);
    std::stable_sort(entries.begin(), entries.end(), LessIgnoreCase);
    strings.clear();
    for (const std::string& entry : entries) strings.push_back(entry.substr(0, entry.find('\0')));
}

}  // namespace brelvia
