// The command line: which arguments print and end, and which are refused.
#include <gtest/gtest.h>

#include "app/cmdline.h"
#include "core/language.h"

namespace brelvia {
namespace {

using TAction = TCommandLine::TAction;

// Printing options do not stack: the first one given decides, so "--version --help" ends as
// Version, while an argument that is not understood turns the result into Error even after
// "--help". An option that only sets something, such as "--hotkey-source=none", leaves a later
// "--version" its effect. A bare "--hotkey-source" is refused as unknown, not as lacking a value,
// unlike Qt's "-style" in the next test.
TEST(CommandLine, ArgumentsAndWhatTheyDo) {
    const struct {
        std::vector<std::string> args;
        TAction action;
        // The English form of the message; empty in each row that is not an Error, so a stray
        // message beside a good action fails too.
        std::string error;
    } cases[] = {
        {{}, TAction::Run, ""},
        {{"--help"}, TAction::Help, ""},
        {{"-h"}, TAction::Help, ""},
        {{"--version"}, TAction::Version, ""},
        {{"--version", "--help"}, TAction::Version, ""},
        {{"--verbose"}, TAction::Error, "unknown option '--verbose'"},
        {{"-x"}, TAction::Error, "unknown option '-x'"},
        {{"--help=yes"}, TAction::Error, "unknown option '--help=yes'"},
        // Every argument must be understood, also after one that prints.
        {{"--help", "--bogus"}, TAction::Error, "unknown option '--bogus'"},
        {{"ttyUSB0"}, TAction::Error, "unexpected argument 'ttyUSB0'"},
        {{"-"}, TAction::Error, "unexpected argument '-'"},
        {{""}, TAction::Error, "unexpected argument ''"},
        {{"--hotkey-source=evdev"}, TAction::Run, ""},
        {{"--hotkey-source=portal"}, TAction::Run, ""},
        {{"--hotkey-source=none", "--version"}, TAction::Version, ""},
        {{"--hotkey-source=wayland"}, TAction::Error, "unknown option '--hotkey-source=wayland'"},
        {{"--hotkey-source"}, TAction::Error, "unknown option '--hotkey-source'"},
    };
    for (const auto& c : cases) {
        const TCommandLine cl = ParseCommandLine(c.args);
        // The rows have no names, so the printed arguments tell which one failed.
        EXPECT_EQ(cl.action, c.action) << ::testing::PrintToString(c.args);
        // The parser words its errors in Russian, so the text goes through the catalogue first;
        // the quoted argument comes out as it was typed.
        EXPECT_EQ(InLanguage(cl.error, TLanguage::English), c.error)
            << ::testing::PrintToString(c.args);
    }
}

// Qt's standard options go to the toolkit with their values, in either spelling, and never
// hide an argument of the program's own that is wrong.
TEST(CommandLine, QtsOwnOptionsAreLeftToTheToolkit) {
    using TArgs = std::vector<std::string>;
    // Names are matched whole: "-styles" and "---style" are refused although "-style" and
    // "--style" pass. Of the options tried here only "-style" takes its value after "=" as well;
    // "-platform=wayland" is unknown.
    const struct {
        TArgs args;
        TAction action;
        std::string error;
        // What is handed on to Qt, in the order and spelling given: "-style=Fusion" stays one
        // element, "-style" "Fusion" stays two. In an Error row it holds what was accepted before
        // the bad argument, so "-reverse -platform" leaves only "-reverse".
        TArgs toolkit;
    } cases[] = {
        {{"-style", "Fusion"}, TAction::Run, "", {"-style", "Fusion"}},
        {{"-style=Fusion"}, TAction::Run, "", {"-style=Fusion"}},
        {{"--style", "Fusion"}, TAction::Run, "", {"--style", "Fusion"}},
        {{"--style=Fusion"}, TAction::Run, "", {"--style=Fusion"}},
        {{"-platform", "wayland"}, TAction::Run, "", {"-platform", "wayland"}},
        {{"-display", ":1", "-reverse"}, TAction::Run, "", {"-display", ":1", "-reverse"}},
        {{"-qwindowgeometry", "320x220+10+10"},
         TAction::Run,
         "",
         {"-qwindowgeometry", "320x220+10+10"}},
        {{"-qwindowtitle", "Keyer", "-name", "keyer"},
         TAction::Run,
         "",
         {"-qwindowtitle", "Keyer", "-name", "keyer"}},
        // A value is a value, whatever it looks like.
        {{"-platform", "--help"}, TAction::Run, "", {"-platform", "--help"}},
        {{"-qwindowtitle", "ttyUSB0"}, TAction::Run, "", {"-qwindowtitle", "ttyUSB0"}},
        // Mixed with the program's own options, in any order.
        {{"-reverse", "--hotkey-source=x11"}, TAction::Run, "", {"-reverse"}},
        {{"-style", "Fusion", "--version"}, TAction::Version, "", {"-style", "Fusion"}},
        {{"--help", "-platform", "xcb"}, TAction::Help, "", {"-platform", "xcb"}},
        // What Qt does not take stays wrong.
        {{"-style"}, TAction::Error, "option '-style' needs a value", {}},
        {{"-reverse", "-platform"},
         TAction::Error,
         "option '-platform' needs a value",
         {"-reverse"}},
        {{"-platform=wayland"}, TAction::Error, "unknown option '-platform=wayland'", {}},
        {{"-reverse=1"}, TAction::Error, "unknown option '-reverse=1'", {}},
        {{"-styles", "Fusion"}, TAction::Error, "unknown option '-styles'", {}},
        {{"-style", "Fusion", "ttyUSB0"},
         TAction::Error,
         "unexpected argument 'ttyUSB0'",
         {"-style", "Fusion"}},
        {{"---style", "Fusion"}, TAction::Error, "unknown option '---style'", {}},
    };
    for (const auto& c : cases) {
        const TCommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.action, c.action) << ::testing::PrintToString(c.args);
        EXPECT_EQ(InLanguage(cl.error, TLanguage::English), c.error)
            << ::testing::PrintToString(c.args);
        // Checked for Error rows too, which pins down that an option lacking its value is not
        // added to the list.
        EXPECT_EQ(cl.toolkit, c.toolkit) << ::testing::PrintToString(c.args);
    }
}

// In either language every option keeps its name; the help of each is in the language asked for.
TEST(CommandLine, UsageNamesTheProgramAndEveryOption) {
    const struct {
        TLanguage language;
        const char *head, *help;
    } cases[] = {{TLanguage::English, "Usage: brelvia [OPTION]\n", "show this help and end"},
                 {TLanguage::Russian, "Использование: brelvia [ПАРАМЕТР]\n",
                  "показать эту справку и завершить работу"}};
    for (const auto& c : cases) {
        const std::string usage = UsageText("brelvia", c.language);
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // text begins with the heading.
        EXPECT_EQ(usage.rfind(c.head, 0), 0u) << usage;
        // The ten characters of "-h, --help" and 16 spaces put the help text 26 columns after the
        // option's start, in both languages; changing the column width means changing the 16.
        EXPECT_NE(usage.find(std::string("-h, --help") + std::string(16, ' ') + c.help),
                  std::string::npos)
            << usage;
        // The same spellings are looked for in both languages, since option names are not
        // translated.
        for (const char* option : {"--version", "--hotkey-source=NAME", "-style"})
            EXPECT_NE(usage.find(option), std::string::npos) << option;
        // Fails both ways: English without the word, or Russian with an English heading left in.
        EXPECT_EQ(usage.find("Usage") != std::string::npos, c.language == TLanguage::English);
    }
    // The macro must expand to a string literal, as the compiler joins it to its neighbours; the
    // spaces around it keep it from being read as a literal's suffix.
    EXPECT_EQ(VersionText(), "brelvia " BRELVIA_TEST_VERSION "\n");
}

TEST(CommandLine, TheLastHotKeySourceGivenIsTheOneTaken) {
    // Without the option the source stays empty; the parser fills in no default name.
    EXPECT_EQ(ParseCommandLine({}).hotkeySource, "");
    EXPECT_EQ(ParseCommandLine({"--hotkey-source=x11", "--hotkey-source=evdev"}).hotkeySource,
              "evdev");
}

// What the line could not take is said in the reports' language, Russian unless English is
// chosen.
TEST(CommandLine, ErrorsAreInRussianWithTheirEnglishForms) {
    // Compared without InLanguage, unlike the tables above, to fix the parser's own wording for
    // each of its three kinds of error: unknown option, unexpected argument, missing value.
    EXPECT_EQ(ParseCommandLine({"-x"}).error, "неизвестный параметр '-x'");
    EXPECT_EQ(ParseCommandLine({"ttyUSB0"}).error, "лишний аргумент 'ttyUSB0'");
    EXPECT_EQ(ParseCommandLine({"-style"}).error, "параметру '-style' нужно значение");
}

}  // namespace
}  // namespace brelvia
