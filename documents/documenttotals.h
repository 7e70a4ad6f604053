#pragma once

#include <QString>
#include <QtGlobal>

namespace kx {

class Dataset;

// The money figures of the document editors, computed the way the database's summary
// procedures compute the same figures, so that an editor and the lists and reports agree to the
// cent.

// The sum of a numeric column over a dataset's rows. Exact numerics (scaled integers, such as
// the line amounts the editors' selects compute) are added exactly, as the database adds them;
// other numbers are added in row order. Rows without a value add nothing.
struct ColumnSum
{
    bool hasValue = false; // some row holds a value
    bool exact = true; // every value was an exact numeric
    qint64 units = 0; // the exact sum in units of the last decimal
    int decimals = 0;
    double inexact = 0; // the sum of values that are not exact numerics

    // The sum as a double, as the database turns an exact sum into DOUBLE PRECISION.
    double value() const;
    // The sum rounded to cents: an exact sum half away from zero in decimal (as the database
    // casts a NUMERIC to NUMERIC(18,2)), any other as roundToCents().
    double cents() const;
};
ColumnSum columnSum(const Dataset &ds, const QString &field);

// A computed amount rounded to cents the way the database casts DOUBLE PRECISION to
// NUMERIC(18,2): value × 100 rounded half away from zero.
double roundToCents(double value);

// The totals of an invoice or cash bill. Every percentage applies to the same gross total (which
// already holds the line taxes and discounts); none is compounded on another. The net total is
// summed from left to right: gross + tax 1 + tax 2 + VAT - discount + shipping fee - deposit.
// Full double precision throughout; what is shown is rounded to cents.
struct InvoiceTotals
{
    double gross = 0;
    double tax1 = 0;
    double tax2 = 0;
    double vat = 0;
    double discount = 0;
    double net = 0;
};
InvoiceTotals computeInvoiceTotals(double gross,
                                   double tax1Percent,
                                   double tax2Percent,
                                   double vatPercent,
                                   double discountPercent,
                                   double shippingFee,
                                   double deposit);

} // namespace kx
