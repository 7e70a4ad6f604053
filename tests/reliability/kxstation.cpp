// kxstation: a workstation without windows for the reliability tests. It works through the data
// module as the screens do (the editors' and the views' statements, posts of the shared datasets,
// the procedure query) and writes one line to its standard output for every step the database
// has committed, so that a test can kill it at any moment and know what must be stored, or drive
// two of them in lockstep against one server.
//
//   kxstation post DATABASE FIRST ROWS SEED
//       Opens DATABASE embedded and posts documents numbered from FIRST until ROWS posts are
//       committed, in turn: an invoice (header, then one to four lines, then the customer), a
//       stock receipt with up to three issues through the item receiving view, and a work-order
//       step copied from a template with its materials. Lines written (after each commit):
//         H key lines      invoice header stored, `lines` lines to follow
//         L key header cents units    invoice line
//         C key name       customer stored on the header
//         R key qty        receipt
//         I receipt qty issued         issue, and the receipt's issued quantity after it
//         S workorder      step and its materials
//       The work order and template row are the first of the database.
//
//   kxstation serve FOLDER
//       A workstation whose settings file Fabrionbliv.ini lies in FOLDER (data source, server
//       log-in). Prints "ready" once connected, then answers one line per command line:
//         issue-read RECEIPT     the receipt's row of the item receiving view read again
//         issue-post QTY TO      the issue panel's OK on that row
//         header-read KEY        the invoice editor opened on KEY
//         header-post TEXT       DEPOSIT raised by 1 and SHIPVIA set to TEXT, saved
//         end-read TRANSACTION   the shop-floor row of a transaction read again
//         end-post QTY           End Process with QTY, end type "Complete"
//         quit
//       Answers: "ok VALUE" or "refused MESSAGE" (line breaks of the message as " | ").
#include "app/startup.h"
#include "data/appglobals.h"
#include "data/dataset.h"
#include "data/lockfolder.h"
#include "data/productionqueries.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "documents/editorframe.h"
#include "documents/tfrmcorefunction.h"
#include "documents/tfrmitemin.h"
#include "shell/viewcatalogue.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

using namespace kx;

namespace {

// Failures shown by the data module's operations go to the standard error output.
class StderrPrompter : public Prompter
{
public:
    QString last;
    void error(const QString &text) override
    {
        last = text;
        std::fprintf(stderr, "error: %s\n", text.toLocal8Bit().constData());
    }
    void information(const QString &text) override { last = text; }
    bool question(const QString &) override { return false; }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
};

void report(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString oneLine(const QString &text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String(" | "));
    s.replace(QLatin1Char('\n'), QLatin1String(" | "));
    return s;
}

QVariant scalar(Tdm &dm, const QString &sql)
{
    Transaction tr(dm.MainDB, Transaction::Mode::ReadOnly);
    tr.start();
    Statement st(dm.MainDB);
    st.prepare(tr, sql);
    st.open();
    const QVariant v = st.fetch() ? st.value(0) : QVariant();
    st.close();
    tr.commit();
    return v;
}

// The invoice editor's header and lines on the data module's editor datasets.
void useInvoiceEditor(Tdm &dm, qint64 key)
{
    const EditorStatements st = TfrmCoreFunction::invoiceStatements(TfrmCoreFunction::kInvoiceTag);
    Dataset *hdr = dm.dtCoreHdr;
    hdr->close();
    hdr->clearStatements();
    hdr->setUpdateTable(st.headerTable);
    hdr->setStatements(
        EditorFrame::headerSelectText(st.headerTable, key),
        EditorFrame::headerRefreshText(st.headerTable), st.headerInsert,
        EditorFrame::updateText(st.headerTable,
                                QStringLiteral("KEYFOLDER=:KEYFOLDER,") + st.headerSetList),
        QString());
    Dataset *det = dm.dtCoreDet;
    det->close();
    det->clearStatements();
    det->setUpdateTable(st.detailTable);
    det->setStatements(st.detailSelect, st.detailRefresh, st.detailInsert,
                       EditorFrame::updateText(st.detailTable, st.detailSetList),
                       EditorFrame::detailDeleteText(st.detailTable));
}

// A view of the main window on a dataset, as ShowView gives it its statements (default folder).
void useView(Dataset *ds, int tag)
{
    const ViewDecl *view = findView(tag);
    ds->close();
    ds->clearStatements();
    ds->setSelectSql(view->selectSql(1));
    ds->setRefreshSql(view->refreshSql(1));
    ds->setUpdateSql(view->updateSql());
    ds->setUpdateTable(view->table);
}

// ------------------------------------------------------------------------------- post mode

class Poster
{
public:
    Poster(Tdm &dm, int rows, quint32 seed)
        : m_dm(dm)
        , m_rows(rows)
        , m_rng(seed)
    { }

    bool run(int first)
    {
        m_workOrder
            = scalar(m_dm, QStringLiteral("SELECT MIN(KEYID) FROM WORKORDERHDR")).toLongLong();
        m_templateRow
            = scalar(m_dm, QStringLiteral("SELECT MIN(KEYID) FROM PROCESSTEMPLATE")).toLongLong();
        for (int doc = first; m_posted < m_rows; ++doc) {
            switch (doc % 3) {
            case 0:
                invoice(doc);
                break;
            case 1:
                receipt(doc);
                break;
            default:
                if (!AddProcessAndMaterials(m_dm, m_workOrder, m_templateRow))
                    return false;
                posted(QStringLiteral("S %1").arg(m_workOrder));
            }
        }
        return true;
    }

private:
    void posted(const QString &line)
    {
        report(line);
        ++m_posted;
    }
    bool done() const { return m_posted >= m_rows; }

    void invoice(int doc)
    {
        useInvoiceEditor(m_dm, -1);
        Dataset *hdr = m_dm.dtCoreHdr;
        hdr->open();
        hdr->append(); // as the invoice editor does for a new document: stored at once
        hdr->post();
        const qint64 key = hdr->value(QStringLiteral("KEYID")).toLongLong();
        const int lines = 1 + int(m_rng.bounded(4));
        posted(QStringLiteral("H %1 %2").arg(key).arg(lines));
        Dataset *det = m_dm.dtCoreDet;
        det->setParam(QStringLiteral("PKEYID"), key);
        det->open();
        for (int i = 0; i < lines && !done(); ++i) {
            const int cents = 100 + int(m_rng.bounded(90000));
            const int units = 1 + int(m_rng.bounded(20));
            det->append();
            det->setValue(QStringLiteral("ITEMCODE"), QStringLiteral("ITEM-%1").arg(doc % 17));
            det->setValue(QStringLiteral("DESCRIPTION1"), QStringLiteral("Line %1").arg(i + 1));
            det->setValue(QStringLiteral("UNITPRICE"), cents / 100.0);
            det->setValue(QStringLiteral("UNIT"), units);
            det->post();
            posted(QStringLiteral("L %1 %2 %3 %4")
                       .arg(det->value(QStringLiteral("KEYID")).toLongLong())
                       .arg(key)
                       .arg(cents)
                       .arg(units));
        }
        if (done())
            return;
        const QString name = QStringLiteral("Customer %1").arg(doc);
        hdr->edit();
        hdr->setValue(QStringLiteral("CUSTOMERNAME"), name);
        hdr->post();
        posted(QStringLiteral("C %1 %2").arg(key).arg(name));
    }

    void receipt(int doc)
    {
        const EditorStatements st = Tfrmitemin::receiptStatements();
        Dataset *hdr = m_dm.dtCoreHdr;
        hdr->close();
        hdr->clearStatements();
        hdr->setUpdateTable(st.headerTable);
        hdr->setStatements(
            EditorFrame::headerSelectText(st.headerTable, -1),
            EditorFrame::headerRefreshText(st.headerTable), st.headerInsert,
            EditorFrame::updateText(st.headerTable,
                                    QStringLiteral("KEYFOLDER=:KEYFOLDER,") + st.headerSetList),
            QString());
        hdr->open();
        hdr->append();
        const int qty = 10 + int(m_rng.bounded(50));
        hdr->setValue(QStringLiteral("ITEMCODE"), QStringLiteral("STEEL-%1").arg(doc % 7));
        hdr->setValue(QStringLiteral("RECDATE"), QDate::currentDate());
        hdr->setValue(QStringLiteral("DESCRIPTION1"), QStringLiteral("Steel bar"));
        hdr->setValue(QStringLiteral("UNITPRICE"), 2.5);
        hdr->setValue(QStringLiteral("UOM"), QStringLiteral("PCS"));
        hdr->setValue(QStringLiteral("RECFROM"), QStringLiteral("Mill"));
        hdr->setValue(QStringLiteral("RECQTY"), qty);
        hdr->post();
        const qint64 key = hdr->value(QStringLiteral("KEYID")).toLongLong();
        posted(QStringLiteral("R %1 %2").arg(key).arg(qty));

        // Issues through the item receiving view, as its issue panel posts them.
        Dataset *view = m_dm.dtMainHdr;
        useView(view, Tfrmitemin::kViewTag);
        view->open();
        if (!view->locate(QStringLiteral("KEYID"), key))
            throw DbError(QStringLiteral("receipt %1 is not in the view").arg(key));
        const int issues = int(m_rng.bounded(4));
        for (int i = 0; i < issues && !done(); ++i) {
            const double issued = view->value(QStringLiteral("ISSUEQTY")).toDouble();
            const int q = 1 + int(m_rng.bounded(qty / 3));
            if (issued + q > qty)
                break;
            view->edit();
            view->setValue(QStringLiteral("ISSUEQTY"), issued + q);
            view->setValue(QStringLiteral("LASTISSUEDQTY"), q);
            view->setValue(QStringLiteral("LASTISSUEDTO"), QStringLiteral("Line %1").arg(i));
            view->setValue(QStringLiteral("LASTISSUEDDATE"), QDate::currentDate());
            view->post();
            posted(QStringLiteral("I %1 %2 %3")
                       .arg(key)
                       .arg(q)
                       .arg(view->value(QStringLiteral("ISSUEQTY")).toDouble()));
        }
        view->close();
    }

    Tdm &m_dm;
    int m_rows;
    int m_posted = 0;
    QRandomGenerator m_rng;
    qint64 m_workOrder = 0;
    qint64 m_templateRow = 0;
};

int runPost(const QStringList &args)
{
    if (args.size() != 4)
        return 64;
    Tdm dm;
    const QString path = args.at(0);
    const ServerLogin login = serverLogin(path);
    if (!dm.ConnectDatabase(path, login.user, login.password))
        return 2;
    Poster poster(dm, args.at(2).toInt(), args.at(3).toUInt());
    try {
        return poster.run(args.at(1).toInt()) ? 0 : 3;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", errorText(e).toLocal8Bit().constData());
        return 3;
    }
}

// ------------------------------------------------------------------------------ serve mode

class Station
{
public:
    explicit Station(Tdm &dm)
        : m_dm(dm)
        , m_floor(dm.createDataset(QStringLiteral("dtFloor"), false, true))
    { }

    QString answer(const QStringList &cmd)
    {
        const QString verb = cmd.value(0);
        try {
            if (verb == QLatin1String("issue-read"))
                return issueRead(cmd.value(1).toLongLong());
            if (verb == QLatin1String("issue-post"))
                return issuePost(cmd.value(1).toDouble(), cmd.mid(2).join(QLatin1Char(' ')));
            if (verb == QLatin1String("header-read"))
                return headerRead(cmd.value(1).toLongLong());
            if (verb == QLatin1String("header-post"))
                return headerPost(cmd.mid(1).join(QLatin1Char(' ')));
            if (verb == QLatin1String("end-read"))
                return endRead(cmd.value(1).toLongLong());
            if (verb == QLatin1String("end-post"))
                return endPost(cmd.value(1).toDouble());
        } catch (const std::exception &e) {
            return QStringLiteral("failed ") + oneLine(errorText(e));
        }
        return QStringLiteral("failed unknown command");
    }

private:
    static QString ok(const QVariant &v) { return QStringLiteral("ok ") + v.toString(); }
    static QString refused(const std::exception &e)
    {
        return QStringLiteral("refused ") + oneLine(errorText(e));
    }

    // The row of the item receiving view as the issue panel opens on it.
    QString issueRead(qint64 receipt)
    {
        Dataset *view = m_dm.dtMainHdr;
        if (!view->isActive()) {
            useView(view, Tfrmitemin::kViewTag);
            view->open();
        }
        if (!view->locate(QStringLiteral("KEYID"), receipt))
            return QStringLiteral("failed no receipt %1").arg(receipt);
        view->refreshRow();
        return ok(view->value(QStringLiteral("ISSUEQTY")));
    }

    // The issue panel's OK (IssuePanel::tvItemInIssueQtyPropertiesCloseUp).
    QString issuePost(double qty, const QString &to)
    {
        Dataset *view = m_dm.dtMainHdr;
        try {
            view->edit();
            const double issued = view->value(QStringLiteral("ISSUEQTY")).toDouble();
            view->setValue(QStringLiteral("ISSUEQTY"), issued + qty);
            view->setValue(QStringLiteral("LASTISSUEDQTY"), qty);
            view->setValue(QStringLiteral("LASTISSUEDTO"), to);
            view->setValue(QStringLiteral("LASTISSUEDDATE"), QDate::currentDate());
            view->post();
        } catch (const std::exception &e) {
            view->cancel();
            view->refreshRow();
            return refused(e);
        }
        return ok(view->value(QStringLiteral("ISSUEQTY")));
    }

    QString headerRead(qint64 key)
    {
        useInvoiceEditor(m_dm, key);
        m_dm.dtCoreHdr->open();
        if (m_dm.dtCoreHdr->isEmpty())
            return QStringLiteral("failed no invoice %1").arg(key);
        return ok(m_dm.dtCoreHdr->value(QStringLiteral("DEPOSIT")));
    }

    // Save in the invoice editor after two fields were typed.
    QString headerPost(const QString &text)
    {
        Dataset *hdr = m_dm.dtCoreHdr;
        try {
            hdr->edit();
            hdr->setValue(QStringLiteral("DEPOSIT"),
                          hdr->value(QStringLiteral("DEPOSIT")).toDouble() + 1);
            hdr->setValue(QStringLiteral("SHIPVIA"), text);
            hdr->post();
        } catch (const std::exception &e) {
            hdr->cancel();
            return refused(e);
        }
        return ok(hdr->value(QStringLiteral("DEPOSIT")));
    }

    QString endRead(qint64 transaction)
    {
        if (!m_floor->isActive()) {
            useView(m_floor, 640);
            m_floor->open();
        }
        if (!m_floor->locate(QStringLiteral("KEYID"), transaction))
            return QStringLiteral("failed no transaction %1").arg(transaction);
        m_floor->refreshRow();
        return ok(m_floor->value(QStringLiteral("KEYID")));
    }

    // The End Process panel's OK: UPDATEENDPROCESS with the panel's fifteen values.
    QString endPost(double qty)
    {
        const auto row = [this](const char *field) {
            return m_floor->value(QString::fromLatin1(field));
        };
        const auto integer = [](const QVariant &v) {
            return v.isNull() ? QVariant() : v.toInt();
        };
        const QVariantList args = {row("KEYID"),
                                   QDateTime::currentDateTime(),
                                   qty,
                                   QStringLiteral("Complete"),
                                   QString(),
                                   integer(row("JOBNO")),
                                   QString(),
                                   0.0,
                                   QStringLiteral("ADMIN"),
                                   integer(row("WORKORDERNO")),
                                   row("ITEMCODE"),
                                   row("DESCRIPTION1"),
                                   row("BUYPRICE"),
                                   row("UOM"),
                                   row("LASTID")};
        QVariantMap out;
        try {
            out = m_dm.callProcedure(QStringLiteral("UPDATEENDPROCESS"), args);
        } catch (const std::exception &e) {
            return refused(e);
        }
        if (out.value(QStringLiteral("RETVAL")).toLongLong() == -1)
            return QStringLiteral("refused Update data source failed.");
        return ok(out.value(QStringLiteral("RETVAL")));
    }

    Tdm &m_dm;
    Dataset *m_floor;
};

int runServe(const QStringList &args, StderrPrompter &prompts)
{
    if (args.size() != 1)
        return 64;
    setApplicationFolder(args.at(0));
    Tdm dm;
    const QString path = Startup::resolveDataSource();
    if (!Startup::connect(path)) {
        report(QStringLiteral("failed ") + oneLine(prompts.last));
        return 2;
    }
    report(QStringLiteral("ready"));
    Station station(dm);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList cmd
            = QString::fromLocal8Bit(line.c_str()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cmd.value(0) == QLatin1String("quit"))
            break;
        report(station.answer(cmd));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    useUserLockFolder();
    StderrPrompter prompts;
    Prompter::install(&prompts);
    QStringList args = app.arguments().mid(1);
    const QString mode = args.isEmpty() ? QString() : args.takeFirst();
    int rc = 64;
    if (mode == QLatin1String("post"))
        rc = runPost(args);
    else if (mode == QLatin1String("serve"))
        rc = runServe(args, prompts);
    else
        std::fprintf(stderr, "usage: kxstation post DATABASE FIRST ROWS SEED | serve FOLDER\n");
    Prompter::install(nullptr);
    return rc;
}
