// The release guard's reports on POSIX: one line on stderr and one entry in the system log.
#pragma once

#include "keyline/guard.h"

namespace brelvia {

class TGuardLogPosix : public IGuardLog {
public:
    TGuardLogPosix();
    ~TGuardLogPosix() override;
    TGuardLogPosix(const TGuardLogPosix&) = delete;
    TGuardLogPosix& operator=(const TGuardLogPosix&) = delete;
    void Say(TGuardSeverity severity, const std::string& text) override;
};

}  // namespace brelvia
