// The language of what the Windows program shows: the program's own Russian texts under a
// Russian user interface language, English otherwise (core/language.h has the rule).
#pragma once

#include <string>

#include "core/language.h"

namespace brelvia {

// The user's interface language now, as the system gives it.
TLanguage UserLanguage();

// `text` in the user's language, in UTF-16 for the system's wide calls.
std::wstring ShownText(const std::string& text);

}  // namespace brelvia
