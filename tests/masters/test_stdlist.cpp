// The standard list editor and the record picker against the delivered database.
#include "data/dataset.h"
#include "masters/cardview.h"
#include "masters/recordpicker.h"
#include "masters/stdlists.h"
#include "masters/tfrmstdlist.h"
#include "tests/masters/uitestsupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDesktopServices>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace kx;
using kx::test::whenModal;

// Receives the addresses the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every address passed to open is appended here in call order; the hyperlink test expects
    // exactly one entry after a single click.
    QList<QUrl> urls;
    // Q_INVOKABLE lets QDesktopServices::setUrlHandler call this method by the name "open". The
    // handler receives the address the program built, including the scheme it added.
    Q_INVOKABLE void open(const QUrl &u) { urls << u; }
};

namespace {

// Fixture for the list editor tests. It inherits the database helpers (exec, scalar), the data
// module dm and the prompts recorder used throughout this file.
class StdListTest : public kx::test::DbWidgetTest
{
protected:
    // Builds the INSERT by string substitution, so the name sits between single quotes as given
    // and must itself hold no quote. TELNO is always the same and the folder defaults to 1, the
    // folder new records land in and the picker lists.
    void addCustomer(int key, const char *name, int terms, int folder = 1)
    {
        exec(QStringLiteral("INSERT INTO CUSTOMER (KEYID, CUSTOMERNAME, TELNO, TERMS, KEYFOLDER) "
                            "VALUES (%1, '%2', '555-0100', %3, %4)")
                 .arg(key)
                 .arg(QString::fromLatin1(name))
                 .arg(terms)
                 .arg(folder));
    }
    // Same pattern for payment types. The folder parameter lets the picker test place records in
    // folders 2 and 3 so that only the folder-1 record should appear.
    void addPayType(int key, const char *name, int folder = 1)
    {
        exec(QStringLiteral("INSERT INTO PAYMENTTYPE (KEYID, PAYTYPE, KEYFOLDER) "
                            "VALUES (%1, '%2', %3)")
                 .arg(key)
                 .arg(QString::fromLatin1(name))
                 .arg(folder));
    }
    // Types text into a cell of the current card and leaves it.
    static bool typeInto(CardView *view, const QString &field, const QString &text)
    {
        // editCell fails when the field cannot be edited; a later test shows it failing on a
        // collapsed picker card.
        if (!view->editCell(field))
            return false;
        // Only text fields are handled. A field whose editor is a combo box, as the fixed lists
        // use, makes this helper return false.
        auto *le = qobject_cast<QLineEdit *>(view->activeEditor());
        if (!le)
            return false;
        le->setText(text);
        // Returning commitEditor's result lets a refused value, such as a blank item code, surface
        // as false to the caller.
        return view->commitEditor();
    }
};

// One row per standard list: the list code to open, the card view object name the form must build,
// optional SQL that seeds a record, and a field whose shown text proves the display format was
// applied.
struct ListCase
{
    int listCode;
    const char *cardView;
    const char *insert; // one record of the list
    const char *field; // a cell of that record
    const char *expected; // and the text it shows
};

TEST_F(StdListTest, EveryListOpensWithItsCardsAndFormats)
{
    // The expected texts trace the display formats: terms 30 shows "Net 30 days" and terms 0 shows
    // "C.O.D", price 1.5 shows "1.50", and rate 7.5 shows "7.50%". Code 70 seeds nothing and
    // relies on the ADMIN user in the delivered database. Code 99 updates the existing company row
    // instead of inserting one.
    const ListCase cases[] = {
        {10, "cvCustomer",
         "INSERT INTO CUSTOMER (KEYID, CUSTOMERNAME, TERMS) VALUES (5001, 'Acme', 30)", "TERMS",
         "Net 30 days"},
        {20, "cvItem", "INSERT INTO ITEM (KEYID, ITEMCODE, SELLPRICE) VALUES (5002, 'BOLT-8', 1.5)",
         "SELLPRICE", "1.50"},
        {30, "cvSalesPerson",
         "INSERT INTO SALESPERSON (KEYID, SALESPERSON, COMMRATE) VALUES (5003, 'Ann', 7.5)",
         "COMMRATE", "7.50%"},
        {40, "cvSupplier",
         "INSERT INTO SUPPLIER (KEYID, SUPPLIERNAME, TERMS) VALUES (5004, 'Steel Co', 0)", "TERMS",
         "C.O.D"},
        {50, "cvPaymentType", "INSERT INTO PAYMENTTYPE (KEYID, PAYTYPE) VALUES (5005, 'Rental')",
         "PAYTYPE", "Rental"},
        {60, "cvProcess",
         "INSERT INTO PROCESS (KEYID, PROCESSID, UOM, UPDATEINVENTORY) VALUES (5006, 'CUT', "
         "'Hours', 'Y')",
         "UOM", "Hours"},
        {70, "cvUserMain", nullptr, "USERID", "ADMIN"},
        {99, "cvCompany", "UPDATE COMPANY SET DEFAULTTAX = 6", "DEFAULTTAX", "6%"},
    };
    // All cases share one fixture database, so the records inserted by earlier cases stay present
    // for later ones.
    for (const ListCase &c : cases) {
        // Labels any failure inside this iteration with the card view's name, so a failing list
        // can be identified.
        SCOPED_TRACE(c.cardView);
        if (c.insert)
            exec(QString::fromLatin1(c.insert));
        // The caption from the list's info record feeds both the constructor and the expected
        // window title "Standard List - " plus the caption.
        const StdListInfo *info = stdListInfo(c.listCode);
        ASSERT_NE(info, nullptr);
        // Arguments in the order used throughout this file: parent, key to locate (0 here), a
        // string that stays empty outside picker mode, caption, and list code.
        TfrmStdList form(nullptr, 0, QString(), info->navigationCaption, c.listCode);
        // Every test calls setUp before touching cardView; the card view is checked for null only
        // after it.
        form.setUp();
        ASSERT_NE(form.cardView(), nullptr);
        EXPECT_EQ(form.cardView()->objectName(), QString::fromLatin1(c.cardView));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Standard List - ") + info->navigationCaption);
        // isVisibleTo is used because the form is never shown. With an empty third constructor
        // argument the modal panel stays hidden.
        EXPECT_FALSE(form.pnModal->isVisibleTo(&form));
        ASSERT_GE(form.cardView()->cardCount(), 1);
        // In the list editor the first card starts expanded, unlike the picker, whose cards are
        // collapsed to their header row.
        EXPECT_TRUE(form.cardView()->isExpanded(0));
        // found ends as the last matching card index; it stays -1 when no card shows the expected
        // text.
        int found = -1;
        for (int i = 0; i < form.cardView()->cardCount(); ++i)
            if (form.cardView()->cellText(i, QString::fromLatin1(c.field))
                == QString::fromLatin1(c.expected))
                found = i;
        EXPECT_GE(found, 0) << "no card shows " << c.expected;
        // Any error prompt raised while opening or formatting the list fails the case, and the
        // errors are printed one per line.
        EXPECT_TRUE(prompts.errors().isEmpty())
            << prompts.errors().join(QLatin1Char('\n')).toStdString();
        // Rejecting the form must close both shared datasets; the next iteration reopens dtStdList
        // for a different list.
        form.done(QDialog::Rejected);
        EXPECT_FALSE(dm.dtStdList->isActive());
        EXPECT_FALSE(dm.dtCompany->isActive());
    }
}

TEST_F(StdListTest, AListWithoutItsDefinitionShowsNoOtherListsCards)
{
    exec(QStringLiteral("INSERT INTO ITEM (KEYID, ITEMCODE) VALUES (5101, 'BOLT-8')"));
    {
        // A control run first: with its definition in place, the item list shows the single
        // inserted item.
        TfrmStdList items(nullptr, 0, QString(), QStringLiteral("My Item"), 20);
        items.setUp();
        EXPECT_EQ(items.cardView()->cardCount(), 1);
        items.done(QDialog::Rejected);
    }
    // Removing the Supplier definition row makes list 40 open empty. It raises exactly one error,
    // built by missingDefinitionMessage for "Supplier", rather than showing another list's cards.
    exec(QStringLiteral("DELETE FROM DSDEFINITION WHERE DSNAME='Supplier'"));
    TfrmStdList suppliers(nullptr, 0, QString(), QStringLiteral("My Supplier"), 40);
    suppliers.setUp();
    EXPECT_EQ(suppliers.cardView()->cardCount(), 0);
    EXPECT_EQ(prompts.errors(),
              QStringList {TfrmStdList::missingDefinitionMessage(QStringLiteral("Supplier"))});
}

TEST_F(StdListTest, CustomerCardsShowTermsAndHeaderAndLocateTheKey)
{
    addCustomer(6001, "Cash Buyer", 0);
    addCustomer(6002, "Credit Buyer", 30);
    // Key 6002 is passed so the form locates it. Cards come in order 6001 then 6002, so the
    // located record is index 1.
    TfrmStdList form(nullptr, 6002, QString(), QStringLiteral("My Customer"), 10);
    form.setUp();
    CardView *cv = form.cardView();
    ASSERT_EQ(cv->cardCount(), 2);
    EXPECT_EQ(cv->currentRecord(), 1); // located
    EXPECT_EQ(cv->cellText(0, QStringLiteral("TERMS")), QStringLiteral("C.O.D"));
    EXPECT_EQ(cv->cellText(1, QStringLiteral("TERMS")), QStringLiteral("Net 30 days"));
    // The CUSTTEL row is the card header and carries the customer name along with the telephone.
    EXPECT_TRUE(cv->cellText(0, QStringLiteral("CUSTTEL")).contains(QStringLiteral("Cash Buyer")));
    const QStringList captions = cv->rowCaptions();
    EXPECT_EQ(captions.first(), QStringLiteral("Customer Header"));
    EXPECT_TRUE(captions.contains(QStringLiteral("Web Site")));
    // Cards are drawn at the fixed width CardView::kCardWidth regardless of content.
    EXPECT_EQ(cv->cardRect(0).width(), CardView::kCardWidth);

    // Terms are edited in their edit format and shown again through the display format.
    ASSERT_TRUE(cv->editCell(QStringLiteral("TERMS")));
    // The editor opens on the current card (index 1) and shows the raw value 30, not the "Net 30
    // days" display text.
    EXPECT_EQ(qobject_cast<QLineEdit *>(cv->activeEditor())->text(), QStringLiteral("30"));
    qobject_cast<QLineEdit *>(cv->activeEditor())->setText(QStringLiteral("45"));
    ASSERT_TRUE(cv->commitEditor());
    // After commit, 45 passes back through the display format as "Net 45 days".
    EXPECT_EQ(cv->cellText(1, QStringLiteral("TERMS")), QStringLiteral("Net 45 days"));

    // Enter moves on to the next row of the card.
    ASSERT_TRUE(cv->editCell(QStringLiteral("CUSTOMERNAME")));
    qobject_cast<QLineEdit *>(cv->activeEditor())->setText(QStringLiteral("Credit Buyer Ltd"));
    // Return commits the name into dtStdList's buffer and opens the next row's editor, BILLTOADD1.
    // Nothing is posted to the database.
    QTest::keyClick(cv->activeEditor(), Qt::Key_Return);
    EXPECT_EQ(cv->editingField(), QStringLiteral("BILLTOADD1"));
    EXPECT_EQ(dm.dtStdList->value(QStringLiteral("CUSTOMERNAME")).toString(),
              QStringLiteral("Credit Buyer Ltd"));
    // Closes the open BILLTOADD1 editor before the company form is built.
    cv->cancelEditor();

    // The navigator offers no delete; the company card's only post and cancel.
    EXPECT_NE(cv->navigatorButton(CardNavButton::Insert), nullptr);
    // The company list (code 99) has a single row, so its navigator omits Insert and Next and
    // keeps only Post and Cancel. Its DEFAULTTERM uses the same terms display format.
    TfrmStdList company(nullptr, 0, QString(), QStringLiteral("My Company Details"), 99);
    company.setUp();
    EXPECT_EQ(company.cardView()->navigatorButton(CardNavButton::Insert), nullptr);
    EXPECT_EQ(company.cardView()->navigatorButton(CardNavButton::Next), nullptr);
    EXPECT_NE(company.cardView()->navigatorButton(CardNavButton::Post), nullptr);
    EXPECT_NE(company.cardView()->navigatorButton(CardNavButton::Cancel), nullptr);
    EXPECT_EQ(company.cardView()->cellText(0, QStringLiteral("DEFAULTTERM")),
              QStringLiteral("Net 30 days"));
}

TEST_F(StdListTest, EditingACardAndClosingWithoutPostingDropsTheEdit)
{
    addCustomer(6101, "Before", 10);
    {
        // The inner scope destroys the form before the database is read, so the check sees what
        // closing left behind.
        TfrmStdList form(nullptr, 0, QString(), QStringLiteral("My Customer"), 10);
        form.setUp();
        ASSERT_TRUE(
            typeInto(form.cardView(), QStringLiteral("CUSTOMERNAME"), QStringLiteral("After")));
        // A committed cell only changes the dataset's edit buffer; the record is not yet posted.
        EXPECT_TRUE(dm.dtStdList->isEditing());
        // Rejecting drops the pending edit, so the stored name stays "Before".
        form.done(QDialog::Rejected);
    }
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CUSTOMERNAME FROM CUSTOMER WHERE KEYID=6101")).toString(),
        QStringLiteral("Before"));

    // Moving to another card posts the pending one.
    addCustomer(6102, "Zed", 10);
    // A second customer gives the view a second card to move to.
    TfrmStdList form(nullptr, 0, QString(), QStringLiteral("My Customer"), 10);
    form.setUp();
    ASSERT_TRUE(typeInto(form.cardView(), QStringLiteral("CUSTOMERNAME"), QStringLiteral("After")));
    // Changing the current card posts the pending edit of card 0, customer 6101, so the database
    // now holds "After".
    ASSERT_TRUE(form.cardView()->setCurrentRecord(1));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CUSTOMERNAME FROM CUSTOMER WHERE KEYID=6101")).toString(),
        QStringLiteral("After"));
}

TEST_F(StdListTest, BlankItemCodeIsRefusedInTheCellAndOnPost)
{
    exec(QStringLiteral("INSERT INTO ITEM (KEYID, ITEMCODE) VALUES (7001, 'NUT-6')"));
    TfrmStdList form(nullptr, 0, QString(), QStringLiteral("My Item"), 20);
    form.setUp();
    CardView *cv = form.cardView();

    // Leaving the cell empty: refused, the text is emptied and the user stays in the cell.
    ASSERT_TRUE(cv->editCell(QStringLiteral("ITEMCODE")));
    // An empty item code is refused at commit. The single error is blankItemCodeMessage, the
    // editor stays open on ITEMCODE, and its text is left empty.
    qobject_cast<QLineEdit *>(cv->activeEditor())->setText(QString());
    EXPECT_FALSE(cv->commitEditor());
    EXPECT_EQ(prompts.errors(), QStringList {blankItemCodeMessage()});
    ASSERT_NE(cv->activeEditor(), nullptr);
    EXPECT_EQ(cv->editingField(), QStringLiteral("ITEMCODE"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(cv->activeEditor())->text(), QString());
    // Cancelling the editor restores the stored code NUT-6 in the card.
    cv->cancelEditor();
    EXPECT_EQ(cv->cellText(0, QStringLiteral("ITEMCODE")), QStringLiteral("NUT-6"));

    // A new card posted without a code: refused, still being inserted, nothing stored.
    prompts.clear();
    // Insert puts dtStdList in Insert state and opens an editor on the new card; cancelling that
    // editor lets typeInto open DESCRIPTION1.
    cv->navigatorClick(CardNavButton::Insert);
    ASSERT_EQ(dm.dtStdList->state(), Dataset::State::Insert);
    cv->cancelEditor();
    ASSERT_TRUE(typeInto(cv, QStringLiteral("DESCRIPTION1"), QStringLiteral("no code")));
    // Posting without a code is refused with the same message. The dataset stays in Insert and
    // ITEM still holds one row.
    cv->navigatorClick(CardNavButton::Post);
    EXPECT_EQ(prompts.errors(), QStringList {blankItemCodeMessage()});
    EXPECT_EQ(dm.dtStdList->state(), Dataset::State::Insert);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt(), 1);
    // Moving to another card is refused the same way.
    prompts.clear();
    // Leaving the card triggers the same post, so it is refused too and the view stays on the new
    // card.
    EXPECT_FALSE(cv->setCurrentRecord(1));
    EXPECT_EQ(prompts.errors(), QStringList {blankItemCodeMessage()});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt(), 1);

    // With a code the post goes through.
    prompts.clear();
    // Once a code is given the post succeeds. KEYFOLDER is stored as 1 though it was never typed.
    ASSERT_TRUE(typeInto(cv, QStringLiteral("ITEMCODE"), QStringLiteral("WASHER-6")));
    cv->navigatorClick(CardNavButton::Post);
    EXPECT_TRUE(prompts.errors().isEmpty());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT KEYFOLDER FROM ITEM WHERE ITEMCODE='WASHER-6'")).toInt(), 1);
}

// Keys go to whichever widget has the focus, as a user's typing does.
void type(const QString &text)
{
    // Each character is sent separately to the widget focused at that moment. If the first key
    // opens an editor, the rest of the text goes into it, as the "SHIP" step relies on.
    for (const QChar c : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}
// Sends one key with modifiers to whatever widget currently has focus.
void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), k, mods);
}

TEST_F(StdListTest, TabEnterUpAndDownMoveBetweenFieldsKeepingEveryKeystroke)
{
    addCustomer(6201, "Zed Trading", 10);
    TfrmStdList form(nullptr, 0, QString(), QStringLiteral("My Customer"), 10);
    form.setUp();
    // The form must be shown and active so that QApplication::focusWidget returns the card view's
    // editors.
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    CardView *cv = form.cardView();
    // Insert places the new card first, as index 0, and opens its CUSTOMERNAME editor at once.
    cv->navigatorClick(CardNavButton::Insert); // the new card comes first
    ASSERT_EQ(cv->editingField(), QStringLiteral("CUSTOMERNAME"));
    type(QStringLiteral("acme ltd"));
    key(Qt::Key_Tab);
    EXPECT_EQ(cv->editingField(), QStringLiteral("BILLTOADD1"));
    type(QStringLiteral("1 mill road"));
    key(Qt::Key_Return);
    EXPECT_EQ(cv->editingField(), QStringLiteral("BILLTOADD2"));
    type(QStringLiteral("unit 4"));
    // Up commits "unit 4" and returns to BILLTOADD1; the two Down presses then pass BILLTOADD2 and
    // reach BILLTOADD3.
    key(Qt::Key_Up);
    EXPECT_EQ(cv->editingField(), QStringLiteral("BILLTOADD1"));
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(cv->editingField(), QStringLiteral("BILLTOADD3"));
    type(QStringLiteral("springfield"));
    // Shift+Tab reaches widgets as Key_Backtab with the Shift modifier, so both are sent.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cv->editingField(), QStringLiteral("BILLTOADD2"));
    // The earlier "unit 4" is replaced, so "unit 5" is what the check below expects.
    type(QStringLiteral("unit 5")); // the field's text is selected: typing replaces it
    key(Qt::Key_Tab);
    const QStringList fields = {QStringLiteral("CUSTOMERNAME"), QStringLiteral("BILLTOADD1"),
                                QStringLiteral("BILLTOADD2"), QStringLiteral("BILLTOADD3")};
    const QStringList typed = {QStringLiteral("acme ltd"), QStringLiteral("1 mill road"),
                               QStringLiteral("unit 5"), QStringLiteral("springfield")};
    // Every field keeps its last typed text in the buffer, so no keystroke was lost while the
    // editor moved between fields.
    for (int i = 0; i < fields.size(); ++i)
        EXPECT_EQ(dm.dtStdList->value(fields[i]).toString(), typed[i]) << fields[i].toStdString();

    // Up on the first field and Down on the last stay in the field.
    ASSERT_TRUE(cv->editCell(QStringLiteral("CUSTTEL")));
    // CUSTTEL is the card's first row, so Up has nowhere to go.
    key(Qt::Key_Up);
    EXPECT_EQ(cv->editingField(), QStringLiteral("CUSTTEL"));

    // Tab on the card's last field goes on to the next card and stores this one; Shift+Tab on
    // the first field comes back to the last field of the card before.
    ASSERT_TRUE(cv->editCell(QStringLiteral("WEBSITE")));
    // WEBSITE is the last row, so the following Down keeps the editor there.
    type(QStringLiteral("acme.example"));
    key(Qt::Key_Down);
    EXPECT_EQ(cv->editingField(), QStringLiteral("WEBSITE"));
    // Tab on the last row moves to card 1 and opens its first row, CUSTTEL. It also posts card 0;
    // the SQL joins two of its fields with "/" to check both were stored.
    key(Qt::Key_Tab);
    EXPECT_EQ(cv->currentRecord(), 1);
    EXPECT_EQ(cv->editingField(), QStringLiteral("CUSTTEL"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT BILLTOADD2 || '/' || WEBSITE FROM CUSTOMER "
                                    "WHERE CUSTOMERNAME='acme ltd'"))
                  .toString(),
              QStringLiteral("unit 5/acme.example"));
    // Shift+Tab on the first row returns to card 0 and opens its last row, WEBSITE.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cv->currentRecord(), 0);
    EXPECT_EQ(cv->editingField(), QStringLiteral("WEBSITE"));

    // With no field open, typing on the focused field starts editing it with what was typed.
    key(Qt::Key_Escape);
    // Escape closed the editor, leaving the focus on the field with no editor open.
    ASSERT_EQ(cv->activeEditor(), nullptr);
    // Up moves the focus to SHIPTOADD3, the row above WEBSITE. The first typed letter opens its
    // editor and the rest follow into it.
    key(Qt::Key_Up);
    type(QStringLiteral("SHIP"));
    EXPECT_EQ(cv->editingField(), QStringLiteral("SHIPTOADD3"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(cv->activeEditor())->text(), QStringLiteral("SHIP"));
    // None of the navigation may raise any prompt, error or otherwise.
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(StdListTest, FixedListsDropDownByMouseAndKeyboard)
{
    exec(QStringLiteral("INSERT INTO PROCESS (KEYID, PROCESSID, UOM, KEYFOLDER) "
                        "VALUES (6301, 'CUT', 'Minutes', 1)"));
    TfrmStdList form(nullptr, 0, QString(), QStringLiteral("My Processes"), 60);
    form.setUp();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    CardView *cv = form.cardView();
    // True only when the open editor is a combo box whose popup list is visible.
    const auto dropped = [cv] {
        auto *cb = qobject_cast<QComboBox *>(cv->activeEditor());
        return cb && cb->view()->isVisible();
    };

    // Down from the field above opens the list's field closed; Alt+Down drops it down and the
    // keyboard chooses in it.
    ASSERT_TRUE(cv->editCell(QStringLiteral("RATE")));
    // Moving down from RATE opens UOM's combo box closed; only Alt+Down drops its list.
    key(Qt::Key_Down);
    ASSERT_EQ(cv->editingField(), QStringLiteral("UOM"));
    EXPECT_FALSE(dropped());
    key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(dropped());
    auto *cb = qobject_cast<QComboBox *>(cv->activeEditor());
    // Keys go to the popup view itself. Down moves from "Minutes" to the entry the check expects,
    // "Hours", and Return chooses it.
    QTest::keyClick(cb->view(), Qt::Key_Down);
    QTest::keyClick(cb->view(), Qt::Key_Return);
    // The choice is written to the buffer. The editor then closes later, so the next step waits
    // for activeEditor to become null.
    EXPECT_EQ(dm.dtStdList->value(QStringLiteral("UOM")).toString(), QStringLiteral("Hours"));

    // On the focused field without an editor, Alt+Down drops the list down too.
    EXPECT_TRUE(QTest::qWaitFor([cv] { return cv->activeEditor() == nullptr; }));
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(dropped());
    // The popup is hidden before the editor is cancelled.
    qobject_cast<QComboBox *>(cv->activeEditor())->hidePopup();
    cv->cancelEditor();

    // A click on the field drops it down at once.
    ASSERT_TRUE(cv->editCell(QStringLiteral("UOM")));
    // The editor's centre marks where the UOM cell sits; after closing the editor, that point is
    // clicked on the scroll area's viewport.
    const QPoint at = cv->activeEditor()->geometry().center();
    cv->cancelEditor();
    auto *area = cv->findChild<QAbstractScrollArea *>();
    QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(dropped());
    qobject_cast<QComboBox *>(cv->activeEditor())->hidePopup();
}

TEST_F(StdListTest, PickerListsOnlyTheDefaultFolderAndTitlesByCaller)
{
    addPayType(8001, "Rental", 1);
    addPayType(8002, "Archived", 2);
    addPayType(8003, "Binned", 3);
    // The callback runs on the list form that RecordPicker::choose opens modally; choose returns
    // only after it presses OK.
    whenModal<TfrmStdList>([](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Payment Type"));
        EXPECT_TRUE(f->PickerMode());
        EXPECT_TRUE(f->pnModal->isVisible());
        // Only the folder-1 payment type is listed; the records in folders 2 and 3 are left out.
        ASSERT_EQ(f->cardView()->cardCount(), 1);
        // Picker cards start collapsed to their header row, which still shows PAYTYPE.
        EXPECT_FALSE(f->cardView()->isExpanded(0)); // collapsed to the header row
        EXPECT_EQ(f->cardView()->cellText(0, QStringLiteral("PAYTYPE")), QStringLiteral("Rental"));
        f->btnOKClick();
    });
    // choose returns the requested fields of the chosen record, and has a value only when OK was
    // pressed.
    const auto values = RecordPicker::choose(nullptr, 50, {QStringLiteral("PAYTYPE")});
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->value(QStringLiteral("PAYTYPE")).toString(), QStringLiteral("Rental"));
    // choose closes dtStdList itself once the picker ends.
    EXPECT_FALSE(dm.dtStdList->isActive()); // closed by the helper

    // The title uses the caption exactly as the caller passed it, with no "My" prefix added or
    // removed.
    TfrmStdList list(nullptr, 0, QString(), QStringLiteral("Payment Type"), 50);
    list.setUp();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Standard List - Payment Type"));
}

// A target dataset in the editors' shape: the receipt header.
class PickerIntoTest : public StdListTest
{
protected:
    // Seeds receipt row 9001 with RECFROM "Nobody" and opens the shared dtCoreHdr on it alone.
    // Only the first statement of setStatements is given.
    void SetUp() override
    {
        StdListTest::SetUp();
        exec(QStringLiteral("INSERT INTO ITEMIN (KEYID, ITEMCODE, RECFROM, RECQTY) "
                            "VALUES (9001, 'OLD', 'Nobody', 1)"));
        // target borrows dm's dataset; the fixture neither creates nor deletes it.
        target = dm.dtCoreHdr;
        target->setStatements(QStringLiteral("SELECT * FROM ITEMIN WHERE KEYID=9001"), QString(),
                              QString(), QString(), QString());
        target->open();
    }
    // Set by SetUp before every test in this fixture runs.
    Dataset *target = nullptr;
};

TEST_F(PickerIntoTest, InsertingInThePickerAndOkStoresAndCopies)
{
    whenModal<TfrmStdList>([](TfrmStdList *f) {
        CardView *cv = f->cardView();
        // The insert opens an editor that is cancelled, so typeInto can open SUPPLIERNAME.
        cv->navigatorClick(CardNavButton::Insert);
        cv->cancelEditor();
        ASSERT_TRUE(typeInto(cv, QStringLiteral("SUPPLIERNAME"), QStringLiteral("New Mill")));
        f->btnOKClick();
    });
    // Each pair maps a picker field to a target field: the chosen SUPPLIERNAME is copied into
    // RECFROM.
    ASSERT_TRUE(RecordPicker::pickInto(
        nullptr, 40, target, {{QStringLiteral("SUPPLIERNAME"), QStringLiteral("RECFROM")}}));
    // OK posts the new supplier, and it lands in folder 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SUPPLIER WHERE SUPPLIERNAME='New Mill' "
                                    "AND KEYFOLDER=1"))
                  .toInt(),
              1);
    // The copy puts the target in Edit and leaves it unposted, holding "New Mill".
    EXPECT_EQ(target->state(), Dataset::State::Edit);
    EXPECT_EQ(target->value(QStringLiteral("RECFROM")).toString(), QStringLiteral("New Mill"));
    // Without the LeaveOpen argument, pickInto closes dtStdList afterwards.
    EXPECT_FALSE(dm.dtStdList->isActive());
}

TEST_F(PickerIntoTest, EditingInThePickerThenCancelChangesAndCopiesNothing)
{
    exec(QStringLiteral("INSERT INTO SUPPLIER (KEYID, SUPPLIERNAME) VALUES (9101, 'Steel Co')"));
    whenModal<TfrmStdList>([](TfrmStdList *f) {
        CardView *cv = f->cardView();
        // Picker cards are collapsed, so editCell fails until the card is expanded.
        EXPECT_FALSE(cv->editCell(QStringLiteral("SUPPLIERNAME"))); // collapsed card
        cv->setExpanded(0, true);
        ASSERT_TRUE(typeInto(cv, QStringLiteral("SUPPLIERNAME"), QStringLiteral("Changed")));
        f->btnCancelClick();
    });
    // Cancel makes pickInto return false; the supplier keeps its stored name and the target stays
    // in Browse with "Nobody".
    EXPECT_FALSE(RecordPicker::pickInto(
        nullptr, 40, target, {{QStringLiteral("SUPPLIERNAME"), QStringLiteral("RECFROM")}},
        PickerListAfter::LeaveOpen));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIER WHERE KEYID=9101")).toString(),
        QStringLiteral("Steel Co"));
    EXPECT_EQ(target->state(), Dataset::State::Browse);
    EXPECT_EQ(target->value(QStringLiteral("RECFROM")).toString(), QStringLiteral("Nobody"));
    // A grid-cell picker leaves dtStdList open, with the cancelled edit dropped.
    EXPECT_TRUE(dm.dtStdList->isActive());
    EXPECT_FALSE(dm.dtStdList->isEditing());
}

TEST_F(StdListTest, PicturesLoadAsJpegOnlyAndAddressesOpen)
{
    exec(QStringLiteral("INSERT INTO SALESPERSON (KEYID, SALESPERSON) VALUES (9201, 'Ann')"));
    // The temporary directory and both image files are removed when it goes out of scope.
    QTemporaryDir dir;
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const QString jpeg = dir.filePath(QStringLiteral("ann.jpg"));
    const QString png = dir.filePath(QStringLiteral("ann.png"));
    ASSERT_TRUE(img.save(jpeg, "JPEG"));
    ASSERT_TRUE(img.save(png, "PNG"));

    TfrmStdList form(nullptr, 0, QString(), QStringLiteral("My Sales Person"), 30);
    form.setUp();
    CardView *cv = form.cardView();
    // prompts.files answers the next file dialog. A PNG is refused with one error and loadPicture
    // returns false.
    prompts.files.enqueue(png);
    EXPECT_FALSE(cv->loadPicture(QStringLiteral("PHOTO")));
    EXPECT_EQ(prompts.errors().size(), 1);
    prompts.files.enqueue(jpeg);
    // The JPEG is accepted; once posted, the stored bytes must decode as JPEG.
    ASSERT_TRUE(cv->loadPicture(QStringLiteral("PHOTO")));
    cv->navigatorClick(CardNavButton::Post);
    const QByteArray stored
        = scalar(QStringLiteral("SELECT PHOTO FROM SALESPERSON WHERE KEYID=9201")).toByteArray();
    EXPECT_FALSE(QImage::fromData(stored, "JPEG").isNull());

    // The web site row opens its address.
    UrlCatcher catcher;
    // Routes http addresses to catcher.open. It is unset before the checks, so a failed ASSERT
    // cannot leave the handler pointing at the destroyed catcher.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    exec(QStringLiteral("INSERT INTO SUPPLIER (KEYID, SUPPLIERNAME, WEBSITE) "
                        "VALUES (9202, 'Web Mill', 'www.example.com')"));
    TfrmStdList suppliers(nullptr, 0, QString(), QStringLiteral("My Supplier"), 40);
    suppliers.setUp();
    suppliers.cardView()->openHyperlink(0, QStringLiteral("WEBSITE"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first().host(), QStringLiteral("www.example.com"));
}

TEST_F(StdListTest, Screenshots)
{
    addCustomer(9301, "Acme Fabrication", 30);
    addCustomer(9302, "Cash Counter", 0);
    exec(QStringLiteral("UPDATE CUSTOMER SET BILLTOADD1='12 Mill Road', CONTACT='R. Lim', "
                        "EMAIL='buy@acme.example', WEBSITE='www.acme.example', GROUPING='Trade' "
                        "WHERE KEYID=9301"));
    // Customer 9301 is located, so the screenshot shows it as the current card.
    TfrmStdList list(nullptr, 9301, QString(), QStringLiteral("My Customer"), 10);
    list.setUp();
    // Fixed sizes keep the saved screenshots comparable from run to run.
    list.resize(900, 560);
    kx::test::screenshot(&list, QStringLiteral("stdlist-customers"));
    EXPECT_EQ(list.cardView()->cardCount(), 2);

    addPayType(9303, "Rental");
    addPayType(9304, "Purchases");
    addPayType(9305, "Utilities");
    // A non-empty third argument ("new") puts the form in picker layout, so pnModal is visible, as
    // the last check expects.
    TfrmStdList picker(nullptr, 0, QStringLiteral("new"), QStringLiteral("My Payment Type"), 50);
    picker.setUp();
    picker.resize(700, 360);
    kx::test::screenshot(&picker, QStringLiteral("stdlist-picker"));
    EXPECT_TRUE(picker.pnModal->isVisibleTo(&picker));
}

} // namespace

#include "test_stdlist.moc"
