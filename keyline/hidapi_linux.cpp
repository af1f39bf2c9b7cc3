/*
 * Finds hidraw nodes by reading the uevent text of each one under the sysfs root, then opens,
 * queries, writes and closes the matching device node under the device root. Listing opens no
 * device node, so its ids may be stale by the time of Open; GetIds asks the kernel about the
 * descriptor that was really opened. A handle is that descriptor widened to THidHandle, and the
 * caller owns it until Close. Failures are errno values folded into THidError.
 */
#include "keyline/hidapi_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace brelvia {

namespace {

// Gone carries weight beyond its message: the GPIO keyer takes it to mean that the pin went with
// the interface and closes, where another error on a drop keeps the node open for the next
// Release.
THidError ErrorOf(int err) {
    switch (err) {
        case ENOENT:
        case ENXIO:
            return THidError::NotFound;
        case ENODEV:
        case EIO:
        case ESHUTDOWN:
            return THidError::Gone;
        case EACCES:
        case EPERM:
            return THidError::Denied;
        default:
            return THidError::Other;
    }
}

// A handle outside the range of int, kNoHid included, becomes -1, so the system call fails with
// EBADF instead of reaching a truncated descriptor number.
int ToFd(THidHandle h) {
    return (h >= 0 && h <= INT_MAX) ? static_cast<int>(h) : -1;
}

// A node name is one entry of the device folder: "hidraw" and its number, nothing else.
bool IsNodeName(const std::string& node) {
    // The size test demands a digit: for a bare "hidraw" the search from position 6 finds nothing
    // and would pass. Slashes and dots are refused, so a name cannot lead out of the folder it is
    // appended to.
    return node.size() > 6 && node.compare(0, 6, "hidraw") == 0 &&
           node.find_first_not_of("0123456789", 6) == std::string::npos;
}

bool ParseHex(const std::string& text, uint16_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    // Eight digits pass while the value fits 16 bits: "0000013C" gives 0x13C, "00010000" is
    // refused. An overflow comes back from strtoul as ULONG_MAX and is refused too.
    if (*end != '\0' || v > 0xFFFF) return false;
    out = static_cast<uint16_t>(v);
    return true;
}

}  // namespace

bool ParseHidUevent(const std::string& text, uint16_t& vendor, uint16_t& product) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 7, "HID_ID=") != 0) continue;
        // bus:vendor:product, each in hexadecimal.
        const size_t a = line.find(':', 7);
        // A missing first colon is passed on as npos, since a + 1 would wrap to 0 and search from
        // the start. In "HID_ID=0003:00000D8C:0000013C" a is 11 and b is 20, so the vendor is the
        // 8 characters from 12.
        const size_t b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) return false;
        // The vendor is already written when the product fails to parse, so the outputs count only
        // on true.
        return ParseHex(line.substr(a + 1, b - a - 1), vendor) &&
               ParseHex(line.substr(b + 1), product);
    }
    return false;
}

THidApiLinux::THidApiLinux(std::string sysRoot, std::string devDir)
    : FSysRoot(std::move(sysRoot)), FDevDir(std::move(devDir)) {}

std::vector<THidNode> THidApiLinux::List() {
    std::vector<THidNode> nodes;
    DIR* dir = opendir(FSysRoot.c_str());
    if (dir == nullptr) return nodes;  // no hidraw at all: nothing to list
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsNodeName(name)) continue;
        // A uevent that cannot be read gives empty text, which ParseHidUevent refuses: a node
        // removed during the scan just drops out.
        std::ifstream uevent(FSysRoot + "/" + name + "/device/uevent");
        std::stringstream text;
        text << uevent.rdbuf();
        THidNode node{name, 0, 0};
        if (ParseHidUevent(text.str(), node.vendor, node.product)) nodes.push_back(node);
    }
    closedir(dir);
    return nodes;
}

THidHandle THidApiLinux::Open(const std::string& node, THidError& error) {
    if (!IsNodeName(node)) {
        error = THidError::NotFound;
        return kNoHid;
    }
    const std::string path = FDevDir + "/" + node;
    // Only a character device is opened: opening anything else may have side effects.
    struct stat st {};
    // Every stat failure is told as NotFound, a folder that may not be searched included; only the
    // open below can answer Denied.
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        error = THidError::NotFound;
        return kNoHid;
    }
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = ErrorOf(errno);
        return kNoHid;
    }
    error = THidError::None;
    return fd;
}

bool THidApiLinux::GetIds(THidHandle h, uint16_t& vendor, uint16_t& product, THidError& error) {
    hidraw_devinfo info{};
    // Also the cheap request that tells an unplugged device: it fails with ENODEV then.
    if (ioctl(ToFd(h), HIDIOCGRAWINFO, &info) != 0) {
        error = ErrorOf(errno);
        return false;
    }
    // The kernel structure holds the ids as signed 16-bit numbers; the cast restores those above
    // 0x7FFF, so -32768 becomes 0x8000.
    vendor = static_cast<uint16_t>(info.vendor);
    product = static_cast<uint16_t>(info.product);
    return true;
}

bool THidApiLinux::Write(THidHandle h, const uint8_t* data, size_t size, THidError& error) {
    const ssize_t n = write(ToFd(h), data, size);
    if (n == static_cast<ssize_t>(size)) return true;
    // A short write sets no errno, so reading it then would give the reason of some earlier call.
    error = n < 0 ? ErrorOf(errno) : THidError::Other;
    return false;
}

void THidApiLinux::Close(THidHandle h) {
    if (ToFd(h) >= 0) close(ToFd(h));
}

}  // namespace brelvia
