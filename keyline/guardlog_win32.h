// The release guard's reports on Windows: one line on stderr (where the program had one) and
// one entry in the Application event log.
#pragma once

#include "keyline/guard.h"

namespace brelvia {

class TGuardLogWin32 : public IGuardLog {
public:
    void Say(TGuardSeverity severity, const std::string& text) override;
};

}  // namespace brelvia
