// The private-profile (INI) file operations the settings steps use, shaped like the Windows ones.
#pragma once

#include <string>

namespace brelvia {

class IProfile {
public:
    virtual ~IProfile() = default;
    // Full path of the settings file.
    virtual std::string Path() const = 0;
    // True when a regular file exists at Path() (a folder of that name does not count).
    virtual bool Exists() const = 0;
    // False when the file exists but cannot be read or understood (no permission, UTF-16 that
    // does not decode): every key reads as missing then, and a save would not know what to keep.
    virtual bool Readable() = 0;
    // The value of `key` in `section`, or `def` when the file, section or key is missing; at most
    // bufferSize - 1 characters are returned.
    virtual std::string GetString(const std::string& section, const std::string& key,
                                  const std::string& def, size_t bufferSize) = 0;
    // Replaces or adds the key, creating the file and section when missing. False on failure.
    // What is written may wait for Flush to reach the file.
    virtual bool WriteString(const std::string& section, const std::string& key,
                             const std::string& value) = 0;
    // Writes out what was written so far. False when that failed.
    virtual bool Flush() = 0;
};

}  // namespace brelvia
