// The language of the reports on Linux: the program's own Russian texts for a Russian locale and
// where no language is chosen (C, POSIX, nothing set), English under any other language.
#pragma once

#include <string>

namespace brelvia {

// The locale that names the language of messages, by POSIX precedence: LC_ALL, then
// LC_MESSAGES, then LANG; each may be null or empty.
inline std::string MessagesLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) return v;
    return "";
}

// Whether the reports are shown in English under `locale` ("en_US.UTF-8", "ru_RU", "C").
inline bool ReportsInEnglish(const std::string& locale) {
    const std::string language = locale.substr(0, locale.find_first_of("_.@"));
    return !language.empty() && language != "C" && language != "POSIX" && language != "ru";
}

}  // namespace brelvia
