/*
 * Turns the names of keying targets into their parts and back, and builds the report that sets a
 * GPIO pin. ParseTarget sorts a name by its prefix and hands the address of a rigctld name to
 * ParseHostPort, which fills in the defaults; HostPortText joins host and port again in a form
 * ParseHostPort reads. The ptt.ini list sends each address through both steps, so an address is
 * kept in one spelling however it was typed. The functions share nothing but constants.
 */
#include "keyline/target.h"

#include <algorithm>
#include <string_view>

namespace brelvia {

namespace {

// Both ends of the range count, so a single product has `first` equal to `last`.
struct TUsbId {
    uint16_t vendor;
    uint16_t first, last;  // a range of products
};

// C-Media's chips with GPIO, the same chips sold under the SSS name, and an open-hardware
// interface that answers the same reports.
constexpr TUsbId kKeyingInterfaces[] = {
    {0x0d8c, 0x0008, 0x000f}, {0x0d8c, 0x0012, 0x0013}, {0x0d8c, 0x0139, 0x013a},
    {0x0d8c, 0x013c, 0x013c}, {0x0c76, 0x1605, 0x1605}, {0x0c76, 0x1607, 0x1607},
    {0x0c76, 0x160b, 0x160b}, {0x1209, 0x7388, 0x7388},
};

bool StartsWith(const std::string& s, std::string_view prefix) {
    // A string shorter than the prefix compares unequal instead of throwing, since position 0 is
    // valid even in an empty string.
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool ParsePort(const std::string& text, int& port) {
    // Five digits at most keep `v` at 99999 or less, so it cannot overflow before the range check.
    if (text.empty() || text.size() > 5) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > 65535) return false;
    port = v;
    return true;
}

}  // namespace

std::string HostPortText(const std::string& host, int port) {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string TTarget::Label() const {
    return kind == TTargetKind::Rigctld ? HostPortText(host, port) : device;
}

bool ParseHostPort(const std::string& text, std::string& host, int& port) {
    std::string h = text;
    std::string p;
    if (!h.empty() && h[0] == '[') {
        const size_t close = h.find(']');
        if (close == std::string::npos) return false;
        const std::string rest = h.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return false;
        p = rest.empty() ? "" : rest.substr(1);
        // "[::1]:4532" has its ']' at 4, which gives the host "::1" and the port "4532"; "[::1]"
        // alone keeps the default port, while "[::1]:" is refused.
        h = h.substr(1, close - 1);
        if (!rest.empty() && p.empty()) return false;
    } else if (const size_t colon = h.rfind(':'); colon != std::string::npos) {
        // One colon separates the port; more than one without brackets is not an address.
        if (h.find(':') != colon) return false;
        p = h.substr(colon + 1);
        h.erase(colon);
        if (p.empty()) return false;
    }
    // Commas and blanks separate the addresses of the ptt.ini list, so a host holding one could
    // not be read back from it.
    if (h.find_first_of(" \t\r\n,[]/") != std::string::npos) return false;
    int number = kRigctldDefaultPort;
    if (!p.empty() && !ParsePort(p, number)) return false;
    // The outputs are written only here, once everything has been accepted; a refused text leaves
    // the caller's values alone.
    host = h.empty() ? kRigctldDefaultHost : h;
    port = number;
    return true;
}

TTarget ParseTarget(const std::string& name) {
    TTarget t;
    if (StartsWith(name, kGpioPrefix)) {
        t.kind = TTargetKind::Gpio;
        t.device = name.substr(std::string_view(kGpioPrefix).size());
    } else if (StartsWith(name, kRigctldPrefix)) {
        t.kind = TTargetKind::Rigctld;
        const std::string address = name.substr(std::string_view(kRigctldPrefix).size());
        // Port 0 marks an unreadable address: a successful parse gives at least 1, and a failed
        // one leaves the initial 0.
        if (!ParseHostPort(address, t.host, t.port)) t.host = address;
    } else {
        t.device = name;
    }
    return t;
}

std::string GpioTargetName(const std::string& node) {
    return kGpioPrefix + node;
}

std::string RigctldTargetName(const std::string& host, int port) {
    return kRigctldPrefix + HostPortText(host, port);
}

std::vector<std::string> ParseRigctldList(const std::string& text) {
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = std::min(text.find_first_of(", \t", pos), text.size());
        std::string item = text.substr(pos, end - pos);
        pos = end + 1;
        // The list may hold the names as the drop-down shows them, too.
        if (StartsWith(item, kRigctldPrefix))
            item.erase(0, std::string_view(kRigctldPrefix).size());
        std::string host;
        int port = 0;
        // The empty test is needed because ParseHostPort accepts "" as the default address: the
        // gap in "a, b" would otherwise add localhost:4532.
        if (item.empty() || !ParseHostPort(item, host, port)) continue;
        // Building the name anew lets "localhost" and "localhost:4532" count as one target.
        const std::string name = RigctldTargetName(host, port);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

std::string RigctldListText(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += ",";
        text += ParseTarget(name).Label();
    }
    return text;
}

bool IsKeyingInterface(uint16_t vendor, uint16_t product) {
    return std::any_of(std::begin(kKeyingInterfaces), std::end(kKeyingInterfaces),
                       [&](const TUsbId& id) {
                           return id.vendor == vendor && product >= id.first && product <= id.last;
                       });
}

int GpioPinOrDefault(int pin) {
    return (pin >= kGpioPinMin && pin <= kGpioPinMax) ? pin : kGpioPinDefault;
}

TGpioReport GpioReport(int pin, bool keyed, bool activeLow) {
    // Forcing the pin into 1..8 keeps the shift within the byte; pin 3 gives 1 << 2 = 4.
    const auto bit = static_cast<uint8_t>(1u << (GpioPinOrDefault(pin) - 1));
    // For pin 3 keyed, byte 2 is 4, or 0 when active low; byte 3 is 4 either way, so the pin stays
    // an output when released.
    return {0, 0, static_cast<uint8_t>(keyed != activeLow ? bit : 0), bit, 0};
}

}  // namespace brelvia
