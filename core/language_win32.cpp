/*
 * Puts the program's texts into the language Windows reports for the user, then into UTF-16 for
 * its wide calls.
 */
#include "core/language_win32.h"

#include <windows.h>

namespace brelvia {

TLanguage UserLanguage() {
    return LanguageOfUi(::GetUserDefaultUILanguage());
}

std::wstring Utf16(const std::string& text) {
    if (text.empty()) return {};
    const int n = static_cast<int>(text.size());
    UINT page = CP_UTF8;
    // MB_ERR_INVALID_CHARS makes a single malformed byte give length 0, and the whole text is then
    // read as CP_ACP.
    int len = ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(), n, nullptr, 0);
    if (len == 0) {
        page = CP_ACP;
        len = ::MultiByteToWideChar(page, 0, text.data(), n, nullptr, 0);
    }
    std::wstring out(static_cast<size_t>(len), L'\0');
    ::MultiByteToWideChar(page, 0, text.data(), n, out.data(), len);
    return out;
}

std::wstring ShownText(const std::string& text) {
    return Utf16(InLanguage(text, UserLanguage()));
}

}  // namespace brelvia
