#pragma once

#include "reports/engine/reportdocument.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace kx {

class ReportDataSource;

// Title and description of the report.
class ReportOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReportOptionsDialog(const ReportDocument &layout, QWidget *parent = nullptr);
    QString title() const;
    QString description() const;

    QLineEdit *edTitle = nullptr;
    QPlainTextEdit *edDescription = nullptr;
};

// The report's variables: named expressions every other expression can use. OK checks the
// names (letters, digits and underscores, each once) and every expression.
class VariablesDialog : public QDialog
{
    Q_OBJECT
public:
    VariablesDialog(const ReportDocument &layout,
                    const QList<ReportDataSource *> &sources,
                    QWidget *parent = nullptr);

    QList<ReportVariable> variables() const;
    void setVariables(const QList<ReportVariable> &variables);
    // Problem with the variables as they stand; empty when they are fine.
    QString problem() const;
    void accept() override;

    void addVariable();
    void removeVariable();
    void editExpression(); // of the current row, in the expression editor

    QTableWidget *tvVariables = nullptr;

private:
    const ReportDocument &m_layout;
    QList<ReportDataSource *> m_sources;
};

// What the report runs over: the data set of each data band and the condition of each group
// header, on every page.
class ReportDataDialog : public QDialog
{
    Q_OBJECT
public:
    ReportDataDialog(const ReportDocument &layout,
                     const QList<ReportDataSource *> &sources,
                     QWidget *parent = nullptr);

    struct Change
    {
        ReportBand *band = nullptr;
        QString property; // "band.dataSet" or "band.condition"
        QString value;
    };
    // The values that differ from the layout's.
    QList<Change> changes() const;
    QString problem() const;
    void accept() override;

    QTableWidget *tvBands = nullptr;

private:
    const ReportDocument &m_layout;
    QList<ReportDataSource *> m_sources;
    QList<ReportBand *> m_bands;
};

} // namespace kx
