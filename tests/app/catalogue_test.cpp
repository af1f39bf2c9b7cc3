#include <gtest/gtest.h>

#include <string>

#include "core/catalogue.h"
#include "core/language.h"
#include "core/messages.h"

namespace brelvia {
namespace {

bool HasCyrillic(const std::string& text) {
    // U+0400..U+04FF: lead bytes 0xD0..0xD3 in UTF-8.
    for (unsigned char c : text)
        if (c >= 0xD0 && c <= 0xD3) return true;
    return false;
}

// A text added to core/messages.h and forgotten in app/i18n/brelvia_en.ts would show in
// Russian under English, on both front-ends.
TEST(EnglishCatalogue, HoldsEveryTextOfTheProgramInEnglish) {
    for (const char* m : msg::kAll) {
        const TCatalogueEntry* entry = nullptr;
        for (const TCatalogueEntry& e : EnglishCatalogue())
            if (std::string(e.russian) == m) entry = &e;
        ASSERT_NE(entry, nullptr) << m;
        EXPECT_FALSE(HasCyrillic(entry->english)) << m;
        EXPECT_EQ(InLanguage(m, TLanguage::English), entry->english) << m;
    }
}

TEST(EnglishCatalogue, EachEnglishFormPutsInWhatItsRussianOneDoes) {
    for (const TCatalogueEntry& e : EnglishCatalogue())
        for (const char* p : {"%1", "%2", "%3"})
            EXPECT_EQ(std::string(e.russian).find(p) == std::string::npos,
                      std::string(e.english).find(p) == std::string::npos)
                << e.russian << " / " << p;
}

TEST(EnglishCatalogue, ATextIsShownInTheChosenLanguageWithWhatIsPutInAndWhatFollowsIt) {
    const struct {
        std::string text;
        const char* english;
    } cases[] = {
        // What is put in stays as it is where it is no catalogue text, in its English place.
        {Fill(msg::kTxTimeoutUnread, {"2.5", "/cfg/ptt.ini"}),
         "Transmit time-out is off: \"TransmitTimeout=2.5\" in /cfg/ptt.ini cannot be read as a "
         "number of seconds."},
        // A catalogue text put in is put into English in its turn, by the English count.
        {Fill(msg::kTxTimeoutReleased, {Fill(msg::kMinutesOne, {"21"})}),
         "Transmit time-out: the line was keyed for 21 minutes and has been released."},
        // Of two texts that start alike, the one that matches more.
        {Fill(msg::kHearsNothingAbsent, {"USB headset"}),
         "Hears nothing: USB headset is not connected"},
        {msg::kHearsNothing, "Hears nothing"},
        // What follows the text (the report's full stop) is kept.
        {std::string(msg::kCaptureStalled) + ".", "The microphone has stopped sending sound."},
        // What the catalogue does not know stays as it is.
        {"ttyUSB0", "ttyUSB0"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InLanguage(c.text, TLanguage::English), c.english) << c.text;
        EXPECT_EQ(InLanguage(c.text, TLanguage::Russian), c.text);
    }
}

TEST(TextFill, PutsTheArgumentsInTheirPlaces) {
    EXPECT_EQ(Fill("%2 in %1", {"ptt.ini", "TransmitTimeout=x"}), "TransmitTimeout=x in ptt.ini");
    EXPECT_EQ(Fill("100% sure: %1", {"yes"}), "100% sure: yes");
    EXPECT_EQ(Fill("%1 and %2", {"one"}), "one and %2");
}

// The Windows program's rule, by GetUserDefaultUILanguage's LANGID.
TEST(UiLanguage, RussianForEveryRussianLanguageIdEnglishOtherwise) {
    const struct {
        unsigned langId;
        TLanguage language;
    } cases[] = {
        {0x0419, TLanguage::Russian},  // Russian (Russia)
        {0x0819, TLanguage::Russian},  // Russian (Moldova)
        {0x0019, TLanguage::Russian},  // Russian, no country
        {0x0409, TLanguage::English},  // English (United States)
        {0x0422, TLanguage::English},  // Ukrainian
        {0x0423, TLanguage::English},  // Belarusian
        {0x0407, TLanguage::English},  // German
        {0x0000, TLanguage::English},  // neutral
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageOfUi(c.langId), c.language) << c.langId;
}

}  // namespace
}  // namespace brelvia
