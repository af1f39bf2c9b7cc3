/*
 * Reads the descriptor's current termios2 settings, changes only the speed in both directions and
 * writes them back, so the other settings survive.
 */
#include "keyline/custombaud_linux.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace brelvia {

bool SetCustomBaud(int fd, uint32_t baud) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return false;
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

}  // namespace brelvia
