// The language of what the Windows program shows: the program's own Russian texts under a
// Russian user interface language, English otherwise (LanguageOfUi in core/language.h).
#pragma once

#include <string>

#include "core/language.h"

namespace brelvia {

// The user's interface language now, as the system gives it.
TLanguage UserLanguage();

// UTF-16 for the system's wide calls: the program's texts are UTF-8; anything that is not (an
// ANSI path) is taken in the ANSI code page.
std::wstring Utf16(const std::string& text);

// `text` in the user's language, in UTF-16.
std::wstring ShownText(const std::string& text);

}  // namespace brelvia
