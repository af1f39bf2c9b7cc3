// How the bytes of "ptt.ini" are turned into the text the INI reader works on, and back: plain
// bytes (UTF-8 or an ANSI code page, taken as they are), the same after a UTF-8 byte-order mark,
// or UTF-16 with its byte-order mark, which the Windows profile functions read and write.
// Private to the settings folder.
#pragma once

#include <optional>
#include <string>

namespace brelvia::ini {

enum class TEncoding { Bytes, Utf8Bom, Utf16Le, Utf16Be };

struct TDecoded {
    TEncoding encoding = TEncoding::Bytes;
    std::string text;  // without the byte-order mark; UTF-8 where the file was UTF-16
};

// The file's text; nothing when it is UTF-16 that does not decode (an odd length or a lone
// surrogate), since writing such a file back would change bytes nobody asked to change.
std::optional<TDecoded> Decode(const std::string& bytes);

// The bytes of `text` in `encoding`, with its byte-order mark. Nothing when UTF-16 is asked for
// and `text` is not valid UTF-8.
std::optional<std::string> Encode(const std::string& text, TEncoding encoding);

}  // namespace brelvia::ini
