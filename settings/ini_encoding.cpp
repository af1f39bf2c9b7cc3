/*
 * Converts the bytes of an INI file to text and back, keeping the encoding beside the text so that
 * the same one can be written again. Decode looks for a byte-order mark first and judges by
 * content only when there is none; UTF-16 goes through FromUtf16 to UTF-8. Encode takes the
 * reverse path through ToUtf16, which reads code points with NextCodePoint. Malformed input gives
 * nothing at all, not a partial or patched text.
 */
#include "settings/ini_encoding.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace brelvia::ini {

namespace {

constexpr const char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr const char kUtf16LeBom[] = "\xFF\xFE";
constexpr const char kUtf16BeBom[] = "\xFE\xFF";

bool StartsWith(const std::string& s, const char* prefix, size_t n) {
    return s.size() >= n && s.compare(0, n, prefix, n) == 0;
}

// Reads two bytes, so `pos + 1` must lie inside `bytes`; FromUtf16 ensures it by refusing odd
// lengths first.
uint32_t Unit(const std::string& bytes, size_t pos, bool bigEndian) {
    const auto a = static_cast<unsigned char>(bytes[pos]);
    const auto b = static_cast<unsigned char>(bytes[pos + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
}

// Picks the shortest form for the code point: U+20AC falls in the three-byte range and becomes E2
// 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUnit(std::string& out, uint32_t unit, bool bigEndian) {
    const auto hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
}

std::optional<std::string> FromUtf16(const std::string& bytes, size_t start, bool bigEndian) {
    if ((bytes.size() - start) % 2 != 0) return std::nullopt;
    std::string out;
    for (size_t pos = start; pos < bytes.size(); pos += 2) {
        uint32_t cp = Unit(bytes, pos, bigEndian);
        // A low surrogate is valid only as the second half of a pair, and pairs are consumed whole
        // below, so one met here stands alone.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return std::nullopt;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (pos + 2 >= bytes.size()) return std::nullopt;
            const uint32_t low = Unit(bytes, pos + 2, bigEndian);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            // Steps over the low half; the loop's own step then passes the high one.
            pos += 2;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// The next code point of UTF-8 `s` at `pos`, advancing `pos`; nothing when the bytes there are
// not a shortest-form scalar value.
std::optional<uint32_t> NextCodePoint(const std::string& s, size_t& pos) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    size_t extra = 0;
    // `min` is the smallest code point that needs this many bytes. It exposes overlong forms: C0
    // 80 decodes to 0, below 0x80, and is refused.
    uint32_t cp = 0, min = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    // The last continuation byte sits at `pos + extra`, so this refuses a sequence cut off by the
    // end of the text.
    if (pos + extra >= s.size()) return std::nullopt;
    for (size_t i = 1; i <= extra; ++i) {
        const auto c = static_cast<unsigned char>(s[pos + i]);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = cp << 6 | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    // `pos` moves only on success; a failed call leaves it at the lead byte.
    pos += extra + 1;
    return cp;
}

std::optional<std::string> ToUtf16(const std::string& text, bool bigEndian, bool mark) {
    std::string out;
    if (mark) out = bigEndian ? std::string(kUtf16BeBom, 2) : std::string(kUtf16LeBom, 2);
    for (size_t pos = 0; pos < text.size();) {
        const std::optional<uint32_t> cp = NextCodePoint(text, pos);
        if (!cp) return std::nullopt;
        if (*cp < 0x10000) {
            AppendUnit(out, *cp, bigEndian);
        } else {
            // The reverse of the pairing in FromUtf16: 0x1F600 less 0x10000 is 0xF600, whose upper
            // bits 0x3D give D83D and lower ten bits 0x200 give DE00.
            AppendUnit(out, 0xD800 + ((*cp - 0x10000) >> 10), bigEndian);
            AppendUnit(out, 0xDC00 + ((*cp - 0x10000) & 0x3FF), bigEndian);
        }
    }
    return out;
}

// The text of UTF-16 without a mark in one byte order, when it reads as text in that order.
std::optional<std::string> BareUtf16(const std::string& bytes, bool bigEndian) {
    if (bytes.empty()) return std::nullopt;
    std::optional<std::string> text = FromUtf16(bytes, 0, bigEndian);
    // A NUL character in the result speaks against this byte order, even where the units decode.
    if (!text || text->find('\0') != std::string::npos) return std::nullopt;
    size_t ascii = 0, characters = 0;
    for (const char c : *text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++characters;  // a lead byte starts each character
        if (byte < 0x80) ++ascii;
    }
    // Exactly half is not enough. The test also tells the orders apart: the bytes 41 00 are "A" in
    // little-endian, but U+4100 in big-endian, which is not ASCII.
    if (ascii * 2 <= characters) return std::nullopt;
    return text;
}

}  // namespace

bool IsUtf16(TEncoding encoding) {
    return encoding == TEncoding::Utf16Le || encoding == TEncoding::Utf16Be ||
           encoding == TEncoding::Utf16LeBare || encoding == TEncoding::Utf16BeBare;
}

std::optional<TDecoded> Decode(const std::string& bytes) {
    if (StartsWith(bytes, kUtf8Bom, 3)) return TDecoded{TEncoding::Utf8Bom, bytes.substr(3)};
    const bool le = StartsWith(bytes, kUtf16LeBom, 2), be = StartsWith(bytes, kUtf16BeBom, 2);
    if (!le && !be) {
        // Only bytes with a NUL in them can be UTF-16 without a mark.
        if (bytes.find('\0') == std::string::npos) return TDecoded{TEncoding::Bytes, bytes};
        // Little-endian is tried first, so it wins if the bytes would pass in both orders.
        if (std::optional<std::string> text = BareUtf16(bytes, false))
            return TDecoded{TEncoding::Utf16LeBare, std::move(*text)};
        if (std::optional<std::string> text = BareUtf16(bytes, true))
            return TDecoded{TEncoding::Utf16BeBare, std::move(*text)};
        // As many NULs as UTF-16 has, yet no UTF-16: a text in bytes written into it would be a
        // second encoding in one file.
        const auto nuls = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\0'));
        // The bytes 41 00 42 have an odd length and fail in both orders; one NUL in three is over
        // a quarter, so they are refused. Sparser NULs pass as plain bytes.
        if (nuls * 4 >= bytes.size()) return std::nullopt;
        return TDecoded{TEncoding::Bytes, bytes};
    }
    // Starts at 2 to skip the mark; a file holding the mark alone decodes to empty text.
    std::optional<std::string> text = FromUtf16(bytes, 2, be);
    if (!text) return std::nullopt;
    return TDecoded{be ? TEncoding::Utf16Be : TEncoding::Utf16Le, std::move(*text)};
}

std::optional<std::string> Encode(const std::string& text, TEncoding encoding) {
    switch (encoding) {
        case TEncoding::Bytes:
            // Plain bytes and the text after a UTF-8 mark go out unchecked; only the UTF-16 cases
            // can fail on invalid UTF-8.
            return text;
        case TEncoding::Utf8Bom:
            return kUtf8Bom + text;
        case TEncoding::Utf16Le:
            return ToUtf16(text, false, true);
        case TEncoding::Utf16Be:
            return ToUtf16(text, true, true);
        case TEncoding::Utf16LeBare:
            return ToUtf16(text, false, false);
        case TEncoding::Utf16BeBare:
            return ToUtf16(text, true, false);
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return std::nullopt;
}

}  // namespace brelvia::ini
