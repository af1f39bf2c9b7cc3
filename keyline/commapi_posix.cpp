#include "keyline/commapi_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <set>
#include <string_view>
#include <utility>

namespace brelvia {

namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";

// Open failures told apart the way the port component expects them.
uint32_t OpenError(int err) {
    switch (err) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return ERROR_FILE_NOT_FOUND;
        case EBUSY:
        case EWOULDBLOCK:
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// A port name is a single entry of the device directory: nothing that climbs out of it.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

int ToFd(TCommHandle h) {
    return (h >= 0 && h <= INT_MAX) ? static_cast<int>(h) : -1;
}

bool IsTty(TCommHandle h) {
    const int fd = ToFd(h);
    return fd >= 0 && isatty(fd) == 1;
}

void SetCharacterFormat(termios& tio, const TDCB& dcb, bool keepLines) {
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
    // HUPCL drops the lines when the last descriptor closes, even if the process dies: that
    // releases an active-high line, and keys an active-low one.
    tio.c_cflag |= CLOCAL | CREAD | (keepLines ? 0 : HUPCL);
    tio.c_cflag |= (dcb.ByteSize >= 5 && dcb.ByteSize <= 8) ? kSizes[dcb.ByteSize - 5] : CS8;
    switch (dcb.Parity) {
        case 1:
            tio.c_cflag |= PARENB | PARODD;
            break;
        case 2:
            tio.c_cflag |= PARENB;
            break;
        case 3:
            tio.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case 4:
            tio.c_cflag |= PARENB | CMSPAR;
            break;
        default:
            break;
    }
    if (dcb.StopBits != 0) tio.c_cflag |= CSTOPB;  // one and a half is two on a UART
}

// The line settings, at line speed 0 whatever speed the block names. No data is ever sent, and
// the speed decides what the kernel's serial drivers do to DTR and RTS by themselves: they raise
// both at every open of a port whose speed is not 0, raise both again when the speed changes
// from 0 to another, and drop both when it changes to 0. The speed outlives the close (a USB
// adapter keeps it until it is unplugged), so a port left at 0 opens with both lines down the
// next time, and only the lines the operator ticked ever rise.
// A port with a line that keys by going low (`keepLines`) keeps the speed it has instead: a
// change to 0 would drop that line, and a change from 0 would raise the others. At 0 its lines
// stay where the last close left them (HUPCL is clear); at another speed every open raises both,
// which releases the active-low line.
bool ApplyTermios(int fd, const TDCB& dcb, bool keepLines) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    const speed_t speed = cfgetospeed(&tio);
    cfmakeraw(&tio);
    tio.c_iflag &= ~(IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;  // a read returns at once with whatever is buffered
    tio.c_cc[VTIME] = 0;
    SetCharacterFormat(tio, dcb, keepLines);
    if (cfsetspeed(&tio, keepLines ? speed : B0) != 0) return false;
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Clears HUPCL and nothing else, so that the kernel's last close (the program's own, or the
// one that follows its death) leaves the lines where they are.
bool KeepLinesAtClose(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    if ((tio.c_cflag & HUPCL) == 0) return true;
    tio.c_cflag &= ~HUPCL;
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

bool ModemLines(int fd, unsigned long request, int bits) {
    return ioctl(fd, request, &bits) == 0;
}

}  // namespace

TCommApiPosix::TCommApiPosix(std::string devDir) : FDevDir(std::move(devDir)) {}

TCommHandle TCommApiPosix::CreateFile(const std::string& path, bool keepLines) {
    std::string name = path;
    if (name.starts_with(kDevicePrefix)) name.erase(0, kDevicePrefix.size());
    if (!IsPlainName(name)) {
        FLastError = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    const std::string device = FDevDir + "/" + name;
    // Only character devices are opened: opening anything else may have side effects.
    struct stat st {};
    if (stat(device.c_str(), &st) != 0) {
        FLastError = OpenError(errno);
        return INVALID_HANDLE_VALUE;
    }
    if (!S_ISCHR(st.st_mode)) {
        FLastError = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FLastError = OpenError(errno);
        return INVALID_HANDLE_VALUE;
    }
    // Before anything else can fail or the program can die: with HUPCL left set, the close that
    // follows would bring an active-low line low, keying the transmitter.
    FLastError = (keepLines && !KeepLinesAtClose(fd)) ? ERROR_GEN_FAILURE : TakeDevice(fd);
    if (FLastError != 0) {
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    if (keepLines) FKeepLines.insert(fd);
    return fd;
}

// Checks that `fd` is a terminal and holds it against every other opener; 0 or an error code.
uint32_t TCommApiPosix::TakeDevice(int fd) {
    if (isatty(fd) != 1) return ERROR_FILE_NOT_FOUND;
    // The lock first: a port someone else holds must not have its exclusive mode changed.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return OpenError(errno);
    if (ioctl(fd, TIOCEXCL) != 0) return OpenError(errno);
    return 0;
}

bool TCommApiPosix::SetupComm(TCommHandle h, int32_t, int32_t) {
    // The kernel sizes its own tty buffers: only the handle is checked.
    return IsTty(h);
}

bool TCommApiPosix::SetCommState(TCommHandle h, const TDCB& dcb) {
    const int fd = ToFd(h);
    if (fd < 0 || !ApplyTermios(fd, dcb, FKeepLines.contains(fd))) return false;
    // An enabled DTR or RTS control raises its line, any other drops it. The drop comes first
    // and a line is never raised only to be dropped: an interface that keys on the other line
    // would see a pulse. A device without modem lines still takes the line settings; SetRTS and
    // SetDTR report that it cannot change them.
    int raise = 0, drop = 0;
    const uint32_t dtr = (dcb.Flags >> dcb::kDtrControlShift) & dcb::kLineControlMask;
    const uint32_t rts = (dcb.Flags >> dcb::kRtsControlShift) & dcb::kLineControlMask;
    (dtr == dcb::DTR_CONTROL_ENABLE ? raise : drop) |= TIOCM_DTR;
    (rts == dcb::RTS_CONTROL_ENABLE ? raise : drop) |= TIOCM_RTS;
    for (const auto& [request, lines] : {std::pair{TIOCMBIC, drop}, std::pair{TIOCMBIS, raise}}) {
        if (lines != 0 && !ModemLines(fd, request, lines))
            return errno == ENOTTY || errno == EINVAL;
    }
    return true;
}

bool TCommApiPosix::SetCommTimeouts(TCommHandle h, const TCOMMTIMEOUTS&) {
    // Nothing is ever read or written; VMIN and VTIME were set with the line settings.
    return IsTty(h);
}

bool TCommApiPosix::EscapeCommFunction(TCommHandle h, uint32_t func) {
    const int fd = ToFd(h);
    if (fd < 0) return false;
    switch (func) {
        case SETRTS:
            return ModemLines(fd, TIOCMBIS, TIOCM_RTS);
        case CLRRTS:
            return ModemLines(fd, TIOCMBIC, TIOCM_RTS);
        case SETDTR:
            return ModemLines(fd, TIOCMBIS, TIOCM_DTR);
        case CLRDTR:
            return ModemLines(fd, TIOCMBIC, TIOCM_DTR);
        default:
            return false;
    }
}

bool TCommApiPosix::PurgeComm(TCommHandle h, uint32_t flags) {
    if (!IsTty(h)) return false;
    // No transfer is ever pending, so aborting one and discarding the queues is the same flush.
    const bool tx = (flags & (PURGE_TXABORT | PURGE_TXCLEAR)) != 0;
    const bool rx = (flags & (PURGE_RXABORT | PURGE_RXCLEAR)) != 0;
    if (!tx && !rx) return true;
    const int queue = (tx && rx) ? TCIOFLUSH : (tx ? TCOFLUSH : TCIFLUSH);
    return tcflush(ToFd(h), queue) == 0;
}

bool TCommApiPosix::GetCommModemStatus(TCommHandle h, uint32_t& status) {
    status = 0;
    const int fd = ToFd(h);
    if (fd < 0) return false;
    // A terminal whose device has gone is hung up: a poll says so at once. CLOCAL is set, so a
    // dropped carrier alone never hangs it up.
    pollfd p{fd, 0, 0};
    if (poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
    int bits = 0;
    // A hung-up terminal answers EIO; a device without modem lines has no status to give and
    // has not gone for that.
    if (ioctl(fd, TIOCMGET, &bits) != 0) return errno == ENOTTY || errno == EINVAL;
    static constexpr std::pair<int, uint32_t> kLines[] = {{TIOCM_CTS, MS_CTS_ON},
                                                          {TIOCM_DSR, MS_DSR_ON},
                                                          {TIOCM_RNG, MS_RING_ON},
                                                          {TIOCM_CAR, MS_RLSD_ON}};
    for (const auto& [line, bit] : kLines)
        if ((bits & line) != 0) status |= bit;
    return true;
}

bool TCommApiPosix::CloseHandle(TCommHandle h) {
    const int fd = ToFd(h);
    if (fd < 0) return false;
    // Give up exclusive mode so the next opener is not refused by a stale flag.
    ioctl(fd, TIOCNXCL);
    FKeepLines.erase(fd);
    return close(fd) == 0;
}

}  // namespace brelvia
