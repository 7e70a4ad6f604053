/*
 * Test harness for the main shell window. SetUp creates a schema database in a temporary folder,
 * makes that the application folder, writes three JPEG images there and opens Tfrmfabrikxmain over
 * it. If the window does not connect, the test fails with the prompts that were shown. Tests
 * register TestModule instances to plug editors, commands, columns and print slots into the shell,
 * and use RecordingReports to capture print and design requests. The other helpers write users,
 * customers, invoices and work orders through dm, and log-in goes through the window's own fields
 * and button.
 */
#pragma once

// A main window over a fresh delivered database in its own application folder, with helpers to
// log in and to put rows into the database.
#include "data/appglobals.h"
#include "data/cipher.h"
#include "data/dataset.h"
#include "data/schemainstaller.h"
#include "data/tdm.h"
#include "shell/tfrmfabrikxmain.h"
#include "shell/viewmodule.h"
#include "tests/support/fakeprompter.h"
#include "tests/support/tempdatabase.h"

#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>

namespace kx::test {

// A view module put together by a test: an editor, commands, popup columns, views of its own,
// a report slot; whatever is left empty keeps the shell's default.
class TestModule : public ViewModule
{
public:
    // The tags are fixed at construction; every other setting is a public member that the test
    // fills in.
    explicit TestModule(QList<ViewTag> tags)
        : m_tags(std::move(tags))
    { }
    QList<ViewTag> tags() const override { return m_tags; }
    std::vector<ViewDecl> views() const override { return ownViews; }
    // hasEditor is true only when editor is set, and openEditor calls editor directly.
    bool hasEditor() const override { return bool(editor); }
    void openEditor(const EditorRequest &request) override { editor(request); }
    void gridCreated(Tfrmfabrikxmain &w, GridView &top) override
    {
        if (onGridCreated)
            onGridCreated(w, top);
    }
    QList<PopupColumn> popupColumns(Tfrmfabrikxmain &) override { return panels; }
    QList<ViewCommand> commands() const override { return viewCommands; }
    // Starts from the view's default request and replaces the slot only when slot is non-zero.
    PrintRequest printRequest(const ViewState &state) const override
    {
        PrintRequest r = state.defaultPrintRequest();
        if (slot)
            r.slot = slot;
        return r;
    }

    std::vector<ViewDecl> ownViews;
    std::function<void(const EditorRequest &)> editor;
    std::function<void(Tfrmfabrikxmain &, GridView &)> onGridCreated;
    QList<PopupColumn> panels;
    QList<ViewCommand> viewCommands;
    int slot = 0; // 0: the catalogue's

private:
    QList<ViewTag> m_tags;
};

// Report actions that record what they were asked.
class RecordingReports : public ReportActions
{
public:
    void print(QWidget *, const PrintRequest &r) override { printed << r; }
    // Always reports success after recording the request.
    bool design(QWidget *, const PrintRequest &r) override
    {
        designed << r;
        return true;
    }
    QList<PrintRequest> printed, designed;
};

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.createWithSchema(QStringLiteral("kx.fdb"));
        setApplicationFolder(db.folder());
        // The same 320 by 200 solid image is saved under each of the three names, and a failed
        // save stops the test.
        QImage img(320, 200, QImage::Format_RGB32);
        img.fill(QColor(0x1d, 0x4f, 0x8f));
        for (const char *n : {"main.jpg", "wostep3.jpg", "wostep4.jpg"})
            ASSERT_TRUE(img.save(applicationFolder() + QString::fromLatin1(n), "JPG"));
        // The window is built from modules, so only modules registered before this point are in
        // place when it connects.
        w = std::make_unique<Tfrmfabrikxmain>(modules);
        ASSERT_TRUE(w->connected()) << prompter.shown.join(QLatin1Char('|')).toStdString();
        // Clearing the prompter leaves each test only the messages it causes itself.
        prompter.clear();
    }

    void TearDown() override
    {
        // The window is destroyed first, then the session is replaced with a default Session, so
        // no state carries into the next test.
        w.reset();
        session() = Session();
    }

    // A module of the test's own for the tags (each taken from the modules before).
    TestModule &addModule(std::initializer_list<int> tags)
    {
        QList<ViewTag> list;
        for (int t : tags)
            list << ViewTag {t};
        // Each int becomes a ViewTag, and the returned reference lets the test fill in the
        // module's members.
        return modules.add<TestModule>(list);
    }

    bool logIn(const QString &user, const QString &password)
    {
        w->edUserId->setText(user);
        w->edPassword->setText(password);
        // Returns whatever the log-in button handler returns for the typed user and password.
        return w->edPasswordButtonClick();
    }
    void logInAdmin()
    {
        ASSERT_TRUE(logIn(SchemaInstaller::adminUserId(), SchemaInstaller::adminPassword()));
        prompter.clear();
    }

    // Runs SQL with positional "?" parameters, committed.
    void exec(const QString &sql, const QVariantList &args = {})
    {
        // The third argument is true exactly when parameters are given.
        dm.execUniDir(sql, args, !args.isEmpty());
    }
    QVariant scalar(const QString &sql)
    {
        // Reuses the shared miscQry, closing it and clearing its statements first. It returns a
        // null QVariant when there are no rows, otherwise the first column, and closes the dataset
        // again afterwards.
        Dataset *q = dm.miscQry;
        q->close();
        q->clearStatements();
        q->setSelectSql(sql);
        q->open();
        const QVariant v = q->isEmpty() ? QVariant() : q->value(0);
        q->close();
        return v;
    }
    void addUser(qint64 key, const QString &id, int level, const QString &password)
    {
        // The user name is the user id. The password goes into USERSECRET under the same key,
        // enciphered by EncipherPassword.
        exec(QStringLiteral("INSERT INTO USERMAIN (KEYID, USERID, USERNAME, USERLEVEL, KEYFOLDER) "
                            "VALUES (:K, :U, :N, :L, 1)"),
             {key, id, id, level});
        exec(QStringLiteral("INSERT INTO USERSECRET (USERKEYID, PASSCODE) VALUES (:K, :P)"),
             {key, EncipherPassword(password)});
    }
    void addCustomer(qint64 key, const QString &name, int folder = 1, int terms = 30)
    {
        // Contact, phone and grouping are fixed, so customers differ only in key, name, folder and
        // terms.
        exec(QStringLiteral("INSERT INTO CUSTOMER (KEYID, CUSTOMERNAME, CONTACT, TELNO, TERMS, "
                            "GROUPING, KEYFOLDER) VALUES (:K, :N, :C, :T, :TE, :G, :F)"),
             {key, name, QString(QStringLiteral("Contact of ") + name), QStringLiteral("555-0100"),
              terms, QStringLiteral("Trade"), folder});
    }
    // An invoice (tag 200) or cash bill (tag 100) with one line.
    void addInvoice(qint64 key,
                    int tag,
                    const QString &customer,
                    double amount,
                    int folder = 1,
                    double paid = 0)
    {
        // Dated today. The single line is one BOLT-10 at the given price with no discount or tax,
        // so amount is the document's gross.
        exec(QStringLiteral("INSERT INTO INVOICEHDR (KEYID, INVDATE, CUSTOMERNAME, PAIDAMT, TAG, "
                            "KEYFOLDER) VALUES (:K, CURRENT_DATE, :C, :P, :T, :F)"),
             {key, customer, paid, tag, folder});
        exec(QStringLiteral(
                 "INSERT INTO INVOICEDET (FKEYID, ITEMCODE, DESCRIPTION1, UNITPRICE, "
                 "UNIT, DISCOUNT, TAX1) VALUES (:F, 'BOLT-10', 'Bolt 10 mm', :P, 1, 0, 0)"),
             {key, amount});
    }
    // A work order with a two-step flow, a transaction on step 1 with an output and a material.
    void addWorkOrder(qint64 key)
    {
        // Twenty oak chairs. Step 1 is CUT at 12.5 for 2 hours, step 2 is ASSEMBLE at 20 for 1.5
        // hours, and the material is 3 oak boards at 8.75 for step 1.
        exec(QStringLiteral("INSERT INTO WORKORDERHDR (KEYID, WODATE, STARTON, ITEMCODE, "
                            "DESCRIPTION1, UOM, BUYPRICE, WOQTY, CUSTOMERNAME) VALUES (:K, "
                            "CURRENT_DATE, CURRENT_TIMESTAMP, 'CHAIR-01', 'Oak chair', 'PCS', "
                            "45, 20, 'Harbor Furniture')"),
             {key});
        exec(QStringLiteral("INSERT INTO WORKORDERPROCESSFLOW (FKEYID, PROCESSSQN, PROCESSID, "
                            "DESCRIPTION, RATE, UOM, ESTDURATION) VALUES (:K, 1, 'CUT', "
                            "'Cutting', 12.5, 'Hours', 2)"),
             {key});
        exec(QStringLiteral("INSERT INTO WORKORDERPROCESSFLOW (FKEYID, PROCESSSQN, PROCESSID, "
                            "DESCRIPTION, RATE, UOM, ESTDURATION) VALUES (:K, 2, 'ASSEMBLE', "
                            "'Assembly', 20, 'Hours', 1.5)"),
             {key});
        exec(QStringLiteral("INSERT INTO WORKORDERPROCMAT (FKEYID, PROCESSSQN, PROCESSID, "
                            "ITEMCODE, DESCRIPTION1, UOM, RATE, MATQTY) VALUES (:K, 1, 'CUT', "
                            "'OAK-BOARD', 'Oak board', 'PCS', 8.75, 3)"),
             {key});
    }
    qint64 addTransaction(qint64 woKey, qint64 key)
    {
        // Step 1 started three hours ago with 20 in. The output records 18 complete over 3 hours
        // at 37.5 = 3 x 12.5, and the material is 60 boards at 8.75 = 525.
        exec(
            QStringLiteral("INSERT INTO WORKORDERDET (KEYID, FKEYID, INDATETIME, INQTY, "
                           "PROCESSSQN, PROCESSID, RATE, UOM, USERID, ESTDURATION) VALUES (:K, :W, "
                           "DATEADD(-3 HOUR TO CURRENT_TIMESTAMP), 20, 1, 'CUT', 12.5, 'Hours', "
                           "'ADMIN', 2)"),
            {key, woKey});
        exec(QStringLiteral("INSERT INTO WORKORDERDETOUT (FKEYID, OUTDATETIME, OUTQTY, "
                            "TIMECONSUMED, PROCESSCOST, OUTTYPE, REMARK, USERID) VALUES (:K, "
                            "CURRENT_TIMESTAMP, 18, 3, 37.5, 'Complete', 'First batch', 'ADMIN')"),
             {key});
        exec(QStringLiteral("INSERT INTO WORKORDERDETMAT (FKEYID, MATINDATETIME, ITEMCODE, "
                            "DESCRIPTION1, UOM, RATE, MATINQTY, MATINCOST, USERID) VALUES (:K, "
                            "CURRENT_TIMESTAMP, 'OAK-BOARD', 'Oak board', 'PCS', 8.75, 60, 525, "
                            "'ADMIN')"),
             {key});
        return key;
    }

    TempDatabase db;
    // Collects the messages shown; SetUp reports them if the window fails to connect.
    FakePrompter prompter;
    Tdm dm;
    ViewModuleRegistry modules; // filled before SetUp() for modules that act on connecting
    // Created in SetUp and destroyed first in TearDown.
    std::unique_ptr<Tfrmfabrikxmain> w;
};

} // namespace kx::test
