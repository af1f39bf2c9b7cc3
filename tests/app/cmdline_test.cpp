// The command line: which arguments print and end, and which are refused.
#include <gtest/gtest.h>

#include "app/cmdline.h"

namespace brelvia {
namespace {

using TAction = TCommandLine::TAction;

// Both fields are compared in each row, so a row that runs or prints also checks that error stays
// empty. With two printing options the first decides, as "--version" before "--help" shows, yet a
// later unknown option still turns the result into an error.
TEST(CommandLine, ArgumentsAndWhatTheyDo) {
    const struct {
        // Without the program's name: {} is no argument at all and runs, while {""} is one empty
        // argument and is refused.
        std::vector<std::string> args;
        TAction action;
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
        // The arguments are printed on failure, as the rows have no names.
        EXPECT_EQ(cl.action, c.action) << ::testing::PrintToString(c.args);
        EXPECT_EQ(cl.error, c.error) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandLine, UsageNamesTheProgramAndEveryOption) {
    const std::string usage = UsageText("brelvia");
    // Searching backwards from position 0 can match only at the very start, so text before the
    // usage line fails the test.
    EXPECT_EQ(usage.rfind("Usage: brelvia [OPTION]\n", 0), 0u) << usage;
    for (const char* option : {"-h, --help", "--version", "--hotkey-source=NAME"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The macro is joined to its neighbours at compile time, so the build must define it as a
    // string literal.
    EXPECT_EQ(VersionText(), "brelvia " BRELVIA_TEST_VERSION "\n");
}

TEST(CommandLine, TheLastHotKeySourceGivenIsTheOneTaken) {
    // With no option given the source is the empty string; in the next check "evdev" replaces the
    // earlier "x11".
    EXPECT_EQ(ParseCommandLine({}).hotkeySource, "");
    EXPECT_EQ(ParseCommandLine({"--hotkey-source=x11", "--hotkey-source=evdev"}).hotkeySource,
              "evdev");
}

}  // namespace
}  // namespace brelvia
