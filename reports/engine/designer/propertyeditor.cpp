/*
 * Shows and edits the properties of the current targets as a scrolling form, with one section per
 * group of targets. setSections or setBans rebuilds every editor row from the common properties of
 * each section's targets, then refresh puts the first target's value into each widget while
 * m_refreshing is set. A user edit reaches apply. apply drops a value every target already holds,
 * checks the value against each target, and pushes one SetPropertyCommand for the whole section. A
 * banned property gets a disabled widget and is also refused by apply and editExpression.
 */
#include "reports/engine/designer/propertyeditor.h"

#include "data/prompter.h"
#include "reports/engine/designer/designcommands.h"
#include "reports/engine/designer/designdocument.h"
#include "reports/engine/designer/expressioneditor.h"
#include "reports/engine/reportdatasource.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

namespace {

// A plain text edit that reports its text when it loses the focus.
class CommitTextEdit : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;
    // Called with the whole text on every focus loss, changed or not; apply then drops a value
    // that equals what the targets hold.
    std::function<void(const QString &)> committed;

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        // The base handler runs before the text is reported.
        QPlainTextEdit::focusOutEvent(event);
        if (committed)
            committed(toPlainText());
    }
};

// Draws a 28 by 14 icon filled with the color and framed in grey. An invalid color, which
// OptionalColor uses for none, is drawn as white with a red diagonal from the lower left to the
// upper right corner.
QIcon swatch(const QColor &color)
{
    QPixmap pm(28, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    if (color.isValid()) {
        p.fillRect(pm.rect(), color);
    } else {
        p.fillRect(pm.rect(), Qt::white);
        p.setPen(Qt::red);
        p.drawLine(0, 13, 27, 0);
    }
    p.setPen(Qt::gray);
    // Shrinking the rectangle by one keeps the outline inside the pixmap, whose last pixel is at
    // 27, 13.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}

// Turns a multi-line value into one line for a line edit, so "a\r\nb" becomes "a ¶ b".
QString shownText(const QString &text)
{
    QString t = text;
    // CRLF pairs are folded first, so a Windows line break gives one marker and no stray carriage
    // return.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral(" \u00b6 "));
    return t;
}

} // namespace

PropertyEditor::PropertyEditor(DesignDocument &doc, QWidget *parent)
    : QWidget(parent)
    , m_doc(doc)
{
    setObjectName(QStringLiteral("propertyEditor"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTarget"));
    QFont f = m_title->font();
    f.setBold(true);
    m_title->setFont(f);
    m_title->setMargin(4);
    m_scroll = new QScrollArea(this);
    // Resizable with no horizontal scroll bar, so the forms always take the panel's width and
    // fields grow with it.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_scroll, 1);
    // There are no sections yet, so this gives an empty body and an empty title.
    rebuild();
}

void PropertyEditor::setSections(const QList<Section> &sections)
{
    // Every call throws away all editor widgets and builds new ones. When only the values of the
    // same targets changed, refresh is enough.
    m_sections = sections;
    rebuild();
}

void PropertyEditor::setBans(DesignerBans bans)
{
    // Bans decide whether rows are disabled, so the rows must be built again.
    m_bans = bans;
    rebuild();
}

// Gives the first section whose rows hold the property, or -1 when no row does. apply and
// editExpression use it when they are called with section -1.
int PropertyEditor::sectionOf(const QString &id) const
{
    for (const Row &r : m_rows) {
        if (r.def->id == id)
            return r.section;
    }
    return -1;
}

QWidget *PropertyEditor::editor(const QString &id) const
{
    for (const Row &r : m_rows) {
        if (r.def->id == id)
            return r.editor;
    }
    return nullptr;
}

void PropertyEditor::rebuild()
{
    // Rows are dropped before the old body goes, so no Row keeps pointing at widgets that are
    // being deleted.
    m_rows.clear();
    if (m_body)
        m_body->deleteLater();
    // Made without a parent; setWidget at the end puts it into the scroll area in place of the old
    // body.
    m_body = new QWidget;
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(4, 4, 4, 4);
    QStringList titles;
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections.at(s);
        // A section without targets gets no heading and no rows. s still counts it, so
        // Row::section stays an index into m_sections.
        if (section.targets.isEmpty())
            continue;
        titles.append(section.title);
        // With a single section the heading is left out, because the title label above already
        // shows its title.
        if (m_sections.size() > 1) {
            auto *head = new QLabel(section.title, m_body);
            QFont f = head->font();
            f.setBold(true);
            head->setFont(f);
            layout->addWidget(head);
        }
        QGroupBox *box = nullptr;
        QFormLayout *form = nullptr;
        for (const PropertyDef *def : commonProperties(section.targets)) {
            // A new group box starts whenever the group differs from that of the previous
            // property. The order from commonProperties therefore decides the boxes, and a group
            // that comes back after another one gets a second box.
            if (!box || box->title() != def->group) {
                box = new QGroupBox(def->group, m_body);
                form = new QFormLayout(box);
                form->setContentsMargins(6, 4, 6, 4);
                form->setVerticalSpacing(3);
                form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
                layout->addWidget(box);
            }
            // createEditor hands back the container when there is one, so the label sits beside
            // the editor and its buttons together.
            form->addRow(def->label, createEditor(s, def));
        }
    }
    layout->addStretch(1);
    // The titles of the non-empty sections joined by commas, for example "Page1, Report".
    m_title->setText(titles.join(QStringLiteral(", ")));
    m_scroll->setWidget(m_body);
    // The new widgets are empty until refresh shows the values.
    refresh();
}

// Builds the widget for one property, wires its change signal to apply for this section, records a
// Row and returns the widget for the form.
QWidget *PropertyEditor::createEditor(int section, const PropertyDef *def)
{
    Row row;
    row.section = section;
    row.def = def;
    // A property is banned when any flag of its bannedBy is among the current bans.
    const bool banned = bool(def->bannedBy & m_bans);
    const QString id = def->id;
    // Moves the editor into a horizontal container with a tool button after it and returns the
    // button. The caller reaches the container through the editor's parentWidget.
    auto withButton = [this](QWidget *editor, const QString &buttonText) {
        auto *container = new QWidget(m_body);
        auto *h = new QHBoxLayout(container);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        editor->setParent(container);
        h->addWidget(editor, 1);
        auto *button = new QToolButton(container);
        button->setText(buttonText);
        h->addWidget(button);
        return button;
    };

    switch (def->type) {
    case PropertyType::Text: {
        auto *e = new QLineEdit(m_body);
        connect(e, &QLineEdit::editingFinished, this, [this, e, id, section] {
            // editingFinished comes on Return and on focus loss. m_refreshing keeps values written
            // by showValue from being applied back.
            if (!m_refreshing)
                apply(id, e->text(), section);
        });
        row.editor = e;
        break;
    }
    case PropertyType::MultiLine: {
        auto *e = new CommitTextEdit(m_body);
        e->setFixedHeight(64);
        // A multi-line text is committed only when the editor loses the focus, not on each
        // keystroke.
        e->committed = [this, id, section](const QString &text) {
            if (!m_refreshing)
                apply(id, text, section);
        };
        row.editor = e;
        break;
    }
    case PropertyType::ReportText:
    case PropertyType::Expression: {
        auto *e = new QLineEdit(m_body);
        connect(e, &QLineEdit::editingFinished, this, [this, e, id, section] {
            // showValue makes the edit read-only when the value has several lines. Its text then
            // holds ¶ markers instead of line breaks and must not be written back; such texts are
            // changed through the "..." button.
            if (!m_refreshing && !e->isReadOnly())
                apply(id, e->text(), section);
        });
        QToolButton *b = withButton(e, QStringLiteral("..."));
        b->setObjectName(id + QStringLiteral(".edit"));
        b->setToolTip(QStringLiteral("Open the expression editor"));
        // The button follows the ban on its own, as well as through the container that is disabled
        // further down.
        b->setEnabled(!banned);
        connect(b, &QToolButton::clicked, this,
                [this, id, section] { editExpression(id, section); });
        row.editor = e;
        row.container = e->parentWidget();
        break;
    }
    case PropertyType::Number: {
        auto *e = new QDoubleSpinBox(m_body);
        e->setRange(def->minimum, def->maximum);
        e->setDecimals(2);
        e->setSingleStep(def->suffix == QLatin1String(" pt") ? 0.5 : 0.5);
        e->setSuffix(def->suffix);
        // With keyboard tracking off, valueChanged comes when typing ends. Typing 12 then applies
        // 12 once, not 1 and then 12.
        e->setKeyboardTracking(false);
        connect(e, &QDoubleSpinBox::valueChanged, this, [this, id, section](double v) {
            if (!m_refreshing)
                apply(id, v, section);
        });
        row.editor = e;
        break;
    }
    case PropertyType::Bool: {
        auto *e = new QCheckBox(m_body);
        connect(e, &QCheckBox::toggled, this, [this, id, section](bool on) {
            if (!m_refreshing)
                apply(id, on, section);
        });
        row.editor = e;
        break;
    }
    case PropertyType::Color:
    case PropertyType::OptionalColor: {
        auto *e = new QToolButton(m_body);
        e->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // InstantPopup opens the menu on a plain click, so the button has no action of its own.
        e->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(e);
        menu->addAction(QStringLiteral("Choose..."), this, [this, e, id, section] {
            // showValue keeps the shown color in the "color" property. The dialog starts from it,
            // or from white when there is none.
            const QColor now = e->property("color").value<QColor>();
            const QColor c = QColorDialog::getColor(now.isValid() ? now : QColor(Qt::white), this);
            // A cancelled dialog gives an invalid color, so nothing is applied.
            if (c.isValid())
                apply(id, c, section);
        });
        // Only an optional color offers None, which applies an invalid QColor.
        if (def->type == PropertyType::OptionalColor)
            menu->addAction(QStringLiteral("None"), this,
                            [this, id, section] { apply(id, QColor(), section); });
        e->setMenu(menu);
        row.editor = e;
        break;
    }
    case PropertyType::Choice: {
        auto *e = new QComboBox(m_body);
        e->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        e->setMinimumContentsLength(6);
        e->addItems(def->choices);
        // activated comes only from a user's choice, not from setCurrentIndex in showValue.
        connect(e, &QComboBox::activated, this, [this, e, id, section](int) {
            if (!m_refreshing)
                apply(id, e->currentText(), section);
        });
        row.editor = e;
        break;
    }
    case PropertyType::FontFamily: {
        auto *e = new QFontComboBox(m_body);
        // Not editable, so only a family from the list can be picked.
        e->setEditable(false);
        e->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        e->setMinimumContentsLength(8);
        // currentFontChanged also fires when showValue sets the font; m_refreshing and the signal
        // blocker keep that from being applied.
        connect(e, &QFontComboBox::currentFontChanged, this, [this, id, section](const QFont &f) {
            if (!m_refreshing)
                apply(id, f.family(), section);
        });
        row.editor = e;
        break;
    }
    case PropertyType::DataSet:
    case PropertyType::DataField: {
        auto *e = new QComboBox(m_body);
        e->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        e->setMinimumContentsLength(8);
        // The empty first entry lets the user clear the data set or field.
        e->addItem(QString());
        for (const ReportDataSource *s : m_doc.dataSources()) {
            // DataSet lists the sources' names. DataField lists every field that is not hidden as
            // a field expression of the source name and the alias.
            if (def->type == PropertyType::DataSet) {
                e->addItem(s->userName());
                continue;
            }
            for (const ReportField &f : s->fields()) {
                if (!f.hidden)
                    e->addItem(fieldExpression(s->userName(), f.alias));
            }
        }
        connect(e, &QComboBox::activated, this, [this, e, id, section](int) {
            if (!m_refreshing)
                apply(id, e->currentText(), section);
        });
        row.editor = e;
        break;
    }
    case PropertyType::Image: {
        auto *e = new QLabel(m_body);
        QToolButton *load = withButton(e, QStringLiteral("Load..."));
        load->setObjectName(id + QStringLiteral(".load"));
        // Clear goes into the same container, after Load.
        auto *clear = new QToolButton(e->parentWidget());
        clear->setText(QStringLiteral("Clear"));
        e->parentWidget()->layout()->addWidget(clear);
        connect(load, &QToolButton::clicked, this, [this, id, section] {
            const QString path
                = prompter().openFile(QStringLiteral("Load Picture"),
                                      QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif)"));
            // An empty path means the user cancelled.
            if (path.isEmpty())
                return;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                prompter().error(QStringLiteral("The file %1 cannot be read.").arg(path));
                return;
            }
            // The raw file bytes are the value; apply checks them before they are taken.
            apply(id, file.readAll(), section);
        });
        connect(clear, &QToolButton::clicked, this,
                [this, id, section] { apply(id, QByteArray(), section); });
        row.editor = e;
        row.container = e->parentWidget();
        break;
    }
    }
    // The object name is the property id, which tests use to find the widget.
    row.editor->setObjectName(id);
    // Disabling the container as well turns off its buttons.
    if (banned) {
        row.editor->setEnabled(false);
        if (row.container)
            row.container->setEnabled(false);
        row.editor->setToolTip(QStringLiteral("Not allowed in this report"));
    }
    m_rows.append(row);
    return row.container ? row.container : row.editor;
}

void PropertyEditor::refresh()
{
    // Set around the loop so that change handlers ignore the values written here.
    m_refreshing = true;
    for (const Row &row : m_rows)
        showValue(row);
    m_refreshing = false;
}

// Only the first target's value is shown. With several targets, a different value on the others
// does not show.
void PropertyEditor::showValue(const Row &row)
{
    const QList<PropertyTarget> &targets = m_sections.at(row.section).targets;
    if (targets.isEmpty())
        return;
    const QVariant v = row.def->get(targets.first());
    QWidget *w = row.editor;
    // The editor's signals are blocked while it is set, as well as the m_refreshing guard.
    const QSignalBlocker block(w);
    switch (row.def->type) {
    case PropertyType::Text:
        static_cast<QLineEdit *>(w)->setText(v.toString());
        break;
    case PropertyType::MultiLine:
        // The text is set only when it differs, because setPlainText clears the undo history. A
        // refresh after the user's own commit then leaves the edit as it is.
        if (static_cast<QPlainTextEdit *>(w)->toPlainText() != v.toString())
            static_cast<QPlainTextEdit *>(w)->setPlainText(v.toString());
        break;
    case PropertyType::ReportText:
    case PropertyType::Expression: {
        auto *e = static_cast<QLineEdit *>(w);
        const bool multiLine = v.toString().contains(QLatin1Char('\n'));
        // Texts of several lines are edited in the text editor.
        e->setReadOnly(multiLine);
        e->setText(multiLine ? shownText(v.toString()) : v.toString());
        // With the cursor at 0, a long text shows from its start.
        e->setCursorPosition(0);
        break;
    }
    case PropertyType::Number:
        static_cast<QDoubleSpinBox *>(w)->setValue(v.toDouble());
        break;
    case PropertyType::Bool:
        static_cast<QCheckBox *>(w)->setChecked(v.toBool());
        break;
    case PropertyType::Color:
    case PropertyType::OptionalColor: {
        auto *b = static_cast<QToolButton *>(w);
        const QColor c = v.value<QColor>();
        // Kept for the Choose action, which starts the color dialog from it.
        b->setProperty("color", c);
        b->setIcon(swatch(c));
        b->setText(c.isValid() ? c.name() : QStringLiteral("none"));
        break;
    }
    case PropertyType::Choice:
    case PropertyType::DataSet:
    case PropertyType::DataField: {
        auto *c = static_cast<QComboBox *>(w);
        // A value that is not in the list is appended and selected, so it is still shown.
        int i = c->findText(v.toString());
        if (i < 0) {
            c->addItem(v.toString());
            i = c->count() - 1;
        }
        c->setCurrentIndex(i);
        break;
    }
    case PropertyType::FontFamily:
        static_cast<QFontComboBox *>(w)->setCurrentFont(QFont(v.toString()));
        break;
    case PropertyType::Image: {
        const QByteArray bytes = v.toByteArray();
        const QImage image = QImage::fromData(bytes);
        // The size in KB is rounded up, so 1500 bytes give (1500 + 1023) / 1024 = 2 KB. Bytes that
        // do not decode give a null image, shown as 0 x 0.
        static_cast<QLabel *>(w)->setText(bytes.isEmpty() ? QStringLiteral("(none)")
                                                          : QStringLiteral("%1 x %2, %3 KB")
                                                                .arg(image.width())
                                                                .arg(image.height())
                                                                .arg((bytes.size() + 1023) / 1024));
        break;
    }
    }
}

// Returns true when the value is taken or is already there, and false when the value is refused or
// the property or section is not found.
bool PropertyEditor::apply(const QString &id, const QVariant &value, int section)
{
    // With -1, the section is the first one whose rows hold the property.
    if (section < 0)
        section = sectionOf(id);
    // The definition is looked up by id, not taken from a row, so callers outside the form can
    // also use this.
    const PropertyDef *def = findDesignProperty(id);
    if (!def || section < 0 || section >= m_sections.size())
        return false;
    if (def->bannedBy & m_bans)
        return false;
    const QList<PropertyTarget> targets = m_sections.at(section).targets;
    // same stays true only if every target already holds the value. Numbers are compared after
    // adding 1, because qFuzzyCompare cannot match values near zero: 0 against 1e-13 compares 1
    // with 1.0000000000001, which counts as equal.
    bool same = true;
    for (const PropertyTarget &t : targets) {
        const QVariant now = def->get(t);
        if (def->type == PropertyType::Number)
            same = same && qFuzzyCompare(now.toDouble() + 1, value.toDouble() + 1);
        else
            same = same && now == value;
    }
    if (same)
        return true;
    for (const PropertyTarget &t : targets) {
        const QString problem = checkPropertyValue(m_doc, t, *def, value);
        // Every target is checked before anything changes. The first problem is shown, and refresh
        // puts the stored value back in the widget that holds the refused text.
        if (!problem.isEmpty()) {
            prompter().error(problem);
            refresh();
            return false;
        }
    }
    // One command for all targets, so one undo reverts the change on every selected object.
    m_doc.push(new SetPropertyCommand(m_doc, targets, *def, value));
    return true;
}

void PropertyEditor::editExpression(const QString &id, int section)
{
    if (section < 0)
        section = sectionOf(id);
    const PropertyDef *def = findDesignProperty(id);
    // The same checks as apply: an unknown id, a missing section or a ban does nothing.
    if (!def || section < 0 || (def->bannedBy & m_bans))
        return;
    const QList<PropertyTarget> &targets = m_sections.at(section).targets;
    // ReportText opens the editor in Text mode and anything else in Expression mode. The band that
    // hosts the first target is passed too.
    ExpressionEditor editor(m_doc.report(), m_doc.dataSources(),
                            def->type == PropertyType::ReportText
                                ? ExpressionEditor::Mode::Text
                                : ExpressionEditor::Mode::Expression,
                            hostBandOf(m_doc, targets.first()), this);
    editor.setExpression(def->get(targets.first()).toString());
    if (editor.exec() == QDialog::Accepted)
        apply(id, editor.expression(), section);
}

} // namespace kx
