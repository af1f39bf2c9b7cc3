// The save of a private-profile (INI) file, shared by every platform: the writes collect over the
// file's text in memory, and one flush puts the whole new file in place of the old one in one
// step. Lines the program does not own, the order of the keys and the file's encoding are kept.
#pragma once

#include <optional>
#include <string>

#include "settings/ini_encoding.h"

namespace brelvia {

// The name of the temporary file a replacement of `path` writes beside it.
std::string TemporaryPath(const std::string& path);

// The settings file as a whole, as the platform reads it and puts it back.
class IProfileStore {
public:
    enum class TRead { Ok, Missing, Failed };
    virtual ~IProfileStore() = default;
    // The whole file, read before the first write of a save. The store keeps what the
    // replacement carries over (the file a link leads to, permissions, attributes).
    virtual TRead ReadForSave(std::string& bytes) = 0;
    // Puts a file holding `bytes` in place of the one ReadForSave read, or creates it where
    // ReadForSave found none; a crash at any moment leaves the old file or the new one.
    virtual bool Replace(const std::string& bytes) = 0;
    // `value`, as written by the program, in UTF-8: the text of a UTF-16 file is UTF-8. Nothing
    // when it does not convert.
    virtual std::optional<std::string> ToUtf8(const std::string& value) { return value; }
};

class TProfileEdits {
public:
    explicit TProfileEdits(IProfileStore& store) : FStore(store) {}
    // Sets `key` in `section`; the first write of a save reads the file. False when the value
    // cannot be stored or the file cannot be read or decoded: every write since the last flush
    // is dropped then.
    bool Write(const std::string& section, const std::string& key, const std::string& value);
    // One replacement of the file with every write since the last flush; true when there were
    // none.
    bool Flush();
    // False when the file is there and a save could not read or decode it.
    bool Readable();
    // The file's text where not every system's profile functions read it as the save does
    // (wine's read UTF-16 only after a mark, and lines only at LF): UTF-16 without a mark, line
    // ends of CR alone. Nothing for any other file.
    std::optional<std::string> UnusualText();
    // The text as the writes so far left it; nothing when no write waits for a flush.
    const std::string* Pending() const { return FPending ? &FPending->text : nullptr; }

private:
    struct TPending {
        ini::TEncoding encoding = ini::TEncoding::Bytes;
        std::string text;
    };
    bool Start();

    IProfileStore& FStore;
    std::optional<TPending> FPending;
};

// A value of `text` as the profile functions return it: `def` when the section or key is missing,
// cut at a NUL and to bufferSize - 1 characters.
std::string ProfileValue(const std::optional<std::string>& text, const std::string& section,
                         const std::string& key, const std::string& def, size_t bufferSize);

}  // namespace brelvia
