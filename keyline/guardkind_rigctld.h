// The release guard's side of a radio behind rigctld: "rigctld <host> <port>" in its lines,
// released as the program's own keyer releases it, by "T 0" over a connection of its own.
#pragma once

#include <string>

#include "keyline/guardkind.h"

namespace brelvia {

class TRigctldGuardKind final : public IGuardKind {
public:
    std::string_view Word() const override { return "rigctld"; }
    bool Parse(const std::vector<std::string_view>& words, TGuardTarget& target) const override;
    bool Valid(const TGuardTarget& target) const override;
    std::string Write(const TGuardTarget& target) const override;
    std::string Label(const TGuardTarget& target) const override;
    TGuardOutcome Release(const TGuardTarget& target, const TGuardServices& services,
                          std::string& why) const override;
};

// The one the keyers name their targets by, and guards list.
extern const TRigctldGuardKind kRigctldGuardKind;

TGuardTarget RigctldGuardTarget(const std::string& host, int port);

}  // namespace brelvia
