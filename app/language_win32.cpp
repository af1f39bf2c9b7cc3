// The front-end's header first: it brings windows.h in the order the program's headers need.
#include "app/window_win32_impl.h"

#include "app/language_win32.h"

namespace brelvia {

TLanguage UserLanguage() {
    return LanguageOfUi(::GetUserDefaultUILanguage());
}

std::wstring ShownText(const std::string& text) {
    return Widen(InLanguage(text, UserLanguage()));
}

}  // namespace brelvia
