#pragma once

#include <QString>

#include <cstdint>

namespace kx {

// English words for a whole number 0..4294967295, each word followed by one blank, no hyphens
// and nothing between the hundreds and the rest ("One Hundred Five "). 0 gives the empty text.
QString wholeNumberWords(std::uint32_t n);

// An amount in words for printed documents: the words of the whole units, then the cents as a
// fraction of 100, ending in "Only" ("One Thousand Two Hundred Thirty Four and Cents 56/100 Only").
// Amounts from 1 to 4294967295.99 get words; anything else (below 1, negative, above the bound)
// gives only the cents of its fractional part ("50/100 Only", "-25/100 Only", "0/100 Only").
// Cents are the fractional part times 100 rounded half to even. A value that is not a number
// gives "0/100 Only".
QString NumToLetters(double number);

} // namespace kx
