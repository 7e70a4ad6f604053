/*
 * A dialog for writing an expression or a text. Its left tree is filled once by fillItems; each
 * leaf keeps its insert text, declaration and description in item data roles. Selecting an item
 * shows its declaration and description, and double-clicking inserts it at the cursor. problem()
 * checks the whole edit with checkReportText or checkExpression, depending on the mode, and with
 * the host band. Both Check and OK use it, and OK leaves the dialog open while a problem remains.
 */
#include "reports/engine/designer/expressioneditor.h"

#include "data/prompter.h"
#include "reports/engine/designer/designproperties.h"
#include "reports/engine/designer/expressioncheck.h"
#include "reports/engine/reportdatasource.h"
#include "reports/engine/reportdocument.h"
#include "reports/engine/scriptfunctions.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kx {

// Known category ids get a readable title: "ctMath" gives "ctMath - arithmetic". An unknown id is
// returned unchanged, and an empty one becomes "other".
QString functionCategoryTitle(const QString &category)
{
    static const struct
    {
        const char *id;
        const char *title;
    } known[] = {{"ctConv", "conversion"},    {"ctFormat", "formatting"}, {"ctString", "text"},
                 {"ctDate", "date and time"}, {"ctMath", "arithmetic"},   {"ctOther", "other"}};
    for (const auto &k : known) {
        if (category == QLatin1String(k.id))
            return QStringLiteral("%1 - %2").arg(category, QLatin1String(k.title));
    }
    return category.isEmpty() ? QStringLiteral("other") : category;
}

ExpressionEditor::ExpressionEditor(const ReportDocument &layout,
                                   const QList<ReportDataSource *> &sources,
                                   Mode mode,
                                   const ReportBand *host,
                                   QWidget *parent)
    : QDialog(parent)
    , m_layout(layout)
    , m_sources(sources)
    , m_mode(mode)
    , m_host(host)
{
    setObjectName(QStringLiteral("ExpressionEditor"));
    setWindowTitle(mode == Mode::Text ? QStringLiteral("Text") : QStringLiteral("Expression"));
    resize(760, 480);

    tvItems = new QTreeWidget(this);
    tvItems->setObjectName(QStringLiteral("tvItems"));
    tvItems->setHeaderHidden(true);
    edExpression = new QPlainTextEdit(this);
    edExpression->setObjectName(QStringLiteral("edExpression"));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    edExpression->setFont(mono);
    lblDeclaration = new QLabel(this);
    lblDeclaration->setObjectName(QStringLiteral("lblDeclaration"));
    lblDeclaration->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = lblDeclaration->font();
    bold.setBold(true);
    lblDeclaration->setFont(bold);
    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(
        new QLabel(mode == Mode::Text ? QStringLiteral("Text (expressions in [square brackets]):")
                                      : QStringLiteral("Expression:"),
                   right));
    rightLayout->addWidget(edExpression, 1);
    rightLayout->addWidget(lblDeclaration);
    rightLayout->addWidget(lblDescription);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(tvItems);
    splitter->addWidget(right);
    // The splitter gives extra width to the editor side; the initial sizes 280 + 480 match the
    // 760-pixel dialog width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 480});

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnCheck = buttons->addButton(QStringLiteral("Check"), QDialogButtonBox::ActionRole);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    // accepted goes to the overriding accept, so OK only closes once the check passes.
    connect(buttons, &QDialogButtonBox::accepted, this, &ExpressionEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnCheck, &QPushButton::clicked, this, &ExpressionEditor::check);

    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(splitter, 1);
    layoutBox->addWidget(buttons);

    connect(tvItems, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { showItem(item); });
    connect(tvItems, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { insertItem(item); });
    // Runs last, because it needs tvItems and the members set above.
    fillItems();
}

void ExpressionEditor::fillItems()
{
    // Group headers carry no roles, so insertItem finds an empty insert text and ignores a double
    // click on them.
    auto group = [this](const QString &title) {
        auto *item = new QTreeWidgetItem(tvItems, {title});
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
        return item;
    };
    auto leaf = [](QTreeWidgetItem *parent, const QString &text, const QString &insert,
                   const QString &declaration, const QString &description) {
        auto *item = new QTreeWidgetItem(parent, {text});
        item->setData(0, InsertRole, insert);
        item->setData(0, DeclarationRole, declaration);
        item->setData(0, DescriptionRole, description);
        return item;
    };

    QTreeWidgetItem *dataGroup = group(QStringLiteral("Data"));
    // Data set nodes also have no roles. Hidden fields are left out of the tree, although the
    // check still accepts references to them.
    for (const ReportDataSource *s : m_sources) {
        auto *set = new QTreeWidgetItem(dataGroup, {s->userName()});
        for (const ReportField &f : s->fields()) {
            if (f.hidden)
                continue;
            // A field is inserted and shown as its full reference, for example Invoice."Invoice
            // No".
            const QString expr = fieldExpression(s->userName(), f.alias);
            leaf(set, f.alias, expr, expr,
                 QStringLiteral("Field %1 of the data set %2").arg(f.name, s->userName()));
        }
    }

    QTreeWidgetItem *variables = group(QStringLiteral("Variables"));
    for (const ReportVariable &v : m_layout.variables)
        leaf(variables, v.name, v.name, v.name + QStringLiteral(" = ") + v.expression,
             QStringLiteral("A variable of this report"));
    const struct
    {
        const char *name;
        const char *description;
    } system[] = {{"Page#", "Number of the page being printed"},
                  {"TotalPages#", "Number of pages of the report"},
                  {"Line#", "Row number within the data band being printed"},
                  {"Date", "The date the report was started"},
                  {"Time", "The time the report was started"}};
    for (const auto &v : system)
        leaf(variables, QLatin1String(v.name), QLatin1String(v.name), QLatin1String(v.name),
             QLatin1String(v.description));

    QTreeWidgetItem *aggregates = group(QStringLiteral("Aggregates"));
    const struct
    {
        const char *name;
        const char *declaration;
        const char *description;
    } aggs[] = {{"SUM", "SUM(Expression [, DataBand])",
                 "Sum of the expression over the rows of a data band"},
                {"COUNT", "COUNT([DataBand])", "Number of rows of a data band"},
                {"MIN", "MIN(Expression [, DataBand])", "Smallest value of the expression"},
                {"MAX", "MAX(Expression [, DataBand])", "Largest value of the expression"},
                {"AVG", "AVG(Expression [, DataBand])", "Average of the expression"}};
    // Aggregates are inserted as "SUM()" and so on; the trailing "()" makes insertItem place the
    // cursor between the parentheses.
    for (const auto &a : aggs)
        leaf(aggregates, QLatin1String(a.name), QLatin1String(a.name) + QStringLiteral("()"),
             QLatin1String(a.declaration),
             QLatin1String(a.description)
                 + QStringLiteral("; it starts again where it is shown (group, page, master "
                                  "footer or report)."));

    QTreeWidgetItem *functions = group(QStringLiteral("Functions"));
    QHash<QString, QTreeWidgetItem *> categories;
    for (const ScriptFunction &f : ScriptFunctions::all()) {
        // A reference into the hash, so the node created on a category's first function is stored
        // and reused for the rest; categories appear in the order ScriptFunctions::all gives them.
        QTreeWidgetItem *&category = categories[f.category];
        if (!category)
            category = new QTreeWidgetItem(functions, {functionCategoryTitle(f.category)});
        leaf(category, f.name, f.name + QStringLiteral("()"), f.declaration, f.description);
    }
    tvItems->expandItem(dataGroup);
    tvItems->expandItem(functions);
    // Data, Functions and each category open expanded; Variables and Aggregates stay collapsed.
    for (QTreeWidgetItem *c : categories)
        tvItems->expandItem(c);
}

QTreeWidgetItem *ExpressionEditor::findItem(const QString &text) const
{
    // Searches the whole tree for exact item text and returns the first match, or nullptr when
    // none is found.
    const QList<QTreeWidgetItem *> found
        = tvItems->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void ExpressionEditor::showItem(QTreeWidgetItem *item)
{
    // item is null when the current item is cleared, which blanks both labels.
    lblDeclaration->setText(item ? item->data(0, DeclarationRole).toString() : QString());
    lblDescription->setText(item ? item->data(0, DescriptionRole).toString() : QString());
}

void ExpressionEditor::insertItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    QString insert = item->data(0, InsertRole).toString();
    if (insert.isEmpty())
        return;
    QTextCursor cursor = edExpression->textCursor();
    // Decided before bracketing, because the added ']' would hide the "()" ending.
    const bool call = insert.endsWith(QStringLiteral("()"));
    // In a text, outside square brackets, what is inserted becomes an expression of its own.
    bool bracketed = false;
    // Scans the text before the cursor, counting bracket depth. Quotes only count inside brackets,
    // so an apostrophe in plain text does not start a string. Example: before "Total: [SUM(" the
    // depth is 1 and SUM() is inserted bare; before "Total: " it is 0 and "[SUM()]" is inserted.
    if (m_mode == Mode::Text) {
        const QString before = expression().left(cursor.position());
        int depth = 0;
        QChar quote;
        for (const QChar ch : before) {
            if (!quote.isNull()) {
                if (ch == quote)
                    quote = QChar();
            } else if (depth > 0 && (ch == QLatin1Char('"') || ch == QLatin1Char('\''))) {
                quote = ch;
            } else if (ch == QLatin1Char('[')) {
                ++depth;
            } else if (ch == QLatin1Char(']') && depth > 0) {
                --depth;
            }
        }
        if (depth == 0) {
            insert = QLatin1Char('[') + insert + QLatin1Char(']');
            bracketed = true;
        }
    }
    cursor.insertText(insert);
    // Steps back over ")]" (2) or ")" (1), which leaves the cursor after "(".
    if (call) {
        // Inside the brackets, ready for the arguments.
        cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, bracketed ? 2 : 1);
    }
    // The cursor is a copy; setting it back applies the move to the editor.
    edExpression->setTextCursor(cursor);
    edExpression->setFocus();
}

void ExpressionEditor::setExpression(const QString &expression)
{
    edExpression->setPlainText(expression);
}

QString ExpressionEditor::expression() const
{
    return edExpression->toPlainText();
}

QString ExpressionEditor::problem() const
{
    // The whole text is checked every time, not only the part last inserted.
    return m_mode == Mode::Text ? checkReportText(m_layout, m_sources, expression(), m_host)
                                : checkExpression(m_layout, m_sources, expression(), m_host);
}

bool ExpressionEditor::check()
{
    const QString what = problem();
    if (!what.isEmpty()) {
        // Check reports both outcomes, while accept only reports a failure.
        prompter().error(what);
        return false;
    }
    prompter().information(m_mode == Mode::Text
                               ? QStringLiteral("The text's expressions are correct.")
                               : QStringLiteral("The expression is correct."));
    return true;
}

void ExpressionEditor::accept()
{
    const QString what = problem();
    // On a problem the dialog stays open with the text as it is, so the user can correct it.
    if (!what.isEmpty()) {
        prompter().error(what);
        return;
    }
    QDialog::accept();
}

} // namespace kx
