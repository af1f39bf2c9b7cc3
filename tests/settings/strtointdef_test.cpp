/*
 * One parameterised test runs StrToIntDef over a table of texts, each paired with the int it must
 * give. Texts that do not convert expect the default passed in, so the table covers both accepted
 * forms and refusals.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/settings.h"

namespace brelvia {
namespace {

struct IntCase {
    std::string text;
    int expected;  // with the default 777
};

class StrToIntDefTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntDefTest, ConvertsOrGivesTheDefault) {
    EXPECT_EQ(StrToIntDef(GetParam().text, 777), GetParam().expected)
        << "text: \"" << GetParam().text << "\"";
}

// Must equal the default passed in the test body above. No convertible row yields 777, so that
// result always means a refusal.
constexpr int kDef = 777;

// Hexadecimal digits fill 32 bits before the sign applies: "$FFFFFFFF" is -1, so "-$FFFFFFFF" is
// 1, while "$100000000" needs a 33rd bit and is refused. Leading spaces pass, but a tab or a
// trailing space does not. The last row gives its length so that the NUL stays in the text.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntDefTest,
    ::testing::Values(IntCase{"13", 13}, IntCase{"-1", -1}, IntCase{"0", 0}, IntCase{"007", 7},
                      IntCase{"+5", 5}, IntCase{" 13", 13}, IntCase{"   -2", -2},
                      // hexadecimal, every prefix, 32 bits read as signed
                      IntCase{"$FFFFFFFF", -1}, IntCase{"0x0D", 13}, IntCase{"0X0d", 13},
                      IntCase{"$D", 13}, IntCase{"x1f", 31}, IntCase{"X1F", 31},
                      IntCase{"-$10", -16}, IntCase{"$0000000010", 16},
                      IntCase{"$7FFFFFFF", 2147483647}, IntCase{"$80000000", -2147483647 - 1},
                      IntCase{"-$80000000", -2147483647 - 1}, IntCase{"-$FFFFFFFF", 1},
                      // decimal range
                      IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", -2147483647 - 1},
                      IntCase{"2147483648", kDef}, IntCase{"-2147483649", kDef},
                      IntCase{"99999999999999999999", kDef},
                      // failures
                      IntCase{"", kDef}, IntCase{" ", kDef}, IntCase{"\t13", kDef},
                      IntCase{"13 ", kDef}, IntCase{"1.0", kDef}, IntCase{"abc", kDef},
                      IntCase{"$100000000", kDef}, IntCase{"0x", kDef}, IntCase{"$", kDef},
                      IntCase{"x", kDef}, IntCase{"$G", kDef}, IntCase{"+-5", kDef},
                      IntCase{"- 5", kDef}, IntCase{"+", kDef}, IntCase{"0x0x1", kDef},
                      IntCase{"1e3", kDef}, IntCase{std::string("1\0", 2), kDef}));

}  // namespace
}  // namespace brelvia
