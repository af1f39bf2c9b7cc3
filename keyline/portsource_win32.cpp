// Our header comes first: the interface's constants share their names with windows.h macros.
#include "keyline/portsource_win32.h"

#include <windows.h>

#include <vector>

// windows.h maps these names to their ANSI/wide variants; here they are our method names.
#undef RegOpenKey
#undef RegEnumValue

namespace brelvia {

namespace {

constexpr const char* kSerialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

}  // namespace

TPortSourceWin32::~TPortSourceWin32() {
    RegCloseKey();
}

int32_t TPortSourceWin32::RegOpenKey() {
    HKEY key = nullptr;
    const LONG result = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSerialCommKey, 0, KEY_READ, &key);
    if (result == ERROR_SUCCESS) FKey = key;
    return result;
}

int32_t TPortSourceWin32::RegEnumValue(uint32_t index, uint32_t nameSize, uint32_t dataSize,
                                       std::string& name, std::string& data) {
    std::vector<char> nameBuf(nameSize);
    std::vector<BYTE> dataBuf(dataSize);
    DWORD nameLen = nameSize, dataLen = dataSize, type = 0;
    const LONG result = ::RegEnumValueA(static_cast<HKEY>(FKey), index, nameBuf.data(), &nameLen,
                                        nullptr, &type, dataBuf.data(), &dataLen);
    if (result != ERROR_SUCCESS) return result;
    name.assign(nameBuf.data(), nameLen);
    // The data exactly as long as reported: a text value keeps its terminating zero.
    data.assign(reinterpret_cast<const char*>(dataBuf.data()), dataLen);
    return result;
}

void TPortSourceWin32::RegCloseKey() {
    if (!FKey) return;
    ::RegCloseKey(static_cast<HKEY>(FKey));
    FKey = nullptr;
}

int TPortSourceWin32::CompareText(const std::string& a, const std::string& b) {
    return CompareTextIgnoreCase(a, b);
}

int CompareTextIgnoreCase(const std::string& a, const std::string& b) {
    // CompareStringA answers 1, 2 or 3 for less, equal and greater.
    return ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                            static_cast<int>(a.size()), b.data(), static_cast<int>(b.size())) -
           CSTR_EQUAL;
}

}  // namespace brelvia
