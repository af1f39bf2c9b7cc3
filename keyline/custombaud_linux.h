// Arbitrary line speeds through the kernel's termios2 interface. Kept in its own translation unit
// because the kernel's termios definitions clash with <termios.h>.
#pragma once

#include <cstdint>

namespace brelvia {

// Sets both directions of `fd` to `baud` bits per second (BOTHER). False with errno set on failure.
bool SetCustomBaud(int fd, uint32_t baud);

}  // namespace brelvia
