#include "keyline/portsource_sysfs.h"

#include <filesystem>
#include <fstream>
#include <utility>

namespace brelvia {

namespace {

constexpr int32_t kErrorFileNotFound = 2;
constexpr int32_t kErrorInvalidHandle = 6;
constexpr int32_t kErrorMoreData = 234;

namespace fs = std::filesystem;

// The 8250 driver registers every legacy port whether a UART answers or not; those without one
// report type 0 (unknown).
bool IsPhantom(const fs::path& entry) {
    std::ifstream type(entry / "type");
    int value = -1;
    // A missing or unreadable type file makes the read fail, and the port then counts as real.
    return type >> value && value == 0;
}

bool IsSerialPort(const fs::path& entry) {
    std::error_code ec;
    // symlink_status looks at the link itself, so it counts even if its target cannot be reached.
    return fs::exists(fs::symlink_status(entry / "device", ec)) && !IsPhantom(entry);
}

// Whether `name` is one entry of a folder: nothing that climbs out of it.
bool IsEntryName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

TPortSourceSysfs::TPortSourceSysfs(std::string root, std::string byIdRoot)
    : FRoot(std::move(root)), FByIdRoot(std::move(byIdRoot)) {}

int32_t TPortSourceSysfs::RegOpenKey() {
    std::error_code ec;
    fs::directory_iterator it(FRoot, ec);
    if (ec) return ec.value() != 0 ? ec.value() : kErrorFileNotFound;
    FNames.clear();
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (IsSerialPort(it->path())) FNames.push_back(it->path().filename().string());
    }
    // A listing cut short by an error is reported as a failure, not offered as a complete one.
    if (ec) return ec.value();
    FOpen = true;
    return ERROR_SUCCESS;
}

int32_t TPortSourceSysfs::RegEnumValue(uint32_t index, uint32_t nameSize, uint32_t dataSize,
                                       std::string& name, std::string& data) {
    if (!FOpen) return kErrorInvalidHandle;
    if (index >= FNames.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& port = FNames[index];
    // The name needs room for its terminating zero; the data carries it, as a text value does.
    if (port.size() + 1 > nameSize || port.size() + 1 > dataSize) return kErrorMoreData;
    name = port;
    // "ttyUSB0" becomes 8 bytes here; EnumComPorts cuts the zero off again.
    data = port + '\0';
    return ERROR_SUCCESS;
}

void TPortSourceSysfs::RegCloseKey() {
    FOpen = false;
    FNames.clear();
}

std::string TPortSourceSysfs::StableName(const std::string& port) {
    std::error_code ec;
    std::string best;
    for (fs::directory_iterator it(FByIdRoot, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const fs::path target = fs::read_symlink(it->path(), ec);
        if (ec) {
            ec.clear();
            continue;
        }
        const std::string name = it->path().filename().string();
        // Only the last part of the link's target counts, so "../../ttyUSB0" matches "ttyUSB0".
        // Directory order is not fixed; taking the smallest name gives the same answer each time.
        if (target.filename() == port && (best.empty() || name < best)) best = name;
    }
    return best.empty() ? best : std::string(kSerialByIdFolder) + "/" + best;
}

std::string TPortSourceSysfs::PortNow(const std::string& name) {
    const std::string byId = std::string(kSerialByIdFolder) + "/";
    std::string port = name;
    if (name.rfind(byId, 0) == 0) {
        // Where the link leads at this moment: udev moves it with its adapter.
        const std::string link = name.substr(byId.size());
        std::error_code ec;
        port.clear();
        if (IsEntryName(link)) {
            const fs::path target = fs::read_symlink(fs::path(FByIdRoot) / link, ec);
            if (!ec) port = target.filename().string();
        }
    }
    return IsEntryName(port) && IsSerialPort(fs::path(FRoot) / port) ? port : std::string();
}

}  // namespace brelvia
