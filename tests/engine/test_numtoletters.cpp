// Amounts in words: every worked example and edge case of the amount-in-words function, and its
// entry in the script function list.
#include "data/numtoletters.h"
#include "reports/engine/scriptfunctions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kx;

// Amounts below 1 give only the cents part ("50/100 Only"). Amounts from 4294967296 upwards, and
// negative ones, lose their words: -12.25 gives "-25/100 Only". Cents are not carried into the
// whole part: 2.999 gives "Two and Cents 100/100 Only".
TEST(NumToLetters, ExamplesAndEdgeCases)
{
    const struct
    {
        double number;
        const char *expected;
    } cases[] = {
        {1, "One Only"},
        {15, "Fifteen Only"},
        {20, "Twenty Only"},
        {21.5, "Twenty One and Cents 50/100 Only"},
        {100, "One Hundred Only"},
        {105, "One Hundred Five Only"},
        {1100, "One Thousand One Hundred Only"},
        {1234.56, "One Thousand Two Hundred Thirty Four and Cents 56/100 Only"},
        {1000000, "One Million Only"},
        {2000000000, "Two Billion Only"},
        {4294967295.0,
         "Four Billion Two Hundred Ninety Four Million Nine Hundred Sixty Seven "
         "Thousand Two Hundred Ninety Five Only"},
        {0.5, "50/100 Only"},
        {0, "0/100 Only"},
        {4294967295.99,
         "Four Billion Two Hundred Ninety Four Million Nine Hundred Sixty Seven "
         "Thousand Two Hundred Ninety Five and Cents 99/100 Only"},
        {5000000000.0, "0/100 Only"},
        {-12.25, "-25/100 Only"},
        {12.125, "Twelve and Cents 12/100 Only"},
        {1.005, "One and Cents 0/100 Only"},
        {2.999, "Two and Cents 100/100 Only"},
        {0.999, "100/100 Only"},
        // Beyond the listed cases: teens and tens inside larger numbers, halves rounding up to
        // the even neighbour, the bound's neighbours.
        {1019, "One Thousand Nineteen Only"},
        {90010, "Ninety Thousand Ten Only"},
        {3.375, "Three and Cents 38/100 Only"},
        {4294967296.0, "0/100 Only"},
        {0.99, "99/100 Only"},
    };
    // Streaming c.number names the failing amount in the test output.
    for (const auto &c : cases)
        EXPECT_EQ(NumToLetters(c.number), QString::fromUtf8(c.expected)) << c.number;
}

TEST(NumToLetters, NotANumberAndInfinity)
{
    // NaN and both infinities give the same text as zero.
    EXPECT_EQ(NumToLetters(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0/100 Only"));
    EXPECT_EQ(NumToLetters(std::numeric_limits<double>::infinity()), QStringLiteral("0/100 Only"));
    EXPECT_EQ(NumToLetters(-std::numeric_limits<double>::infinity()), QStringLiteral("0/100 Only"));
}

TEST(NumToLetters, WholeNumberWords)
{
    // Each word is followed by a space, and the trailing space stays. Zero gives an empty string,
    // which is why the texts for 0 and 0.5 begin directly with the cents.
    EXPECT_EQ(wholeNumberWords(0), QString());
    EXPECT_EQ(wholeNumberWords(21), QStringLiteral("Twenty One "));
    EXPECT_EQ(wholeNumberWords(105), QStringLiteral("One Hundred Five "));
    // 1000001 shows that empty groups are skipped: there is no "Thousand" between "Million" and
    // "One".
    EXPECT_EQ(wholeNumberWords(1000001), QStringLiteral("One Million One "));
}

// Registration lasts as long as the object. Before the NumToLettersFunction exists, find returns
// null. Inside the block the function is found. After the object is destroyed at the closing
// brace, find returns null again.
TEST(NumToLetters, ScriptFunctionEntryLivesWithItsRegistration)
{
    ASSERT_EQ(ScriptFunctions::find(QStringLiteral("NumToLetters")), nullptr);
    {
        NumToLettersFunction registration;
        // The function was registered as "NumToLetters" but is found as "NUMTOLETTERS", so look-up
        // ignores case.
        const ScriptFunction *f = ScriptFunctions::find(QStringLiteral("NUMTOLETTERS"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->declaration, QStringLiteral("function NumToLetters(Number: Real): string"));
        EXPECT_EQ(f->category, QStringLiteral("ctConv"));
        EXPECT_EQ(f->description, QStringLiteral("Convert a numeric number into letters"));
        // call takes its arguments as a list of QVariant and returns a QVariant. 21.5 gives the
        // same words as NumToLetters does in the table above.
        EXPECT_EQ(f->call({QVariant(21.5)}).toString(),
                  QStringLiteral("Twenty One and Cents 50/100 Only"));
    }
    EXPECT_EQ(ScriptFunctions::find(QStringLiteral("NumToLetters")), nullptr);
}
