// The single-instance guard: a named lock that lives as long as the process.
#pragma once

#include <string>

namespace brelvia {

inline constexpr const char* kInstanceName = "ZORBUNE Soft BRELVIA for PowerSDR";

// Takes the per-user lock of this name. False when another copy already holds it; any other
// failure lets the caller start as the first copy.
bool TakeInstanceLock(const std::string& name);

}  // namespace brelvia
