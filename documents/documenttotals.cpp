/*
 * Computes the money figures of the editors. columnSum walks every row of a dataset and reads the
 * current row through value() and the other rows through valueAt(). It adds values as scaled
 * integers when the column has decimals or is an integer, and as doubles otherwise.
 * ColumnSum::value() and cents() then turn that sum into a double or a cent amount, while
 * roundToCents() and computeInvoiceTotals() work on plain doubles.
 */
#include "documents/documenttotals.h"

#include "data/dataset.h"

#include <cmath>

namespace kx {

namespace {

double powerOfTen(int n)
{
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

qint64 integerPowerOfTen(int n)
{
    qint64 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

} // namespace

ColumnSum columnSum(const Dataset &ds, const QString &field)
{
    ColumnSum sum;
    const int f = ds.fieldIndex(field);
    if (f < 0)
        return sum;
    const ColumnInfo &info = ds.field(f);
    // A negative scale gives the number of decimals: scale -2 gives 2 decimals and 0.01 steps, and
    // a scale of 0 or more gives none.
    const int decimals = info.scale < 0 ? -info.scale : 0;
    const bool exact = decimals > 0 || info.isInteger();
    sum.exact = exact;
    sum.decimals = decimals;
    const double scale = powerOfTen(decimals);
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QVariant v = r == ds.currentRow() ? ds.value(f) : ds.valueAt(r, f);
        if (!v.isValid() || v.isNull())
            continue;
        sum.hasValue = true;
        if (exact)
            // The value arrived as the scaled integer divided by 10^decimals: this is the
            // integer again.
            sum.units += std::llround(v.toDouble() * scale);
        else
            sum.inexact += v.toDouble();
    }
    return sum;
}

double ColumnSum::value() const
{
    if (!exact)
        return inexact;
    return double(units) / powerOfTen(decimals);
}

double ColumnSum::cents() const
{
    if (!exact)
        return roundToCents(inexact);
    if (decimals <= 2)
        return double(units) / powerOfTen(decimals);
    const qint64 unit = integerPowerOfTen(decimals - 2);
    const qint64 half = unit / 2;
    // The half unit is added to the magnitude before the integer division, so ties round away from
    // zero. With 4 decimals, 12345 units (1.2345) give (12345+50)/100 = 123, or 1.23, and -12350
    // give -(12400/100) = -124, or -1.24.
    const qint64 c = units >= 0 ? (units + half) / unit : -((-units + half) / unit);
    return double(c) / 100.0;
}

double roundToCents(double value)
{
    double scaled = value * 100.0;
    // qint64() truncates toward zero, so adding or subtracting 0.5 first rounds half away from
    // zero: -0.125 gives -12.5, then -13.0, then -0.13.
    scaled = scaled > 0 ? scaled + 0.5 : scaled - 0.5;
    return double(qint64(scaled)) / 100.0;
}

InvoiceTotals computeInvoiceTotals(double gross,
                                   double tax1Percent,
                                   double tax2Percent,
                                   double vatPercent,
                                   double discountPercent,
                                   double shippingFee,
                                   double deposit)
{
    InvoiceTotals t;
    t.gross = gross;
    t.tax1 = tax1Percent / 100.0 * gross;
    t.tax2 = tax2Percent / 100.0 * gross;
    t.vat = vatPercent / 100.0 * gross;
    t.discount = discountPercent / 100.0 * gross;
    t.net = gross + t.tax1 + t.tax2 + t.vat - t.discount + shippingFee - deposit;
    return t;
}

} // namespace kx
