// The text of a private-profile (INI) file: looking a value up and assigning one, without touching
// the file system. Private to the settings folder.
//
// Syntax read: "[name]" headers (text after the ']' ignored), "key=value" lines split at the first
// '='; blanks around names and values are dropped; names match without regard to ASCII case; lines
// starting with ';' or '#' are comments; a line ends at LF, CR or CRLF. A section or key given
// twice: the first one wins. Lines before the first header belong to no section.
#pragma once

#include <optional>
#include <string>

namespace brelvia::ini {

// The value of `key` in `section`, or nothing when the section or key is missing.
std::optional<std::string> Lookup(const std::string& text, const std::string& section,
                                  const std::string& key);

// True when a line of `text` ends at a CR alone.
bool EndsLinesWithCr(const std::string& text);

// True when `section`, `key` and `value` can be stored without breaking the file: none holds a line
// break or NUL; the section is non-empty, without ']' and without blanks at its ends; the key is
// non-empty, without '=' and without blanks at its ends. Blanks at the ends of a value are stored
// but dropped on reading, as the Windows functions do.
bool Storable(const std::string& section, const std::string& key, const std::string& value);

// `text` with `key` in `section` set to `value`: an existing key's value is replaced in place, a
// missing key goes at the end of its section, a missing section at the end of the text. Every
// other byte stays as it was. New lines use the text's own line ending (that of its first line).
std::string Assign(const std::string& text, const std::string& section, const std::string& key,
                   const std::string& value);

}  // namespace brelvia::ini
