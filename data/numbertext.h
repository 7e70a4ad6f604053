#pragma once

#include <QString>

#include <optional>

namespace kx {

// Numbers as every editing surface reads and writes them (grid cells and the grid's filter row,
// header fields, cards, text handed to a dataset): the separators are always "," between
// groups of three digits (optional) and "." before the decimals, whatever the workstation's
// locale, the same as printed formats (formatFloat).

// A typed number: blanks around it, a sign, a leading "$" and a trailing "%" (left over from a
// display format) are accepted; grouping commas must separate groups of three digits. Empty
// text and anything else ("1.234,5", "12,34", "1e3", "abc") give no number.
std::optional<double> parseNumberText(const QString &text);

// The text an editor starts with: no grouping, "." before the decimals, at most 15 significant
// digits and no trailing zeros ("1234.5", "-0.25", "20").
QString numberEditText(double value);

} // namespace kx
