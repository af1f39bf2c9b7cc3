// The single-instance guard: a named lock that lives as long as the process.
#pragma once

#include <string>

namespace brelvia {

inline constexpr const char* kInstanceName = "ZORBUNE Soft BRELVIA for PowerSDR";

enum class TInstanceLock {
    Taken,        // this is the first copy
    Held,         // another copy of this user runs
    NoSafePlace,  // no place another user can neither take nor spoof: the caller must not run
};

// Takes the per-user lock of this name, for the life of the process.
TInstanceLock TakeInstanceLock(const std::string& name);

}  // namespace brelvia
