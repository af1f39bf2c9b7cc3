#include "settings/ini_text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace brelvia::ini {

namespace {

// One line of the text: [begin, end) without its line ending, `next` where the following starts.
struct Line {
    size_t begin, end, next;
};

enum class Kind { Other, Header, Key };

// What a line holds, with the trimmed section or key name and, for a key, the position just
// after its '=' in the text.
struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;
    size_t valueStart = 0;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool BlankLine(const std::string& text, const Line& line) {
    return Trim({text.data() + line.begin, line.end - line.begin}).empty();
}

// A line ends at LF, CR or CRLF: files from old Macs and some editors end lines with CR alone,
// and Windows' profile functions read those as lines too.
std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        size_t next = end;
        if (next < text.size()) next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

Parsed Parse(const std::string& text, const Line& line) {
    const std::string_view raw(text.data() + line.begin, line.end - line.begin);
    const std::string_view body = Trim(raw);
    if (body.empty() || body.front() == ';' || body.front() == '#') return {};
    if (body.front() == '[') {
        const size_t close = body.find(']');
        if (close == std::string_view::npos) return {};  // a broken header is neither
        return {Kind::Header, Trim(body.substr(1, close - 1)), 0};
    }
    const size_t eq = raw.find('=');
    if (eq == std::string_view::npos) return {};
    const std::string_view name = Trim(raw.substr(0, eq));
    if (name.empty()) return {};
    return {Kind::Key, name, line.begin + eq + 1};
}

// Where a key was found, or where its section ends when the key is missing.
struct Place {
    bool sectionFound = false;
    bool keyFound = false;
    size_t keyLine = 0;      // index of the key's line
    size_t sectionLast = 0;  // index of the section's last non-blank line (header or entry)
};

// Sections of the same name given twice read as one: the first key of that name wins, and a
// missing key belongs after the last line of the first of them.
Place Find(const std::string& text, const std::vector<Line>& lines, const std::string& section,
           const std::string& key) {
    Place place;
    bool inSection = false;
    bool firstSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Parsed p = Parse(text, lines[i]);
        if (p.kind == Kind::Header) {
            inSection = SameName(p.name, section);
            firstSection = inSection && !place.sectionFound;
            if (firstSection) place.sectionFound = true, place.sectionLast = i;
            continue;
        }
        if (!inSection) continue;
        if (p.kind == Kind::Key && SameName(p.name, key)) {
            place.keyFound = true;
            place.keyLine = i;
            return place;
        }
        if (firstSection && !BlankLine(text, lines[i])) place.sectionLast = i;
    }
    return place;
}

// The text's own line ending, that of its first line; LF for a text of one line.
std::string LineEnding(const std::string& text) {
    const size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos) return "\n";
    if (text.compare(at, 2, "\r\n") == 0) return "\r\n";
    return text.substr(at, 1);
}

bool EndsLine(const std::string& text) {
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

bool HasBreak(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) != s.npos;
}

bool Padded(const std::string& s) {
    return IsBlank(s.front()) || IsBlank(s.back());
}

}  // namespace

std::optional<std::string> Lookup(const std::string& text, const std::string& section,
                                  const std::string& key) {
    const std::vector<Line> lines = SplitLines(text);
    const Place place = Find(text, lines, section, key);
    if (!place.keyFound) return std::nullopt;
    const Line& line = lines[place.keyLine];
    const size_t start = Parse(text, line).valueStart;
    return std::string(Trim({text.data() + start, line.end - start}));
}

bool EndsLinesWithCr(const std::string& text) {
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1))
        if (at + 1 == text.size() || text[at + 1] != '\n') return true;
    return false;
}

bool Storable(const std::string& section, const std::string& key, const std::string& value) {
    if (section.empty() || key.empty()) return false;
    if (HasBreak(section) || HasBreak(key) || HasBreak(value)) return false;
    if (Padded(section) || Padded(key)) return false;
    if (section.find(']') != std::string::npos || key.find('=') != std::string::npos) return false;
    // A key that starts like a comment or a header would not read back as a key.
    return key.front() != ';' && key.front() != '#' && key.front() != '[';
}

std::string Assign(const std::string& text, const std::string& section, const std::string& key,
                   const std::string& value) {
    const std::vector<Line> lines = SplitLines(text);
    const Place place = Find(text, lines, section, key);
    const std::string eol = LineEnding(text);

    if (place.keyFound) {
        // Keep the key as it is spelled up to its '=', and the line's own ending.
        const Line& line = lines[place.keyLine];
        const size_t start = Parse(text, line).valueStart;
        return text.substr(0, start) + value + text.substr(line.end);
    }
    const std::string entry = key + "=" + value + eol;
    if (place.sectionFound) {
        const Line& last = lines[place.sectionLast];
        std::string head = text.substr(0, last.next);
        if (last.next == text.size() && !EndsLine(text)) head += eol;  // unterminated last line
        return head + entry + text.substr(last.next);
    }
    std::string out = text;
    if (!out.empty() && !EndsLine(out)) out += eol;
    if (!lines.empty() && !BlankLine(text, lines.back()))
        out += eol;  // blank line between sections
    return out + "[" + section + "]" + eol + entry;
}

}  // namespace brelvia::ini
