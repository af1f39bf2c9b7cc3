#include "settings/profile_win32.h"

#include <windows.h>

#include <vector>

namespace brelvia {

std::string ExeFolder() {
    std::vector<char> buf(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) {
            std::string path(buf.data(), n);
            return path.substr(0, path.find_last_of("\\/") + 1);
        }
        buf.resize(buf.size() * 2);  // cut short: try a larger buffer
    }
}

bool TProfileWin32::Exists() const {
    const DWORD attr = ::GetFileAttributesA(FPath.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

std::string TProfileWin32::GetString(const std::string& section, const std::string& key,
                                     const std::string& def, size_t bufferSize) {
    std::vector<char> buf(bufferSize > 0 ? bufferSize : 1);
    const DWORD n =
        ::GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buf.data(),
                                   static_cast<DWORD>(buf.size()), FPath.c_str());
    return std::string(buf.data(), n);
}

bool TProfileWin32::WriteString(const std::string& section, const std::string& key,
                                const std::string& value) {
    return ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                        FPath.c_str()) != 0;
}

bool TProfileWin32::Flush() {
    // All three null: the system writes its cached copy of the file out. Each write has already
    // reported its own failure, so the answer of this one is not looked at.
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, FPath.c_str());
    return true;
}

}  // namespace brelvia
