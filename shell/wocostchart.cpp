/*
 * Draws a bar chart of six cost fields for one work-order key, taken from the rows of a Dataset
 * whose KEYID matches that key. rebuild() runs again whenever the key is set or the dataset opens
 * or closes. It discards the chart's series, axes and caption items, groups the matching rows by
 * work-order number into m_values[series][category], and recreates the bars, both axes and one
 * text item per value. placeCaptions() then puts each item above its bar. It runs again whenever
 * the plot area or the widget size changes, and depends on m_values and m_captions being filled in
 * the same series-then-category order.
 */
#include "shell/wocostchart.h"

#include "data/dataset.h"
#include "data/formatstring.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QMap>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kx {

namespace {
const QColor kSeriesColours[]
    = {QColor(0x4e, 0x79, 0xa7), QColor(0xa0, 0xcb, 0xe8), QColor(0x1d, 0x4f, 0x8f),
       QColor(0xf2, 0x8e, 0x2b), QColor(0xff, 0xbe, 0x7d), QColor(0xc0, 0x5a, 0x0c)};
} // namespace

QStringList WoCostChart::seriesCaptions()
{
    // Same order as seriesFields() and kSeriesColours: index s pairs a caption, a field and a
    // colour.
    return {QStringLiteral("Est Process Cost"),  QStringLiteral("Est Mat Cost"),
            QStringLiteral("WO Total Est Cost"), QStringLiteral("Floor Process Cost"),
            QStringLiteral("Floor Mat Cost"),    QStringLiteral("WO Total Cost")};
}

QStringList WoCostChart::seriesFields()
{
    return {QStringLiteral("ESTPROCOST"), QStringLiteral("ESTMATCOST"), QStringLiteral("WOESTCOST"),
            QStringLiteral("PROCOST"),    QStringLiteral("MATCOST"),    QStringLiteral("WOCOST")};
}

QString WoCostChart::valueCaption(double value)
{
    return formatFloat(QStringLiteral("$,0.00"), value);
}

WoCostChart::WoCostChart(Dataset *costs, QWidget *parent)
    : QWidget(parent)
    , m_costs(costs)
    , m_chart(new QChart)
{
    setObjectName(QStringLiteral("WoCostChart"));
    m_chart->setTitle(QStringLiteral("Work Order Process & Material Cost"));
    m_chart->legend()->setAlignment(Qt::AlignRight);
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_view = new QChartView(m_chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Mapping a value to a position depends on the plot area, so the captions move whenever the
    // chart lays it out again.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { placeCaptions(); });
    if (m_costs) {
        // Opening or closing the costs dataset redraws the chart, so a closed dataset leaves an
        // empty chart.
        connect(m_costs, &Dataset::opened, this, &WoCostChart::rebuild);
        connect(m_costs, &Dataset::closed, this, &WoCostChart::rebuild);
    }
    // Builds the chart at once; with m_key still invalid, that is the empty chart.
    rebuild();
}

void WoCostChart::setMasterKey(const QVariant &key)
{
    m_key = key;
    rebuild();
}

QStringList WoCostChart::captions() const
{
    QStringList out;
    for (const QGraphicsSimpleTextItem *t : m_captions)
        out << t->text();
    return out;
}

void WoCostChart::rebuild()
{
    // removeAllSeries deletes the series together with their bar sets; the axes are handled
    // separately below.
    m_chart->removeAllSeries();
    // A removed axis is no longer the chart's: it is ours to delete.
    for (QAbstractAxis *axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    // The caption items are children of the chart's graphics item, so they are deleted here or
    // each rebuild would add a second set.
    qDeleteAll(m_captions);
    m_captions.clear();
    m_categories.clear();
    m_values.clear();

    const QStringList fields = seriesFields();
    // Rows of this work order, by work-order number ascending.
    QMap<double, QList<double>> byNumber;
    QMap<double, QString> numberText;
    // A null or invalid key or an inactive dataset leaves both maps empty: no categories and six
    // empty series.
    if (m_costs && m_costs->isActive() && m_key.isValid() && !m_key.isNull()) {
        const int keyField = m_costs->fieldIndex(QStringLiteral("KEYID"));
        const int noField = m_costs->fieldIndex(QStringLiteral("WORKORDERNO"));
        // When there is no KEYID column (keyField < 0), the loop stops before the first row.
        for (int r = 0; keyField >= 0 && r < m_costs->recordCount(); ++r) {
            if (m_costs->valueAt(r, keyField).toLongLong() != m_key.toLongLong())
                continue;
            // Without a WORKORDERNO column, the row's index is used as its number.
            const QVariant no = noField >= 0 ? m_costs->valueAt(r, noField) : QVariant(r);
            QList<double> vals;
            for (const QString &f : fields)
                vals << m_costs->valueAt(r, f).toDouble();
            // The map is keyed by the numeric value, so categories sort numerically (2 before 10).
            // A later row with the same number replaces the earlier row's costs.
            byNumber.insert(no.toDouble(), vals);
            numberText.insert(no.toDouble(), no.toString());
        }
    }
    // values() follows the same ascending key order as byNumber, so category c lines up with
    // column c of every series.
    m_categories = numberText.values();
    for (int s = 0; s < fields.size(); ++s) {
        QList<double> row;
        for (const QList<double> &vals : std::as_const(byNumber))
            row << vals.value(s);
        m_values << row;
    }

    auto *series = new QBarSeries;
    // Starting at 0 means negative costs never raise the scale; the largest cost of any series
    // sets the axis.
    double maxValue = 0;
    const QStringList captions = seriesCaptions();
    for (int s = 0; s < captions.size(); ++s) {
        auto *set = new QBarSet(captions[s]);
        set->setColor(kSeriesColours[s]);
        for (double v : std::as_const(m_values[s])) {
            *set << v;
            maxValue = std::max(maxValue, v);
        }
        series->append(set);
    }
    m_chart->addSeries(series);
    auto *categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(m_categories);
    categoryAxis->setTitleText(QStringLiteral("Work Order"));
    categoryAxis->setTitleVisible(!m_categories.isEmpty()); // no work order: an empty axis
    m_chart->addAxis(categoryAxis, Qt::AlignBottom);
    series->attachAxis(categoryAxis);
    auto *valueAxis = new QValueAxis;
    valueAxis->setTitleText(QStringLiteral("Cost"));
    scaleValueAxis(valueAxis, maxValue);
    m_chart->addAxis(valueAxis, Qt::AlignLeft);
    series->attachAxis(valueAxis);

    // One caption per value, appended series by series and then category by category, which is the
    // order placeCaptions() walks.
    for (int s = 0; s < m_values.size(); ++s)
        for (double v : std::as_const(m_values[s])) {
            auto *t = new QGraphicsSimpleTextItem(valueCaption(v), m_chart);
            QFont f = t->font();
            f.setPointSizeF(7.5);
            t->setFont(f);
            m_captions << t;
        }
    placeCaptions();
}

void WoCostChart::scaleValueAxis(QValueAxis *axis, double maxValue)
{
    if (maxValue > 0) {
        // 15% headroom above the tallest bar leaves room for the captions. applyNiceNumbers may
        // then widen the range and change the tick count, so the step below is read back from the
        // axis afterwards.
        axis->setRange(0, maxValue * 1.15);
        axis->applyNiceNumbers();
        // Whole numbers while the ticks lie whole numbers apart, else cents: never the same
        // label twice.
        const double step = axis->max() / std::max(1, axis->tickCount() - 1);
        axis->setLabelFormat(step >= 1 && step == std::floor(step) ? QStringLiteral("%.0f")
                                                                   : QStringLiteral("%.2f"));
        axis->setLabelsVisible(true);
        axis->setTitleVisible(true);
    } else {
        // Nothing to show (no work order, or all its costs 0): an empty axis, no made-up scale.
        axis->setRange(0, 1);
        axis->setLabelsVisible(false);
        axis->setTitleVisible(false);
    }
}

QStringList WoCostChart::axisLabels(const QValueAxis *axis)
{
    QStringList out;
    if (!axis->labelsVisible())
        return out;
    const int ticks = axis->tickCount();
    for (int i = 0; i < ticks; ++i) {
        // Same spacing as scaleValueAxis: min 0, max 1200 and 7 ticks give 0, 200, … 1200.
        const double v = axis->min() + i * (axis->max() - axis->min()) / std::max(1, ticks - 1);
        // Uses the axis's own printf-style labelFormat, so the list matches whatever
        // scaleValueAxis chose.
        out << QString::asprintf(axis->labelFormat().toLatin1().constData(), v);
    }
    return out;
}

QValueAxis *WoCostChart::valueAxis() const
{
    // Returns the first vertical axis that is a QValueAxis, or nullptr if there is none.
    for (QAbstractAxis *a : m_chart->axes(Qt::Vertical))
        if (auto *v = qobject_cast<QValueAxis *>(a))
            return v;
    return nullptr;
}

void WoCostChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Captions are placed in chart coordinates, so they are placed again once the new size is
    // known.
    placeCaptions();
}

void WoCostChart::placeCaptions()
{
    // Above each column: a category spans one unit of the category axis; the bars of the six
    // series share its middle half (the bar width of a bar series).
    auto *series = m_chart->series().isEmpty()
        ? nullptr
        : qobject_cast<QBarSeries *>(m_chart->series().constFirst());
    if (!series)
        return;
    // sets is the number of series, six after every rebuild.
    const int sets = int(m_values.size());
    const double width = series->barWidth();
    int i = 0;
    for (int s = 0; s < sets; ++s)
        for (int c = 0; c < m_values[s].size(); ++c, ++i) {
            // Stops at the end of the caption list so a mismatch in length cannot index past it.
            if (i >= m_captions.size())
                return;
            // The bars of category c span c ± width/2 in axis units, split into sets equal slots,
            // and the caption is centred on slot s. Example: width 0.5, six sets, s 0, c 2 gives x
            // = 2 − 0.25 + 0.25/6 ≈ 1.79.
            const double x = c - width / 2 + (s + 0.5) * width / sets;
            const QPointF top = m_chart->mapToPosition(QPointF(x, m_values[s][c]), series);
            QGraphicsSimpleTextItem *t = m_captions[i];
            const QRectF b = t->boundingRect();
            // Centred horizontally on the bar, with its bottom 2 pixels above the bar's top.
            t->setPos(top.x() - b.width() / 2, top.y() - b.height() - 2);
        }
}

} // namespace kx
