/*
 * Writes each guard report to stderr and to syslog.
 */
#include "keyline/guardlog_posix.h"

#include <syslog.h>

#include <cstdio>

namespace brelvia {

TGuardLogPosix::TGuardLogPosix() {
    openlog("brelvia-guard", LOG_PID, LOG_USER);
}

TGuardLogPosix::~TGuardLogPosix() {
    closelog();
}

void TGuardLogPosix::Say(TGuardSeverity severity, const std::string& text) {
    std::fprintf(stderr, "brelvia-guard: %s\n", text.c_str());
    std::fflush(stderr);
    // The text is passed through "%s", so a percent sign in it is not read as a format.
    syslog(severity == TGuardSeverity::Error ? LOG_ERR : LOG_NOTICE, "%s", text.c_str());
}

}  // namespace brelvia
