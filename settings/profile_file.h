// Our own private-profile (INI) file reader and writer.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "settings/ini_encoding.h"
#include "settings/profile.h"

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

// The name of the temporary file a replacement of `path` writes.
std::string TemporaryPath(const std::string& path);

// Only a regular file (or a link to one) is ever opened as settings: a device, FIFO or folder of
// that name reads as no file and cannot be written. Writes collect in memory; Flush replaces the
// file once with all of them, so a save is never half done.
class TProfileFile : public IProfile {
public:
    // Removes a temporary file that an interrupted save left beside the settings.
    explicit TProfileFile(std::string path);
    TProfileFile(std::string path, IFileReplacer& replacer);
    std::string Path() const override { return FPath; }
    bool Exists() const override;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def, size_t bufferSize) override;
    bool WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override;
    bool Flush() override;

private:
    // The file's text as the writes so far left it, with what it takes to put it back.
    struct TPending {
        std::string target;  // the file replaced: Path(), or what a link there points to
        ini::TEncoding encoding = ini::TEncoding::Bytes;
        std::optional<mode_t> mode;  // the old file's permissions; none for a new file
        bool create = false;         // no file yet: its folders may have to be made
        std::string text;
    };
    bool StartPending();
    void RemoveLeftover();

    std::string FPath;
    TAtomicReplacer FOwnReplacer;
    IFileReplacer& FReplacer;
    std::optional<TPending> FPending;
};

}  // namespace brelvia
