/*
 * Provides three modal dialogs for report-wide settings: title and description, report variables,
 * and the data set or group condition of bands. Each fills widgets from the given layout and hands
 * its results back through accessors (title(), description(), variables(), changes()) for the
 * caller to read after exec. The variables and report data dialogs override accept(): problem()
 * checks the edited values with checkExpression against the layout and the sources, reports the
 * first problem through prompter() and keeps the dialog open. None of them changes the layout
 * itself.
 */
#include "reports/engine/designer/designerdialogs.h"

#include "data/prompter.h"
#include "reports/engine/designer/designdocument.h"
#include "reports/engine/designer/expressioncheck.h"
#include "reports/engine/designer/expressioneditor.h"
#include "reports/engine/reportdatasource.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kx {

namespace {

QDialogButtonBox *okCancel(QDialog *dialog)
{
    // Because QDialog::accept is virtual, the OK button runs the accept() overrides below and so
    // their checks.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// ------------------------------------------------------------------ report options

ReportOptionsDialog::ReportOptionsDialog(const ReportDocument &layout, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportOptionsDialog"));
    setWindowTitle(QStringLiteral("Report Options"));
    // The fields are filled from the layout. title() and description() read the widgets directly,
    // so the caller reads them after exec.
    edTitle = new QLineEdit(layout.title, this);
    edTitle->setObjectName(QStringLiteral("edTitle"));
    edDescription = new QPlainTextEdit(layout.description, this);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Title"), edTitle);
    form->addRow(QStringLiteral("Description"), edDescription);
    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(form);
    layoutBox->addWidget(okCancel(this));
    resize(460, 260);
}

QString ReportOptionsDialog::title() const
{
    return edTitle->text();
}

QString ReportOptionsDialog::description() const
{
    return edDescription->toPlainText();
}

// ------------------------------------------------------------------ variables

VariablesDialog::VariablesDialog(const ReportDocument &layout,
                                 const QList<ReportDataSource *> &sources,
                                 QWidget *parent)
    : QDialog(parent)
    , m_layout(layout)
    , m_sources(sources)
{
    setObjectName(QStringLiteral("VariablesDialog"));
    setWindowTitle(QStringLiteral("Variables"));
    // The table starts with no rows and is filled by setVariables, with column 0 for the name and
    // column 1 for the expression.
    tvVariables = new QTableWidget(0, 2, this);
    tvVariables->setObjectName(QStringLiteral("tvVariables"));
    tvVariables->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Expression")});
    tvVariables->horizontalHeader()->setStretchLastSection(true);
    tvVariables->verticalHeader()->hide();
    tvVariables->setColumnWidth(0, 140);
    auto *add = new QPushButton(QStringLiteral("Add"), this);
    auto *remove = new QPushButton(QStringLiteral("Remove"), this);
    auto *edit = new QPushButton(QStringLiteral("Expression..."), this);
    connect(add, &QPushButton::clicked, this, &VariablesDialog::addVariable);
    connect(remove, &QPushButton::clicked, this, &VariablesDialog::removeVariable);
    connect(edit, &QPushButton::clicked, this, &VariablesDialog::editExpression);
    auto *side = new QVBoxLayout;
    side->addWidget(add);
    side->addWidget(remove);
    side->addWidget(edit);
    side->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(tvVariables, 1);
    top->addLayout(side);
    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(top, 1);
    layoutBox->addWidget(okCancel(this));
    setVariables(layout.variables);
    resize(620, 320);
}

void VariablesDialog::setVariables(const QList<ReportVariable> &variables)
{
    // Dropping all rows first makes setVariables replace the table rather than append to it.
    tvVariables->setRowCount(0);
    for (const ReportVariable &v : variables) {
        const int row = tvVariables->rowCount();
        tvVariables->insertRow(row);
        tvVariables->setItem(row, 0, new QTableWidgetItem(v.name));
        tvVariables->setItem(row, 1, new QTableWidgetItem(v.expression));
    }
}

QList<ReportVariable> VariablesDialog::variables() const
{
    QList<ReportVariable> list;
    for (int row = 0; row < tvVariables->rowCount(); ++row) {
        ReportVariable v;
        // Names are trimmed and expressions are not. A missing cell gives an empty string.
        v.name
            = tvVariables->item(row, 0) ? tvVariables->item(row, 0)->text().trimmed() : QString();
        v.expression = tvVariables->item(row, 1) ? tvVariables->item(row, 1)->text() : QString();
        list.append(v);
    }
    return list;
}

// Picks the first VariableN not already used, ignoring case: with Variable1 and variable2 present,
// it adds Variable3 with an empty expression and selects its name cell.
void VariablesDialog::addVariable()
{
    QStringList names;
    for (const ReportVariable &v : variables())
        names.append(v.name);
    QString name;
    for (int n = 1;; ++n) {
        name = QStringLiteral("Variable%1").arg(n);
        if (!names.contains(name, Qt::CaseInsensitive))
            break;
    }
    const int row = tvVariables->rowCount();
    tvVariables->insertRow(row);
    tvVariables->setItem(row, 0, new QTableWidgetItem(name));
    tvVariables->setItem(row, 1, new QTableWidgetItem(QString()));
    tvVariables->setCurrentCell(row, 0);
}

void VariablesDialog::removeVariable()
{
    const int row = tvVariables->currentRow();
    // Does nothing when no row is current.
    if (row >= 0)
        tvVariables->removeRow(row);
}

void VariablesDialog::editExpression()
{
    const int row = tvVariables->currentRow();
    if (row < 0)
        return;
    // The editor sees the unsaved variable list, so the expression can refer to variables added in
    // this dialog. Every row gets both items from setVariables or addVariable, so item(row, 1)
    // exists.
    ReportDocument probe = m_layout;
    probe.variables = variables();
    ExpressionEditor editor(probe, m_sources, ExpressionEditor::Mode::Expression, nullptr, this);
    editor.setExpression(tvVariables->item(row, 1)->text());
    if (editor.exec() == QDialog::Accepted)
        tvVariables->item(row, 1)->setText(editor.expression());
}

QString VariablesDialog::problem() const
{
    // A name must match the identifier pattern. Name form, duplicates ignoring case and empty
    // expressions are checked row by row, and the first problem is returned.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QList<ReportVariable> list = variables();
    QStringList names;
    for (const ReportVariable &v : list) {
        if (!identifier.match(v.name).hasMatch())
            return QStringLiteral("\"%1\" is not a valid variable name: use letters, digits and "
                                  "underscores, starting with a letter.")
                .arg(v.name);
        if (names.contains(v.name, Qt::CaseInsensitive))
            return QStringLiteral("There are two variables named \"%1\".").arg(v.name);
        names.append(v.name);
        if (v.expression.trimmed().isEmpty())
            return QStringLiteral("The variable \"%1\" has no expression.").arg(v.name);
    }
    // Variables are added to the probe one at a time, so a variable that uses one listed after it
    // is reported.
    ReportDocument probe = m_layout;
    probe.variables.clear();
    for (const ReportVariable &v : list) {
        // Each variable may use the ones before it and itself (a running value).
        probe.variables.append(v);
        const QString what = checkExpression(probe, m_sources, v.expression);
        if (!what.isEmpty())
            return QStringLiteral("Variable %1: %2").arg(v.name, what);
    }
    return QString();
}

// When a problem is found, the error is shown and the dialog stays open with its edits intact.
void VariablesDialog::accept()
{
    const QString what = problem();
    if (!what.isEmpty()) {
        prompter().error(what);
        return;
    }
    QDialog::accept();
}

// ------------------------------------------------------------------ report data

ReportDataDialog::ReportDataDialog(const ReportDocument &layout,
                                   const QList<ReportDataSource *> &sources,
                                   QWidget *parent)
    : QDialog(parent)
    , m_layout(layout)
    , m_sources(sources)
{
    setObjectName(QStringLiteral("ReportDataDialog"));
    setWindowTitle(QStringLiteral("Report Data"));
    tvBands = new QTableWidget(0, 3, this);
    tvBands->setObjectName(QStringLiteral("tvBands"));
    tvBands->setHorizontalHeaderLabels(
        {QStringLiteral("Band"), QStringLiteral("Kind"), QStringLiteral("Data set / condition")});
    tvBands->horizontalHeader()->setStretchLastSection(true);
    tvBands->verticalHeader()->hide();
    tvBands->setColumnWidth(0, 140);
    tvBands->setColumnWidth(1, 120);
    // Cells cannot be edited directly. Editing happens only through the combo boxes and line edits
    // placed in column 2.
    tvBands->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const auto &p : layout.pages) {
        for (const auto &b : p->bands) {
            // Only data bands and group headers are listed. A data band gets a data set combo and
            // a group header gets a condition field.
            if (!b->isDataBand() && b->type != BandType::GroupHeader)
                continue;
            const int row = tvBands->rowCount();
            tvBands->insertRow(row);
            tvBands->setItem(row, 0, new QTableWidgetItem(b->name));
            tvBands->setItem(row, 1, new QTableWidgetItem(DesignDocument::bandTitle(b->type)));
            if (b->isDataBand()) {
                auto *combo = new QComboBox(tvBands);
                // The first item is empty and then each source name follows. A data set that
                // matches no source is added, so the current value still shows and is kept.
                combo->addItem(QString());
                for (const ReportDataSource *s : sources)
                    combo->addItem(s->userName());
                if (combo->findText(b->dataSet) < 0)
                    combo->addItem(b->dataSet);
                combo->setCurrentText(b->dataSet);
                tvBands->setCellWidget(row, 2, combo);
            } else {
                auto *edit = new QLineEdit(b->condition, tvBands);
                tvBands->setCellWidget(row, 2, edit);
            }
            // m_bands stays row-aligned with the table, and changes() relies on that.
            m_bands.append(b.get());
        }
    }
    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(new QLabel(QStringLiteral("The data set each data band prints a row of, "
                                                   "and the condition that starts a new group:"),
                                    this));
    layoutBox->addWidget(tvBands, 1);
    layoutBox->addWidget(okCancel(this));
    resize(620, 320);
}

// Reports only the values that differ from the band's current field, under the keys "band.dataSet"
// or "band.condition". The bands themselves are not changed.
QList<ReportDataDialog::Change> ReportDataDialog::changes() const
{
    QList<Change> list;
    for (int row = 0; row < m_bands.size(); ++row) {
        ReportBand *b = m_bands.at(row);
        if (auto *combo = qobject_cast<QComboBox *>(tvBands->cellWidget(row, 2))) {
            if (combo->currentText() != b->dataSet)
                list.append({b, QStringLiteral("band.dataSet"), combo->currentText()});
        } else if (auto *edit = qobject_cast<QLineEdit *>(tvBands->cellWidget(row, 2))) {
            if (edit->text() != b->condition)
                list.append({b, QStringLiteral("band.condition"), edit->text()});
        }
    }
    return list;
}

QString ReportDataDialog::problem() const
{
    // Only changed conditions are checked, in the context of their band. Data set changes are not
    // checked.
    for (const Change &c : changes()) {
        if (c.property != QLatin1String("band.condition"))
            continue;
        const QString what = checkExpression(m_layout, m_sources, c.value, c.band);
        if (!what.isEmpty())
            return QStringLiteral("Band %1: %2").arg(c.band->name, what);
    }
    return QString();
}

// As in VariablesDialog, a problem keeps the dialog open after the error is shown.
void ReportDataDialog::accept()
{
    const QString what = problem();
    if (!what.isEmpty()) {
        prompter().error(what);
        return;
    }
    QDialog::accept();
}

} // namespace kx
