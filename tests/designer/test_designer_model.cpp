// The designer's layout commands (every change undone and redone exactly, the same objects put
// back) and the expression check the designer runs before it accepts an expression.
#include "reports/engine/designer/designcommands.h"
#include "reports/engine/designer/designdocument.h"
#include "reports/engine/designer/designproperties.h"
#include "reports/engine/designer/expressioncheck.h"
#include "reports/engine/memorydatasource.h"
#include "reports/engine/scriptfunctions.h"

#include <gtest/gtest.h>

using namespace kx;

namespace {

// Serialises the whole report to bytes. Equal bytes are the tests' measure of "the same layout",
// so a change to any saved field shows up in a comparison.
QByteArray xml(const ReportDocument &doc)
{
    return doc.saveToBytes(false);
}

// Looks up a property definition by id. A mistyped id fails the test with the id in the message.
const PropertyDef &prop(const char *id)
{
    const PropertyDef *d = findDesignProperty(QLatin1String(id));
    EXPECT_NE(d, nullptr) << id;
    return *d;
}

// Builds a one-element list owning a new object of type T with the given name and geometry. This
// is the form InsertObjectsCommand takes; the list is moved into the command.
template<class T>
std::vector<std::unique_ptr<ReportObject>> one(const QString &name, const QRectF &r)
{
    std::vector<std::unique_ptr<ReportObject>> list;
    auto o = std::make_unique<T>();
    o->name = name;
    o->geometry = r;
    list.push_back(std::move(o));
    return list;
}

} // namespace

// Builds a layout step by step through the commands, then undoes every step and redoes it,
// comparing the whole layout with what it was after each step.
TEST(DesignerCommands, EveryStepUndoesAndRedoesExactly)
{
    // The designer works on its own report, loaded from a document holding one page; every command
    // below acts on that report.
    DesignDocument doc;
    ReportDocument start;
    start.addPage();
    doc.reset(start);
    ReportPage *page = doc.report().pages.front().get();
    // states[0] is the layout before any command, so states[i] ends up as the layout after step i.
    QList<QByteArray> states {xml(doc.report())};
    // Pushing a command also runs it, so the snapshot taken right after the push is the layout
    // after that step.
    auto step = [&](QUndoCommand *c) {
        doc.push(c);
        states.append(xml(doc.report()));
    };

    auto *addHeader = new AddBandCommand(
        doc, page, 0,
        std::make_unique<ReportBand>(BandType::PageHeader, QStringLiteral("Header"), 20),
        QStringLiteral("band"));
    // The band pointer is taken before the push, while the command owns the band. The same pointer
    // is later compared with what undo and redo give back.
    ReportBand *header = addHeader->band();
    step(addHeader);
    auto *addLines = new AddBandCommand(
        doc, page, 1,
        std::make_unique<ReportBand>(BandType::MasterData, QStringLiteral("Lines"), 6),
        QStringLiteral("band"));
    ReportBand *lines = addLines->band();
    step(addLines);
    step(new SetPropertyCommand(doc, {PropertyTarget(lines)}, prop("band.dataSet"),
                                QStringLiteral("Invoice")));
    auto *insertTitle = new InsertObjectsCommand(
        doc, header, one<TextObject>(QStringLiteral("Title"), {0, 0, 60, 8}),
        QStringLiteral("text"));
    ReportObject *title = insertTitle->objects().first();
    step(insertTitle);
    step(new SetPropertyCommand(doc, {PropertyTarget(title)}, prop("text.text"),
                                QStringLiteral("Invoice [Invoice.\"Invoice No\"]")));
    step(new SetPropertyCommand(doc, {PropertyTarget(title)}, prop("font.size"), 16.0));
    step(new SetPropertyCommand(doc, {PropertyTarget(title)}, prop("object.fill"),
                                QColor(Qt::yellow)));
    auto *insertRule = new InsertObjectsCommand(
        doc, header, one<LineObject>(QStringLiteral("Rule"), {0, 15, 180, 0}),
        QStringLiteral("line"));
    ReportObject *rule = insertRule->objects().first();
    step(insertRule);
    auto *insertBox = new InsertObjectsCommand(
        doc, header, one<RectObject>(QStringLiteral("Box"), {100, 2, 30, 10}),
        QStringLiteral("rect"));
    ReportObject *box = insertBox->objects().first();
    step(insertBox);
    step(new InsertObjectsCommand(doc, lines,
                                  one<PictureObject>(QStringLiteral("Logo"), {0, 0, 20, 6}),
                                  QStringLiteral("picture")));
    // The third field is null here, while the move below names the band the box goes to.
    step(new MoveObjectsCommand(doc, {{title, QRectF(5, 1, 60, 8), nullptr}},
                                QStringLiteral("Move")));
    // Across bands: the box leaves the header for the data band.
    step(
        new MoveObjectsCommand(doc, {{box, QRectF(150, 0, 30, 6), lines}}, QStringLiteral("Move")));
    step(new SetPropertyCommand(doc, {PropertyTarget(page)}, prop("page.paper"),
                                QStringLiteral("A5")));
    step(new SetPropertyCommand(doc, {PropertyTarget(page)}, prop("page.orientation"),
                                QStringLiteral("Landscape")));
    // Sets the title's z-order with the flag true.
    step(new ZOrderCommand(doc, {title}, true));
    // Moves the data band to index 0, ahead of the header.
    step(new MoveBandCommand(doc, lines, 0));
    step(new SetVariablesCommand(doc, {{QStringLiteral("Twice"), QStringLiteral("2 * 2")}}));
    // Removes the rule and the title together; the title must still come back into the header when
    // this is undone.
    step(new RemoveObjectsCommand(doc, {rule, title}));
    step(new AddPageCommand(doc, 1, std::make_unique<ReportPage>()));
    step(new RemoveBandCommand(doc, header));

    // Every step changed something.
    for (qsizetype i = 1; i < states.size(); ++i)
        EXPECT_NE(states.at(i), states.at(i - 1)) << "step " << i;
    // Walks back from the last step. After undoing step i the layout must equal the snapshot
    // before it. ASSERT stops at the first mismatch, since every later comparison would fail too.
    for (qsizetype i = states.size() - 1; i > 0; --i) {
        doc.undoStack().undo();
        ASSERT_EQ(xml(doc.report()), states.at(i - 1)) << "undo of step " << i;
    }
    // With every step undone the stack is back where reset left it, so the document counts as
    // unmodified.
    EXPECT_FALSE(doc.isModified());
    for (qsizetype i = 1; i < states.size(); ++i) {
        doc.undoStack().redo();
        ASSERT_EQ(xml(doc.report()), states.at(i)) << "redo of step " << i;
    }
    // The same objects came back, not copies.
    doc.undoStack().setIndex(0);
    // There are 20 steps, so the index is 17. Redoing from 0 up to there reinserts the title and
    // box, then stops after the variables step and before the removals, page add and band removal.
    doc.undoStack().setIndex(doc.undoStack().count() - 3);
    // The original title pointer is found in the original header band. This shows redo put back
    // the object the command first held.
    EXPECT_EQ(doc.bandOf(title), header);
    EXPECT_EQ(doc.bandOf(box), lines);
}

TEST(DesignerCommands, PaperNamesAndSizesComeBackTogether)
{
    DesignDocument doc;
    ReportDocument start;
    start.addPage();
    doc.reset(start);
    ReportPage *page = doc.report().pages.front().get();

    doc.push(new SetPropertyCommand(doc, {PropertyTarget(page)}, prop("page.paper"),
                                    QStringLiteral("Letter")));
    // Choosing a named paper also sets its size, here 215.9 wide for Letter.
    EXPECT_DOUBLE_EQ(page->paperWidth, 215.9);
    // A size of its own makes the paper "Custom"; undo gives back the name with its size.
    doc.push(new SetPropertyCommand(doc, {PropertyTarget(page)}, prop("page.width"), 200.0));
    EXPECT_EQ(page->paper, QStringLiteral("Custom"));
    doc.undoStack().undo();
    // Undo of the width change restores the name and the width together, not only the number that
    // was set.
    EXPECT_EQ(page->paper, QStringLiteral("Letter"));
    EXPECT_DOUBLE_EQ(page->paperWidth, 215.9);
    // The second undo returns to a new page's paper, which this test shows is A4 at 210 by 297.
    doc.undoStack().undo();
    EXPECT_EQ(page->paper, QStringLiteral("A4"));
    EXPECT_DOUBLE_EQ(page->paperWidth, 210);
    EXPECT_DOUBLE_EQ(page->paperHeight, 297);
}

TEST(DesignerCommands, HeldArrowKeyIsOneStepAndSeparatePressesAreNot)
{
    DesignDocument doc;
    ReportDocument start;
    ReportBand *band = start.addPage()->addBand(BandType::MasterData, QStringLiteral("B"), 10);
    TextObject *t = band->add<TextObject>(QStringLiteral("T"), QRectF(0, 0, 10, 5));
    doc.reset(start);
    // The report copied in by reset holds its own objects, so the test finds T again in the
    // designer's report.
    t = static_cast<TextObject *>(doc.report().findObject(QStringLiteral("T")));

    // Each nudge moves T right by dx and passes key as the command's last argument. Consecutive
    // moves with the same key merge into one undo step.
    auto nudge = [&](double dx, int key) {
        doc.push(new MoveObjectsCommand(doc, {{t, t->geometry.translated(dx, 0), nullptr}},
                                        QStringLiteral("Move"), key));
    };
    // Three presses with key 1 become one step taking x from 0 to 3. Key 2 starts a second step
    // from 3 to 4, so the stack holds 2 commands.
    nudge(1, 1);
    nudge(1, 1);
    nudge(1, 1);
    nudge(1, 2);
    EXPECT_EQ(doc.undoStack().count(), 2);
    EXPECT_DOUBLE_EQ(t->geometry.x(), 4);
    doc.undoStack().undo();
    EXPECT_DOUBLE_EQ(t->geometry.x(), 3);
    doc.undoStack().undo();
    EXPECT_DOUBLE_EQ(t->geometry.x(), 0);
}

TEST(DesignerProperties, RefusesWhatWouldBreakTheLayout)
{
    DesignDocument doc;
    ReportDocument start;
    ReportPage *page = start.addPage();
    ReportBand *band
        = start.pages.front()->addBand(BandType::MasterData, QStringLiteral("Lines"), 10);
    band->add<TextObject>(QStringLiteral("First"), QRectF(0, 0, 10, 5));
    band->add<TextObject>(QStringLiteral("Second"), QRectF(0, 0, 10, 5));
    doc.reset(start);
    // Targets must point into the designer's report after reset, not into start.
    page = doc.report().pages.front().get();
    band = page->bands.front().get();
    ReportObject *second = doc.report().findObject(QStringLiteral("Second"));

    // Each case gives a target, a property and a value. Problem is a substring the rejection
    // message must contain; an empty problem means the value is accepted. The cases show that
    // "first" clashes with "First", so the name check ignores case. An object may not take a
    // band's name either. An object may keep its own name or have none, while a band must have
    // one. A 150 left margin fits the page but 200 does not. Text with an unclosed bracket counts
    // as plain text.
    const struct
    {
        PropertyTarget target;
        const char *property;
        QVariant value;
        const char *problem; // part of the message; empty: accepted
    } cases[] = {
        {second, "object.name", QStringLiteral("first"), "already used"},
        {second, "object.name", QStringLiteral("Lines"), "already used"},
        {second, "object.name", QStringLiteral("two words"), "not a valid name"},
        {second, "object.name", QStringLiteral("Second"), ""},
        {second, "object.name", QString(), ""},
        {band, "band.name", QString(), "needs a name"},
        {page, "page.marginLeft", 150.0, ""},
        {page, "page.marginLeft", 200.0, "no room"},
        {page, "page.width", 5.0, "too small"},
        {page, "page.paper", QStringLiteral("Napkin"), "Unknown paper"},
        {second, "font.size", 600.0, "between"},
        {second, "text.text", QStringLiteral("Total [Nothing.\"X\"]"), "no data set"},
        {second, "text.text", QStringLiteral("Plain text [not closed"), ""},
        {band, "band.dataSet", QStringLiteral("Elsewhere"), "no data set"},
    };
    for (const auto &c : cases) {
        const QString problem = checkPropertyValue(doc, c.target, prop(c.property), c.value);
        // The first character tells the two kinds of case apart: '\0' means the value must be
        // accepted.
        if (*c.problem)
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem)))
                << c.property << " " << c.value.toString().toStdString() << ": "
                << problem.toStdString();
        else
            EXPECT_TRUE(problem.isEmpty()) << c.property << ": " << problem.toStdString();
    }
}

// singleFieldOfText returns the field inside the brackets only when the whole text is one
// bracketed field. Surrounding words or an expression of two fields give an empty result. A data
// set name may contain a space.
TEST(DesignerProperties, DataFieldIsTheTextsSingleField)
{
    EXPECT_EQ(singleFieldOfText(QStringLiteral("[Invoice.\"Invoice No\"]")),
              QStringLiteral("Invoice.\"Invoice No\""));
    EXPECT_EQ(singleFieldOfText(QStringLiteral("[Sales Person.\"Phone No\"]")),
              QStringLiteral("Sales Person.\"Phone No\""));
    EXPECT_TRUE(singleFieldOfText(QStringLiteral("No [Invoice.\"Invoice No\"]")).isEmpty());
    EXPECT_TRUE(singleFieldOfText(QStringLiteral("[Invoice.\"A\" + Invoice.\"B\"]")).isEmpty());
}

TEST(DesignerExpressions, ChecksAsTheReportWouldRunThem)
{
    // This object stays alive for the whole test, while the case calling NumToLetters is checked.
    NumToLettersFunction numToLetters;
    // Fields are given as internal name, display name and, for KEYID, true to hide it. Expressions
    // refer to fields by display name, as in Invoice."Invoice No".
    MemoryDataSource invoice(
        QStringLiteral("Invoice"),
        QList<ReportField> {{QStringLiteral("INVNO"), QStringLiteral("Invoice No")},
                            {QStringLiteral("KEYID"), QStringLiteral("KEYID"), true},
                            {QStringLiteral("AMOUNT"), QStringLiteral("Amount")}});
    MemoryDataSource person(QStringLiteral("Sales Person"),
                            QStringList {QStringLiteral("Phone No")});
    const QList<ReportDataSource *> sources {&invoice, &person};
    ReportDocument layout;
    // This band reads the Invoice data set. It is passed as the band in whose context each
    // expression is checked, and it is the band that SUM(..., Lines) names.
    ReportBand *lines = layout.addPage()->addBand(BandType::MasterData, QStringLiteral("Lines"), 6);
    lines->dataSet = QStringLiteral("Invoice");
    // The variable Subtotal is what lets NumToLetters(Subtotal) pass, while the unknown name Rate
    // is reported.
    layout.variables.append(
        {QStringLiteral("Subtotal"), QStringLiteral("SUM(Invoice.\"Amount\")")});

    // Each failing case names the exact fault in its message: the misspelt field, the unknown data
    // set, the unknown band, a nested aggregate, a syntax error, an undefined name or an unclosed
    // string. An endless loop is reported as not coming to an end instead of hanging the check.
    const struct
    {
        const char *expression;
        const char *problem; // part of the message; empty: sound
    } cases[] = {
        {"", ""},
        {"Invoice.\"Invoice No\"", ""},
        {"Invoice.\"KEYID\"", ""}, // hidden from the designer, still readable
        {"Sales Person.\"Phone No\" + ' ext'", ""},
        {"SUM(Invoice.\"Amount\", Lines) * 1.1", ""},
        {"NumToLetters(Subtotal)", ""},
        {"IIf(Page# > 1, 'cont.', '') + TotalPages#", ""},
        {"FormatDateTime('dd/MM/yyyy', Date)", ""},
        {"Invoice.\"Amount\".toFixed(2)", ""}, // fails on NULL only at check time: fine
        {"Invoice.\"Invoce No\"", "has no field \"Invoce No\""},
        {"Customer.\"Name\"", "no data set \"Customer\""},
        {"SUM(Invoice.\"Amount\", Nowhere)", "no band named \"Nowhere\""},
        {"SUM(COUNT(Lines))", "cannot contain another aggregate"},
        {"Invoice.\"Amount\" *", "SyntaxError"},
        {"Invoice.\"Amount\" * Rate", "Rate"},
        {"'unclosed", "not closed"},
        {"(function() { while (true) {} })()", "does not come to an end"},
    };
    for (const auto &c : cases) {
        const QString problem
            = checkExpression(layout, sources, QString::fromUtf8(c.expression), lines);
        if (*c.problem)
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem)))
                << c.expression << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.isEmpty()) << c.expression << ": " << problem.toStdString();
    }
    // checkReportText checks each bracketed part of a text as an expression and reports the first
    // problem found.
    EXPECT_TRUE(
        checkReportText(layout, sources, QStringLiteral("No [Invoice.\"Invoice No\"] of [Page#]"))
            .isEmpty());
    // The bracketed field is checked against the Invoice source, which has no field Total.
    EXPECT_TRUE(checkReportText(layout, sources, QStringLiteral("Total [Invoice.\"Total\"]"))
                    .contains(QStringLiteral("no field \"Total\"")));
    // An unclosed bracket leaves the text as plain words, so nothing is reported; this matches the
    // text.text case above.
    EXPECT_TRUE(checkReportText(layout, sources, QStringLiteral("[ not an expression")).isEmpty());
}
