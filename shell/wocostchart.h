#pragma once

#include <QStringList>
#include <QVariant>
#include <QWidget>

class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QValueAxis;

namespace kx {

class Dataset;

// The "WO Costing Chart" level of the work-order view: a column chart of the six costs of the
// focused work order, read from the rows of WOCOSTSUMMARY (dtCoreDet2) whose KEYID is the work
// order's. Categories are the work-order numbers in ascending order; one series per cost, value
// captions outside the columns written "$,0.00".
class WoCostChart : public QWidget
{
    Q_OBJECT
public:
    WoCostChart(Dataset *costs, QWidget *parent = nullptr);

    // Shows the costs of the work order with this KEYID (an invalid key shows an empty chart).
    void setMasterKey(const QVariant &key);
    void rebuild();

    static QStringList seriesCaptions(); // "Est Process Cost" ... "WO Total Cost"
    static QStringList seriesFields(); // ESTPROCOST ... WOCOST
    static QString valueCaption(double value); // "$1,234.50"

    QChart *chart() const { return m_chart; }
    QValueAxis *valueAxis() const; // the cost axis
    // Scales the cost axis for costs up to maxValue: nice round ticks with labels that differ;
    // with nothing above 0 an empty axis without labels.
    static void scaleValueAxis(QValueAxis *axis, double maxValue);
    // The labels the axis shows at its ticks, bottom up (none when they are hidden).
    static QStringList axisLabels(const QValueAxis *axis);
    QStringList categories() const { return m_categories; }
    QStringList captions() const; // value captions, series by series

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeCaptions();

    Dataset *m_costs;
    QVariant m_key;
    QChart *m_chart;
    QChartView *m_view;
    QStringList m_categories;
    QList<QList<double>> m_values; // [series][category]
    QList<QGraphicsSimpleTextItem *> m_captions;
};

} // namespace kx
