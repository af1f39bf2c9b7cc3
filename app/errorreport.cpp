/*
 * Prepares the caption and text of error reports and tracks which texts are open, so that Opening
 * refuses a duplicate until Closed removes it.
 */
#include "app/errorreport.h"

#include <algorithm>

namespace brelvia {

std::string ApplicationTitle(const std::string& exePath) {
    const size_t slash = exePath.find_last_of("/\\");
    std::string name = slash == std::string::npos ? exePath : exePath.substr(slash + 1);
    // Without a full stop, find gives npos and the whole name is kept.
    name = name.substr(0, name.find('.'));
    for (size_t i = 1; i < name.size(); ++i) {
        const char c = name[i];
        // Only ASCII capitals change; bytes of UTF-8 letters stay intact.
        if (c >= 'A' && c <= 'Z') name[i] = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

std::string ReportText(const std::string& message) {
    // Compared as unsigned bytes: the last byte of a UTF-8 (or ANSI) letter sorts above '.'.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

bool TOpenReports::Opening(const std::string& text) {
    if (std::find(FTexts.begin(), FTexts.end(), text) != FTexts.end()) return false;
    FTexts.push_back(text);
    return true;
}

void TOpenReports::Closed(const std::string& text) {
    const auto it = std::find(FTexts.begin(), FTexts.end(), text);
    // Closing a text that is not open does nothing.
    if (it != FTexts.end()) FTexts.erase(it);
}

}  // namespace brelvia
