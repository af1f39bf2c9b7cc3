/*
 * Gathers key writes over a decoded copy of the settings file and hands the store one re-encoded
 * file per flush. The first Write of a save goes through Start, which reads the file; later ones
 * edit the same text in FPending until Flush encodes it and calls Replace. An empty FPending means
 * no save is under way, and a failed Write empties it.
 */
#include "settings/profile_text.h"

#include <utility>

#include "settings/ini_text.h"

namespace brelvia {

std::string TemporaryPath(const std::string& path) {
    return path + ".tmp";
}

// FPending is set only on success. A missing file gives empty text in the Bytes encoding, the
// defaults of TPending.
bool TProfileEdits::Start() {
    std::string bytes;
    TPending pending;
    switch (FStore.ReadForSave(bytes)) {
        case IProfileStore::TRead::Failed:
            return false;
        case IProfileStore::TRead::Missing:
            break;
        case IProfileStore::TRead::Ok: {
            std::optional<ini::TDecoded> decoded = ini::Decode(bytes);
            if (!decoded) return false;  // left as it is, never rewritten half understood
            pending.encoding = decoded->encoding;
            pending.text = std::move(decoded->text);
            break;
        }
    }
    FPending = std::move(pending);
    return true;
}

bool TProfileEdits::Write(const std::string& section, const std::string& key,
                          const std::string& value) {
    // Storable comes first, so a refused value costs no file read. After the reset a Flush finds
    // nothing and returns true, so callers must heed this false.
    if (!ini::Storable(section, key, value) || (!FPending && !Start())) {
        FPending.reset();
        return false;
    }
    const std::optional<std::string> stored =
        ini::IsUtf16(FPending->encoding) ? FStore.ToUtf8(value) : value;
    if (!stored) {
        FPending.reset();
        return false;
    }
    FPending->text = ini::Assign(FPending->text, section, key, *stored);
    return true;
}

bool TProfileEdits::Readable() {
    std::string bytes;
    switch (FStore.ReadForSave(bytes)) {
        case IProfileStore::TRead::Failed:
            return false;
        case IProfileStore::TRead::Missing:
            return true;
        case IProfileStore::TRead::Ok:
            break;
    }
    return ini::Decode(bytes).has_value();
}

std::optional<std::string> TProfileEdits::UnusualText() {
    std::string bytes;
    if (FStore.ReadForSave(bytes) != IProfileStore::TRead::Ok) return std::nullopt;
    std::optional<ini::TDecoded> decoded = ini::Decode(bytes);
    if (!decoded) return std::nullopt;
    const bool bare = decoded->encoding == ini::TEncoding::Utf16LeBare ||
                      decoded->encoding == ini::TEncoding::Utf16BeBare;
    if (!bare && !ini::EndsLinesWithCr(decoded->text)) return std::nullopt;
    return std::move(decoded->text);
}

bool TProfileEdits::Flush() {
    if (!FPending) return true;
    // FPending is emptied before encoding and replacing, so a failed flush drops its writes too
    // and the next Write reads the file afresh.
    const TPending pending = std::move(*FPending);
    FPending.reset();
    const std::optional<std::string> bytes = ini::Encode(pending.text, pending.encoding);
    return bytes && FStore.Replace(*bytes);
}

std::string ProfileValue(const std::optional<std::string>& text, const std::string& section,
                         const std::string& key, const std::string& def, size_t bufferSize) {
    std::string value = def;
    if (text) {
        if (auto found = ini::Lookup(*text, section, key)) value = std::move(*found);
    }
    // The caller gets a C string in a buffer of bufferSize characters, as on Windows.
    value = value.substr(0, value.find('\0'));
    // With bufferSize 4, "abcdef" comes back as "abc"; sizes 0 and 1 both give an empty string.
    // The default is cut the same way.
    return value.substr(0, bufferSize == 0 ? 0 : bufferSize - 1);
}

}  // namespace brelvia
