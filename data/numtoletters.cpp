/*
 * Spells an amount in English words. wholeNumberWords builds the whole part recursively by
 * splitting off billions, millions, thousands and hundreds, and each word ends in a blank.
 * NumToLetters adds the cents as a rounded figure over 100. Amounts outside 1 to kUpperBound, NaN
 * and infinity give only the cents text.
 */
#include "data/numtoletters.h"

#include <cmath>

namespace kx {

namespace {

const char *const kOnes[]
    = {"", "One ", "Two ", "Three ", "Four ", "Five ", "Six ", "Seven ", "Eight ", "Nine "};
const char *const kTeens[] = {"Ten ",     "Eleven ",  "Twelve ",    "Thirteen ", "Fourteen ",
                              "Fifteen ", "Sixteen ", "Seventeen ", "Eighteen ", "Nineteen "};
const char *const kTens[] = {"",       "",       "Twenty ",  "Thirty ", "Forty ",
                             "Fifty ", "Sixty ", "Seventy ", "Eighty ", "Ninety "};

// The upper bound is compared in extended precision, like the amounts it guards.
constexpr long double kUpperBound = 4294967295.99L;

// Rounds to the nearest integer, halves to the even neighbour.
long double roundHalfEven(long double x)
{
    const long double lower = std::floor(x);
    const long double diff = x - lower;
    if (diff > 0.5L)
        return lower + 1;
    if (diff < 0.5L)
        return lower;
    // Exact halves go to the even neighbour: 2.5 gives 2, and 3.5 gives 4 because fmod(3, 2) is 1.
    return std::fmod(lower, 2.0L) == 0 ? lower : lower + 1;
}

QString centsText(long double fraction)
{
    // A fraction of 0.125 gives 12.5 cents, which rounds to 12, so the result is "12/100 Only".
    const long double cents = roundHalfEven(fraction * 100.0L);
    return QString::number(static_cast<long long>(cents)) + QStringLiteral("/100 Only");
}

} // namespace

QString wholeNumberWords(std::uint32_t n)
{
    // Zero gives an empty string, so a round part adds no "Zero": 20 is "Twenty ".
    if (n == 0)
        return QString();
    if (n < 10)
        return QString::fromLatin1(kOnes[n]);
    if (n < 20)
        return QString::fromLatin1(kTeens[n - 10]);
    if (n < 100)
        return QString::fromLatin1(kTens[n / 10]) + wholeNumberWords(n % 10);
    if (n < 1000)
        return wholeNumberWords(n / 100) + QStringLiteral("Hundred ") + wholeNumberWords(n % 100);
    if (n < 1000000)
        return wholeNumberWords(n / 1000) + QStringLiteral("Thousand ")
            + wholeNumberWords(n % 1000);
    if (n < 1000000000)
        return wholeNumberWords(n / 1000000) + QStringLiteral("Million ")
            + wholeNumberWords(n % 1000000);
    return wholeNumberWords(n / 1000000000) + QStringLiteral("Billion ")
        + wholeNumberWords(n % 1000000000);
}

QString NumToLetters(double number)
{
    if (std::isnan(number))
        return centsText(0);
    const long double value = number;
    long double whole = 0;
    const long double fraction = std::modf(value, &whole);
    // The bound floors to the largest uint32, so the cast is in range. For example, 1234.5 gives
    // "One Thousand Two Hundred Thirty Four and Cents 50/100 Only".
    if (value >= 1 && value <= kUpperBound) {
        QString text = wholeNumberWords(static_cast<std::uint32_t>(whole));
        if (fraction != 0)
            return text + QStringLiteral("and Cents ") + centsText(fraction);
        return text + QStringLiteral("Only");
    }
    // Infinite amounts have no fractional part to speak of.
    return centsText(std::isinf(number) ? 0 : fraction);
}

} // namespace kx
