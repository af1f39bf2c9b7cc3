// How the bytes of "ptt.ini" are turned into the text the INI reader works on, and back: plain
// bytes (UTF-8 or an ANSI code page, taken as they are), the same after a UTF-8 byte-order mark,
// or UTF-16 in either byte order, with its byte-order mark or without one, which the Windows
// profile functions read and write. A file is written back in the encoding it was read in.
// Private to the settings folder.
#pragma once

#include <optional>
#include <string>

namespace brelvia::ini {

enum class TEncoding { Bytes, Utf8Bom, Utf16Le, Utf16Be, Utf16LeBare, Utf16BeBare };

// UTF-16, with a byte-order mark or not.
bool IsUtf16(TEncoding encoding);

struct TDecoded {
    TEncoding encoding = TEncoding::Bytes;
    std::string text;  // without the byte-order mark; UTF-8 where the file was UTF-16
};

// The file's text; nothing when it is UTF-16 that does not decode (an odd length or a lone
// surrogate), since writing such a file back would change bytes nobody asked to change. Without
// a mark, bytes are UTF-16 when, read in one byte order, they hold no NUL character and more
// than half of their characters are ASCII: text in a code page or UTF-8 holds no NUL byte, and
// the names and signs of an INI file are ASCII. Nothing for bytes that are a quarter NUL or
// more and UTF-16 in neither order (a file cut short by a byte, say).
std::optional<TDecoded> Decode(const std::string& bytes);

// The bytes of `text` in `encoding`, with its byte-order mark where it has one. Nothing when UTF-16
// is asked for and `text` is not valid UTF-8.
std::optional<std::string> Encode(const std::string& text, TEncoding encoding);

}  // namespace brelvia::ini
