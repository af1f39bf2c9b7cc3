/*
 * Asks the kernel for the termios2 settings and returns the output speed.
 */
#include "termios2_probe.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace brelvia::test {

uint32_t OutputSpeed(int fd) {
    struct termios2 tio {};
    return ioctl(fd, TCGETS2, &tio) == 0 ? tio.c_ospeed : 0;
}

}  // namespace brelvia::test
