#include "keyline/hidapi_win32.h"

#include "keyline/hidpath.h"

// windows.h before the SetupAPI and HID headers, which need its types; the HID header declares
// C functions without saying so.
#include <windows.h>
#include <setupapi.h>
extern "C" {
#include <hidsdi.h>
}

#include <vector>

namespace brelvia {

namespace {

// A sharing violation counts as Denied: the interface is there, but another program holds it in a
// way that excludes this open.
THidError ErrorOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return THidError::NotFound;
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_GEN_FAILURE:
        case ERROR_BAD_COMMAND:
        case ERROR_OPERATION_ABORTED:
            return THidError::Gone;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return THidError::Denied;
        default:
            return THidError::Other;
    }
}

HANDLE ToHandle(THidHandle h) {
    return reinterpret_cast<HANDLE>(h);
}

// The device paths of the HID interfaces present, in the system's order.
std::vector<std::wstring> InterfacePaths() {
    std::vector<std::wstring> paths;
    GUID hid{};
    ::HidD_GetHidGuid(&hid);
    HDEVINFO set =
        ::SetupDiGetClassDevsW(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return paths;
    SP_DEVICE_INTERFACE_DATA data{};
    // SetupAPI checks cbSize before it fills the structure, so it is set ahead of the first
    // enumeration.
    data.cbSize = sizeof data;
    for (DWORD i = 0; ::SetupDiEnumDeviceInterfaces(set, nullptr, &hid, i, &data); ++i) {
        // The first detail call has no buffer and only reports the bytes needed. If it reports
        // nothing, size stays 0 and the buffer falls back to the fixed structure, so that cbSize
        // can still be written into it.
        DWORD size = 0;
        ::SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
        std::vector<unsigned char> buf(size > sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)
                                           ? size
                                           : sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W));
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buf.data());
        // This is the size of the fixed structure, not of the buffer with the path behind it; the
        // call fails with any other value.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        const bool ok = ::SetupDiGetDeviceInterfaceDetailW(
            set, &data, detail, static_cast<DWORD>(buf.size()), nullptr, nullptr);
        // A failed detail keeps its place as an empty path. Skipping it would shift the rest: with
        // the second of three missing, the third would be named hid1 instead of hid2.
        paths.push_back(ok ? std::wstring(detail->DevicePath) : std::wstring());
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return paths;
}

// Opened without asking to read or write, which every HID interface allows (keyboards and mice
// too): enough for its ids.
bool IdsOf(const std::wstring& path, uint16_t& vendor, uint16_t& product) {
    HANDLE h = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    HIDD_ATTRIBUTES attr{};
    attr.Size = sizeof attr;
    const bool ok = ::HidD_GetAttributes(h, &attr);
    ::CloseHandle(h);
    // The outputs are written even when the call failed; List keeps the node only on true.
    vendor = attr.VendorID;
    product = attr.ProductID;
    return ok;
}

}  // namespace

bool HidNodeIndex(const std::string& node, size_t& index) {
    // At most nine digits follow "hid", so the number stays below 1000000000: stoull cannot
    // overflow, and the result fits a 32-bit size_t. "hid0" passes, while "hid" is too short.
    if (node.size() < 4 || node.size() > 12 || node.compare(0, 3, "hid") != 0) return false;
    if (node.find_first_not_of("0123456789", 3) != std::string::npos) return false;
    // Refusing "hid01" leaves each place in the list exactly one name.
    if (node[3] == '0' && node.size() > 4) return false;
    index = static_cast<size_t>(std::stoull(node.substr(3)));
    return true;
}

std::vector<THidNode> THidApiWin32::List() {
    std::vector<THidNode> nodes;
    const std::vector<std::wstring> paths = InterfacePaths();
    for (size_t i = 0; i < paths.size(); ++i) {
        // The number is the place in paths, not in nodes: if the first interface does not give its
        // ids, the first node returned is still hid1, which is the index Open looks up.
        THidNode node{"hid" + std::to_string(i), 0, 0};
        if (!paths[i].empty() && IdsOf(paths[i], node.vendor, node.product)) nodes.push_back(node);
    }
    return nodes;
}

THidHandle THidApiWin32::Open(const std::string& node, THidError& error) {
    std::wstring path;
    size_t index = 0;
    if (IsHidInterfacePath(node)) {
        // Nothing but a HID interface's path gets here: no other file opens through it.
        path.assign(node.begin(), node.end());
    } else if (HidNodeIndex(node, index)) {
        const std::vector<std::wstring> paths = InterfacePaths();
        if (index < paths.size()) path = paths[index];
    }
    if (path.empty()) {
        error = THidError::NotFound;
        return kNoHid;
    }
    HANDLE h =
        ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = ErrorOf(::GetLastError());
        return kNoHid;
    }
    error = THidError::None;
    const THidHandle opened = reinterpret_cast<THidHandle>(h);
    std::string ascii;
    for (wchar_t c : path) ascii += c > 0 && c < 0x7f ? static_cast<char>(c) : '\0';
    // A path no line could carry is not kept: the guard refuses the node's own name.
    std::lock_guard<std::mutex> lock(FMutex);
    if (IsHidInterfacePath(ascii)) FPaths[opened] = ascii;
    return opened;
}

bool THidApiWin32::GetIds(THidHandle h, uint16_t& vendor, uint16_t& product, THidError& error) {
    HIDD_ATTRIBUTES attr{};
    attr.Size = sizeof attr;
    // Also the cheap request that tells an unplugged device: it fails then.
    if (!::HidD_GetAttributes(ToHandle(h), &attr)) {
        // Any failure is told as Gone, whatever GetLastError would say; Write is the one that
        // sorts its reasons through ErrorOf.
        error = THidError::Gone;
        return false;
    }
    vendor = attr.VendorID;
    product = attr.ProductID;
    return true;
}

bool THidApiWin32::Write(THidHandle h, const uint8_t* data, size_t size, THidError& error) {
    DWORD written = 0;
    // HidD_SetOutputReport takes a buffer that is not const, so the report is copied, and both
    // attempts send the same bytes.
    std::vector<uint8_t> report(data, data + size);
    if (::WriteFile(ToHandle(h), report.data(), static_cast<DWORD>(size), &written, nullptr) &&
        written == size)
        return true;
    // An interface without an interrupt OUT endpoint takes the report on the control pipe.
    if (::HidD_SetOutputReport(ToHandle(h), report.data(), static_cast<ULONG>(size))) return true;
    // When both ways fail, the reason told is that of the control pipe attempt, the last call
    // made.
    error = ErrorOf(::GetLastError());
    return false;
}

void THidApiWin32::Close(THidHandle h) {
    if (h == kNoHid) return;
    ::CloseHandle(ToHandle(h));
    std::lock_guard<std::mutex> lock(FMutex);
    FPaths.erase(h);
}

std::string THidApiWin32::StableName(THidHandle h, const std::string& node) {
    std::lock_guard<std::mutex> lock(FMutex);
    const auto it = FPaths.find(h);
    return it == FPaths.end() ? node : it->second;
}

}  // namespace brelvia
