/*
 * Writes each report to stderr, then as an event whose source is registered and released within
 * the call.
 */
#include "keyline/guardlog_win32.h"

#include <cstdio>

#include <windows.h>  // after the project's headers

namespace brelvia {

void TGuardLogWin32::Say(TGuardSeverity severity, const std::string& text) {
    std::fprintf(stderr, "brelvia-guard: %s\n", text.c_str());
    std::fflush(stderr);
    HANDLE source = ::RegisterEventSourceA(nullptr, "brelvia-guard");
    // Without an event source, the stderr line above is the only report.
    if (!source) return;
    const char* strings[] = {text.c_str()};
    ::ReportEventA(
        source, severity == TGuardSeverity::Error ? EVENTLOG_ERROR_TYPE : EVENTLOG_INFORMATION_TYPE,
        0, 0, nullptr, 1, 0, strings, nullptr);
    ::DeregisterEventSource(source);
}

}  // namespace brelvia
