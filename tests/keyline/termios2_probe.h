// Reads a terminal's output speed in bits per second through termios2, which <termios.h> cannot
// show for speeds outside its table.
#pragma once

#include <cstdint>

namespace brelvia::test {

// The output speed of `fd`, or 0 when it cannot be read.
uint32_t OutputSpeed(int fd);

}  // namespace brelvia::test
