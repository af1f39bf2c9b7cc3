#include "keyline/guardkind_gpio.h"

#include "keyline/hidpath.h"
#include "keyline/keyer_gpio.h"

namespace brelvia {

namespace {

constexpr std::string_view kDev = "/dev/";
// The last word of an active-low pin's line.
constexpr std::string_view kLow = "low";

// "hidraw" and a number of at most four digits: a node of /dev, nothing else.
bool IsHidNode(std::string_view n) {
    constexpr std::string_view kPrefix = "hidraw";
    if (n.size() <= kPrefix.size() || n.size() > kPrefix.size() + 4 || !n.starts_with(kPrefix))
        return false;
    return n.substr(kPrefix.size()).find_first_not_of("0123456789") == std::string_view::npos;
}

// How a line names the node: a Linux node by its path in /dev, a Windows interface by its
// device path, anything else (in a report only) as it is.
std::string NodePath(const std::string& node) {
    return IsHidNode(node) ? std::string(kDev).append(node) : node;
}

bool Gone(THidError e) {
    return e == THidError::NotFound || e == THidError::Gone;
}

}  // namespace

const TGpioGuardKind kGpioGuardKind{};

TGuardTarget GpioGuardTarget(const std::string& node, int pin, bool low) {
    TGuardTarget t;
    t.kind = &kGpioGuardKind;
    t.node = node;
    t.pin = pin;
    t.low = low;
    return t;
}

bool TGpioGuardKind::Parse(const std::vector<std::string_view>& words, TGuardTarget& target) const {
    // An active-high pin is written as it always was; only an active-low one has a third word.
    const bool low = words.size() == 3 && words[2] == kLow;
    if (words.size() != 2 && !low) return false;
    // Each form only as Write writes it: no interface path behind /dev/.
    const std::string_view name = words[0];
    if (name.starts_with(kDev) && IsHidNode(name.substr(kDev.size())))
        target.node = std::string(name.substr(kDev.size()));
    else if (IsHidInterfacePath(name))
        target.node = std::string(name);
    else
        return false;
    target.low = low;
    return ParseGuardNumber(words[1], 1, 8, target.pin);
}

bool TGpioGuardKind::Valid(const TGuardTarget& t) const {
    return (IsHidNode(t.node) || IsHidInterfacePath(t.node)) && t.pin >= 1 && t.pin <= 8;
}

std::string TGpioGuardKind::Write(const TGuardTarget& t) const {
    std::string words = NodePath(t.node);
    words.append(" ").append(std::to_string(t.pin));
    if (t.low) words.append(" ").append(kLow);
    return words;
}

std::string TGpioGuardKind::Label(const TGuardTarget& t) const {
    std::string label = "GPIO " + std::to_string(t.pin);
    if (t.low) label.append(" (active low)");
    return label.append(" of ").append(NodePath(t.node));
}

TGuardOutcome TGpioGuardKind::Release(const TGuardTarget& t, const TGuardServices& services,
                                      std::string& why) const {
    IHidApi& hid = services.hid;
    THidError error = THidError::None;
    // As the program's own keyer opens it: only a keying interface gets the report.
    bool opened = false;
    const THidHandle h = OpenKeyingInterface(hid, t.node, error, opened);
    if (h == kNoHid) {
        // Another device has taken the node's name: the interface that was keyed has gone.
        if (Gone(error) || (opened && error == THidError::None)) return TGuardOutcome::Gone;
        if (opened)
            why = "the device does not answer";
        else
            why = error == THidError::Denied ? "no permission to write the node" : "cannot open";
        return TGuardOutcome::Failed;
    }
    const TGpioReport report = GpioReport(t.pin, false, t.low);
    const bool written = hid.Write(h, report.data(), report.size(), error);
    hid.Close(h);
    if (written) return TGuardOutcome::Released;
    if (Gone(error)) return TGuardOutcome::Gone;
    why = "the report could not be written";
    return TGuardOutcome::Failed;
}

}  // namespace brelvia
