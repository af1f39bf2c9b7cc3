// Our own private-profile (INI) file reader and writer.
#pragma once

#include <string>

#include "settings/profile.h"

namespace brelvia {

// Where "ptt.ini" lives: beside the executable when that file exists there (portable use),
// otherwise $XDG_CONFIG_HOME/brelvia/ptt.ini (default ~/.config/brelvia/ptt.ini).
std::string SettingsPath(const std::string& exeDir);

class TProfileFile : public IProfile {
public:
    explicit TProfileFile(std::string path);
    std::string Path() const override { return FPath; }
    bool Exists() const override;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def, size_t bufferSize) override;
    bool WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override;
    void Flush() override;

private:
    std::string FPath;
};

}  // namespace brelvia
