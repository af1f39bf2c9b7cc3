// "ptt.ini" through the system's private-profile functions (ANSI code page).
#pragma once

#include <string>

#include "settings/profile.h"

namespace brelvia {

// The folder of the running executable, with its trailing backslash.
std::string ExeFolder();

class TProfileWin32 : public IProfile {
public:
    explicit TProfileWin32(std::string path) : FPath(std::move(path)) {}
    std::string Path() const override { return FPath; }
    bool Exists() const override;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def, size_t bufferSize) override;
    bool WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override;
    bool Flush() override;

private:
    std::string FPath;
};

}  // namespace brelvia
