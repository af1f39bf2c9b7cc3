// The language the program speaks in: its own Russian texts, or their English forms from the
// catalogue. Every text is made in Russian, as core/messages.h has it, and put into the
// operator's language where it is shown, so the two can never tell different things.
#pragma once

#include <string>
#include <vector>

namespace brelvia {

enum class TLanguage { Russian, English };

// `text` as shown in `language`. In English: the catalogue text it starts with (the one that
// matches most of it) in its English form, what that text's %1, %2 ... stand for (a port, a
// path, a duration) and what follows it (a row's name, a port's, the full stop) put into English
// in their turn; a text the catalogue does not know stays as it is.
std::string InLanguage(const std::string& text, TLanguage language);

// `text` with %1, %2 ... replaced by `args` in order.
std::string Fill(const std::string& text, const std::vector<std::string>& args);

// The Windows rule: Russian where the user's interface language (a LANGID, as
// GetUserDefaultUILanguage gives it) is Russian, whatever the country; English otherwise.
TLanguage LanguageOfUi(unsigned langId);

}  // namespace brelvia
