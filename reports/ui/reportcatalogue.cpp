/*
 * Commands and cell painting for the report catalogue, whose titles are in dtMainHdr and whose
 * user layouts are in dtRptDetail, linked through RPTHEADERKEYID. Two commands copy a layout under
 * the focused title, from the title's system content or from the focused layout; appendLayout
 * posts the copy, reopens both datasets and focuses the copy in the grids. Other commands make the
 * focused layout the title's default through DEFAULTRPT, and import or export its RPTCONTENT as a
 * file; an import is stored only when ReportDocument can read it. printRequest turns the focused
 * level into a PrintRequest whose storeDesign writes a designed layout back, and the draw
 * functions colour the core titles and the default layouts.
 */
#include "reports/ui/reportcatalogue.h"

#include "data/appglobals.h"
#include "data/dataset.h"
#include "data/fbclient.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "data/viewtag.h"
#include "reports/engine/reportdocument.h"
#include "reports/reportprinting.h"
#include "shell/grid/gridcolumn.h"
#include "shell/grid/gridview.h"
#include "shell/tfrmfabrikxmain.h"
#include "shell/viewmodule.h"
#include "shell/viewrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kx::catalogue {

namespace {

const QString kKeyId = QStringLiteral("KEYID");
const QString kTitleKey = QStringLiteral("RPTHEADERKEYID");
const QString kName = QStringLiteral("RPTNAME");
const QString kContent = QStringLiteral("RPTCONTENT");
const QString kFilter = QStringLiteral("RPTFILTER");
const QString kRemark = QStringLiteral("REMARK");
const QString kSystemContent = QStringLiteral("SYSTEMCONTENT");
const QString kDefault = QStringLiteral("DEFAULTRPT");
const QString kSystemRpt = QStringLiteral("SYSTEMRPT");

// False for a null, closed or empty dataset, so callers read values only from a real current row.
bool hasRow(const Dataset *ds)
{
    return ds && ds->isActive() && ds->currentRow() >= 0 && ds->currentRow() < ds->recordCount();
}

// Puts a layout copy under its title, reads both levels again and focuses the copy under the
// title it belongs to.
void appendLayout(Tfrmfabrikxmain &w,
                  qint64 title,
                  const QVariant &content,
                  const QVariant &filter,
                  const QVariant &remark)
{
    Tdm &dm = *Tdm::instance();
    Dataset *layouts = dm.dtRptDetail;
    qint64 copy = 0;
    try {
        // An append fills only the title link, content, remark, filter and the name "Untitled";
        // all other fields keep whatever values the dataset gives a new row.
        layouts->append();
        layouts->setValue(kTitleKey, title);
        layouts->setValue(kContent, content);
        layouts->setValue(kRemark, remark);
        layouts->setValue(kFilter, filter);
        layouts->setValue(kName, QStringLiteral("Untitled"));
        // The key is read before post and reopen, because reopening moves the current row and the
        // key is the only way to find the copy again.
        copy = layouts->value(kKeyId).toLongLong();
        layouts->post();
        // Both levels are read again so that the titles level shows the title's current state
        // after the new layout.
        layouts->reopen();
        dm.dtMainHdr->reopen();
    } catch (const std::exception &e) {
        // The copy stays pending where the database refused it.
        prompter().error(errorText(e));
        return;
    }
    // The title is located first, so that the layouts level shows that title's rows when the copy
    // is located in it.
    if (GridView *titles = w.levelView(tagNumber(ViewTag::ReportTitles)))
        titles->locate(kKeyId, title);
    if (GridView *rows = w.levelView(tagNumber(ViewTag::ReportLayouts)))
        rows->locate(kKeyId, copy);
}

// Suggested file name of a layout: its name, without characters a file name cannot hold.
QString fileNameOf(const QString &layoutName)
{
    // Each character a file name cannot hold becomes an underscore: " Sales: Q1/Q2 " gives "Sales_
    // Q1_Q2.fr3", and a blank name gives "Untitled.fr3".
    QString name = layoutName.trimmed();
    for (const QChar c :
         {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':'), QLatin1Char('*'), QLatin1Char('?'),
          QLatin1Char('"'), QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('|')})
        name.replace(c, QLatin1Char('_'));
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    return name + QStringLiteral(".fr3");
}

void repaintLayouts(Tfrmfabrikxmain &w)
{
    if (GridView *rows = w.levelView(tagNumber(ViewTag::ReportLayouts)))
        rows->update();
}

} // namespace

QString layoutFileFilter()
{
    return QStringLiteral("Fabrion Kx Report Layout|*.fr3");
}

QString noContentToCopyMessage()
{
    return QStringLiteral("No report content found for this copy operation. Please an existing "
                          "title to copy.");
}

QString exportedMessage(const QString &fileName)
{
    return QStringLiteral("Selected report structure has been exported to ") + fileName;
}

QString notALayoutMessage(const QString &fileName, const QString &reason)
{
    return QStringLiteral("%1 is not a report layout of Fabrion Kx. Nothing was imported.\r\n%2")
        .arg(QDir::toNativeSeparators(fileName), reason);
}

QString titlesStatusText()
{
    return QStringLiteral("Report title in Navy blue and bold is core system reports.");
}

QString layoutsStatusText()
{
    return QStringLiteral("Report in red is the default report.");
}

QString clickToFilterText()
{
    return QStringLiteral("<Click here to filter>");
}

QColor coreReportColor()
{
    return QColor(0, 0, 128);
}

QColor defaultLayoutColor()
{
    return QColor(255, 0, 0);
}

QColor filterCellColor()
{
    return QColor(217, 234, 247);
}

bool hasFocusedLayout(const Tdm &dm)
{
    // The layout row must also belong to the focused title; a detail row left over from another
    // title does not count.
    return hasRow(dm.dtMainHdr) && hasRow(dm.dtRptDetail)
        && dm.dtRptDetail->value(kTitleKey).toLongLong()
        == dm.dtMainHdr->value(kKeyId).toLongLong();
}

void createFromSystemReport(Tfrmfabrikxmain &w)
{
    Dataset *titles = Tdm::instance()->dtMainHdr;
    // Nothing is copied while the title row is being edited.
    if (!hasRow(titles) || titles->isEditing())
        return;
    // An empty system layout gives an empty copy, which Print refuses.
    appendLayout(w, titles->value(kKeyId).toLongLong(), titles->value(kSystemContent),
                 titles->value(kFilter), titles->value(kRemark));
}

void createFromSelectedLayout(Tfrmfabrikxmain &w)
{
    Tdm &dm = *Tdm::instance();
    // With no focused layout the content stays empty, so that case gets the same message as an
    // empty layout.
    const QByteArray content
        = hasFocusedLayout(dm) ? dm.dtRptDetail->value(kContent).toByteArray() : QByteArray();
    if (content.isEmpty()) {
        prompter().error(noContentToCopyMessage());
        return;
    }
    appendLayout(w, dm.dtMainHdr->value(kKeyId).toLongLong(), content,
                 dm.dtRptDetail->value(kFilter), dm.dtRptDetail->value(kRemark));
}

void setDefaultLayout(Tfrmfabrikxmain &w)
{
    Tdm &dm = *Tdm::instance();
    if (!hasFocusedLayout(dm))
        return;
    Dataset *titles = dm.dtMainHdr;
    try {
        // Only DEFAULTRPT changes; drawLayoutCell reads it when painting, which is why the layouts
        // are repainted afterwards even when posting failed.
        titles->edit();
        titles->setValue(kDefault, dm.dtRptDetail->value(kKeyId));
        titles->post();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
    repaintLayouts(w);
}

void importLayout(Tfrmfabrikxmain &w)
{
    Tdm &dm = *Tdm::instance();
    if (!hasFocusedLayout(dm))
        return;
    Dataset *layouts = dm.dtRptDetail;
    // The dialog starts in the application folder, on the file name the layout's name suggests.
    const QString file = prompter().openFile(
        QStringLiteral("Import Report Structure From"), layoutFileFilter(),
        QDir(applicationFolder()).filePath(fileNameOf(layouts->value(kName).toString())));
    if (file.isEmpty())
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        prompter().error(in.errorString());
        return;
    }
    const QByteArray bytes = in.readAll();
    // A read error after a successful open is reported with the file's own error text, and nothing
    // is stored.
    if (in.error() != QFileDevice::NoError) {
        prompter().error(in.errorString());
        return;
    }
    // Only a layout our report engine reads is stored; an empty file is an empty layout, as an
    // empty layout exports.
    if (!bytes.isEmpty()) {
        try {
            // The document is parsed only to test the bytes and is then discarded; the stored
            // content is the file's bytes unchanged.
            ReportDocument doc;
            doc.loadFromBytes(bytes);
        } catch (const std::exception &e) {
            prompter().error(notALayoutMessage(file, errorText(e)));
            return;
        }
    }
    // The title key is kept to focus the title again after posting.
    const qint64 title = dm.dtMainHdr->value(kKeyId).toLongLong();
    try {
        if (!layouts->isEditing())
            layouts->edit();
        layouts->setValue(kContent, bytes);
        layouts->post();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return;
    }
    if (GridView *titles = w.levelView(tagNumber(ViewTag::ReportTitles)))
        titles->locate(kKeyId, title);
}

void exportLayout(Tfrmfabrikxmain &w)
{
    Q_UNUSED(w);
    Tdm &dm = *Tdm::instance();
    if (!hasFocusedLayout(dm))
        return;
    Dataset *layouts = dm.dtRptDetail;
    QString file
        = prompter().saveFile(QStringLiteral("Export Report Structure To"), layoutFileFilter(),
                              fileNameOf(layouts->value(kName).toString()));
    if (file.isEmpty())
        return;
    // A name with no extension gets ".fr3": "report" becomes "report.fr3", while "report.txt" is
    // kept as it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".fr3");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        prompter().error(out.errorString());
        return;
    }
    // An empty layout is written as an empty file, which import then reads back as an empty
    // layout.
    out.write(layouts->value(kContent).toByteArray());
    if (!out.commit()) {
        prompter().error(out.errorString());
        return;
    }
    prompter().information(exportedMessage(QDir::toNativeSeparators(file)));
}

PrintRequest printRequest(const ViewState &state)
{
    PrintRequest r;
    r.list = true; // every folder, every row the filters admit
    r.folder = 0;
    r.key = 0;
    Dataset *titles = state.header;
    // Without a title row the request keeps its default slot and no content.
    if (!hasRow(titles))
        return r;
    r.slot = titles->value(kKeyId).toInt();
    // On the layouts level the request is always for the user layout; its content and store step
    // are set only when the focused layout belongs to the focused title.
    if (state.focus.tag == tagNumber(ViewTag::ReportLayouts)) {
        r.row = PrintRequest::Row::UserLayout;
        Dataset *layouts = state.focusedRows;
        if (hasRow(layouts)
            && layouts->value(kTitleKey).toLongLong() == titles->value(kKeyId).toLongLong()) {
            r.content = layouts->value(kContent).toByteArray();
            r.filterText = layouts->value(kFilter).toString();
            // The captured dataset is written at its current row when the designer saves, not at
            // the row focused when the request was made.
            r.storeDesign = [layouts](const QByteArray &layout) {
                layouts->edit();
                layouts->setValue(kContent, layout);
                layouts->post();
            };
        }
    } else {
        // Any other focus prints the title's system layout and stores a design back into
        // SYSTEMCONTENT.
        r.row = PrintRequest::Row::SystemLayout;
        r.content = titles->value(kSystemContent).toByteArray();
        r.filterText = titles->value(kFilter).toString();
        r.systemRpt = titles->value(kSystemRpt).toInt();
        r.storeDesign = [titles](const QByteArray &layout) {
            titles->edit();
            titles->setValue(kSystemContent, layout);
            titles->post();
        };
    }
    return r;
}

void drawTitleCell(GridCellDraw &cell)
{
    // Titles whose key is at most kProtectedKeyLimit are core reports: painted bold in the core
    // colour.
    const bool core = cell.value(kKeyId).toLongLong() <= kProtectedKeyLimit;
    cell.textColor = core ? coreReportColor() : QColor(Qt::black);
    cell.bold = core;
    // The filter column always shows the click prompt instead of the stored text.
    if (cell.column && cell.column->field() == kFilter) {
        cell.background = filterCellColor();
        cell.text = clickToFilterText();
    }
}

void drawLayoutCell(GridCellDraw &cell)
{
    // The title the layout belongs to is the master's focused row; look further only when the
    // grid paints rows of another title.
    const QVariant title = cell.value(kTitleKey);
    // Without a data module the default key stays null and no layout is painted as the default.
    const Dataset *titles = Tdm::instance() ? Tdm::instance()->dtMainHdr : nullptr;
    QVariant defaultKey;
    if (hasRow(titles) && titles->value(kKeyId) == title) {
        defaultKey = titles->value(kDefault);
    } else if (titles && titles->isActive()) {
        // A missing key field gives -1, which skips the search.
        const int keyField = titles->fieldIndex(kKeyId);
        for (int row = 0; keyField >= 0 && row < titles->recordCount(); ++row)
            if (titles->valueAt(row, keyField) == title) {
                defaultKey = titles->valueAt(row, kDefault);
                break;
            }
    }
    // A layout is the default only when DEFAULTRPT is set, greater than 0 and equal to the
    // layout's KEYID; a title whose DEFAULTRPT is 0 has no default layout.
    const bool isDefault = !defaultKey.isNull() && defaultKey.toLongLong() > 0
        && defaultKey.toLongLong() == cell.value(kKeyId).toLongLong();
    cell.textColor = isDefault ? defaultLayoutColor() : QColor(Qt::black);
    if (cell.column && cell.column->field() == kFilter)
        cell.text = clickToFilterText();
}

} // namespace kx::catalogue
