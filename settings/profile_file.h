// Our own private-profile (INI) file reader and writer.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "settings/profile.h"
#include "settings/profile_text.h"

namespace brelvia {

// Where "ptt.ini" lives: beside the executable when that file exists there (portable use),
// otherwise $XDG_CONFIG_HOME/brelvia/ptt.ini (default ~/.config/brelvia/ptt.ini).
std::string SettingsPath(const std::string& exeDir);

// One value of the file at `path`, read without any other effect (a running copy may be saving
// it); empty when the file, the section or the key is missing.
std::string ReadSettingsValue(const std::string& path, const std::string& section,
                              const std::string& key);

// Puts a whole new file in place of another in one step.
class IFileReplacer {
public:
    virtual ~IFileReplacer() = default;
    // Replaces (or creates) the regular file `path` by one holding `bytes`, with the permission
    // bits `mode` when given. A crash at any moment leaves the old file or the new one.
    virtual bool Replace(const std::string& path, const std::string& bytes,
                         std::optional<mode_t> mode) = 0;
};

// The replacement on a POSIX file system: "<path>.tmp" in the same folder is created afresh,
// written, synced and renamed over `path`, then the folder is synced.
class TAtomicReplacer : public IFileReplacer {
public:
    bool Replace(const std::string& path, const std::string& bytes,
                 std::optional<mode_t> mode) override;
};

// Only a regular file (or a link to one) is ever opened as settings: a device, FIFO or folder of
// that name reads as no file and cannot be written. Writes collect in memory; Flush replaces the
// file once with all of them, so a save is never half done.
class TProfileFile : public IProfile, private IProfileStore {
public:
    // Removes a temporary file that an interrupted save left beside the settings.
    explicit TProfileFile(std::string path);
    TProfileFile(std::string path, IFileReplacer& replacer);
    std::string Path() const override { return FPath; }
    bool Exists() const override;
    bool Readable() override { return FEdits.Readable(); }
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def, size_t bufferSize) override;
    bool WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override;
    bool Flush() override;

private:
    TRead ReadForSave(std::string& bytes) override;
    bool Replace(const std::string& bytes) override;
    void RemoveLeftover();

    std::string FPath;
    TAtomicReplacer FOwnReplacer;
    IFileReplacer& FReplacer;
    TProfileEdits FEdits{*this};
    // What the save under way replaces: Path(), or what a link there points to; the old
    // file's permissions (none for a new file); whether its folders may have to be made.
    std::string FTarget;
    std::optional<mode_t> FMode;
    bool FCreate = false;
};

}  // namespace brelvia
