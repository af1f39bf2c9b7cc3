#include "core/language.h"

#include <string_view>

#include "core/catalogue.h"

namespace brelvia {

namespace {

// How a catalogue text matches the start of a text.
struct TMatch {
    size_t literal = 0;  // how much of the catalogue text matched as it stands: the longest wins
    size_t end = 0;      // where the match ends in the text
    std::vector<std::string> args;
};

bool IsPlaceholder(std::string_view s, size_t at) {
    return at + 1 < s.size() && s[at] == '%' && s[at + 1] >= '1' && s[at + 1] <= '9';
}

// The next placeholder of `source` at or after `from`, or its size.
size_t NextPlaceholder(std::string_view source, size_t from) {
    for (size_t i = from; i < source.size(); ++i)
        if (IsPlaceholder(source, i)) return i;
    return source.size();
}

// Whether `text` starts with `source`: its pieces as they stand in order, each placeholder
// taking what lies up to the next piece (one at the end takes the rest of the text).
bool Matches(std::string_view source, std::string_view text, TMatch& match) {
    size_t s = NextPlaceholder(source, 0);
    if (text.substr(0, s) != source.substr(0, s)) return false;
    match = {s, s, {}};
    while (s < source.size()) {
        const size_t pieceAt = s + 2;
        const size_t pieceEnd = NextPlaceholder(source, pieceAt);
        const std::string_view piece = source.substr(pieceAt, pieceEnd - pieceAt);
        const size_t found = piece.empty() ? text.size() : text.find(piece, match.end);
        if (found == std::string_view::npos) return false;
        const size_t index = static_cast<size_t>(source[s + 1] - '1');
        if (match.args.size() <= index) match.args.resize(index + 1);
        match.args[index] = std::string(text.substr(match.end, found - match.end));
        match.end = found + piece.size();
        match.literal += piece.size();
        s = pieceEnd;
    }
    return match.literal > 0;
}

}  // namespace

std::string Fill(const std::string& text, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool placeholder = IsPlaceholder(text, i);
        const size_t index = placeholder ? static_cast<size_t>(text[i + 1] - '1') : args.size();
        if (index < args.size()) {
            out += args[index];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string InLanguage(const std::string& text, TLanguage language) {
    if (language == TLanguage::Russian || text.empty()) return text;
    const TCatalogueEntry* best = nullptr;
    TMatch bestMatch;
    for (const TCatalogueEntry& entry : EnglishCatalogue()) {
        TMatch match;
        if (Matches(entry.russian, text, match) && (!best || match.literal > bestMatch.literal)) {
            best = &entry;
            bestMatch = std::move(match);
        }
    }
    if (!best) return text;
    for (std::string& arg : bestMatch.args) arg = InLanguage(arg, language);
    return Fill(best->english, bestMatch.args) + InLanguage(text.substr(bestMatch.end), language);
}

TLanguage LanguageOfUi(unsigned langId) {
    constexpr unsigned kPrimaryMask = 0x3ff, kLangRussian = 0x19;
    return (langId & kPrimaryMask) == kLangRussian ? TLanguage::Russian : TLanguage::English;
}

}  // namespace brelvia
