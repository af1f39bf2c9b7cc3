// "ptt.ini" on Windows: read through the system's private-profile functions (ANSI code page),
// saved whole by the shared save (profile_text.h): a new file beside it, flushed, then moved over
// the old one in one step.
#pragma once

#include <optional>
#include <string>

#include "settings/profile.h"
#include "settings/profile_text.h"

namespace brelvia {

// The folder of the running executable, with its trailing backslash.
std::string ExeFolder();

class TProfileWin32 : public IProfile, private IProfileStore {
public:
    // Removes a temporary file that an interrupted save left beside the settings.
    explicit TProfileWin32(std::string path);
    std::string Path() const override { return FPath; }
    bool Exists() const override;
    bool Readable() override { return FEdits.Readable(); }
    // From the file through the system; while writes wait for a flush, from their text; a file
    // the system may read otherwise than the save (TProfileEdits::UnusualText) as the save does,
    // so that a save never writes back defaults in place of values it could not see.
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def, size_t bufferSize) override;
    bool WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override;
    bool Flush() override;

private:
    TRead ReadForSave(std::string& bytes) override;
    bool Replace(const std::string& bytes) override;
    std::optional<std::string> ToUtf8(const std::string& value) override;

    std::string FPath;
    TProfileEdits FEdits{*this};
    unsigned long FAttributes = 0;  // the old file's, carried over to the new one
};

}  // namespace brelvia
