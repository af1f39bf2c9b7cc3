// The release guard's side of a serial port keyed as part of a sequence of outputs: "serial
// <name> <lines>" in its lines (the lines "rts", "dtr" or both, rts first, each with a leading
// "-" when it keys by going low; the name for reports only), with the open port handed to the
// guard beside the line. The guard holds that duplicate so that its close, not the program's
// death, is the port's last one: it drops the keyed lines at its turn in the order and closes.
#pragma once

#include <string>

#include "keyline/guardkind.h"

namespace brelvia {

class TSerialGuardKind final : public IGuardKind {
public:
    std::string_view Word() const override { return "serial"; }
    bool Parse(const std::vector<std::string_view>& words, TGuardTarget& target) const override;
    bool Valid(const TGuardTarget& target) const override;
    std::string Write(const TGuardTarget& target) const override;
    std::string Label(const TGuardTarget& target) const override;
    TGuardOutcome Release(const TGuardTarget& target, const TGuardServices& services,
                          std::string& why) const override;
    bool Handed() const override { return true; }
    bool Hold(const TGuardTarget& target, const TGuardServices& services,
              std::string& why) const override;
    void LetGo(const TGuardTarget& target, const TGuardServices& services) const override;
};

// The one the keyers name their targets by, and guards list.
extern const TSerialGuardKind kSerialGuardKind;

struct TSerialGuardLines {
    bool rts = false, rtsLow = false, dtr = false, dtrLow = false;
    bool operator==(const TSerialGuardLines&) const = default;
};

// The port `name`, open as `handle`, keyed by `lines`.
TGuardTarget SerialGuardTarget(const std::string& name, const TSerialGuardLines& lines,
                               intptr_t handle);

}  // namespace brelvia
