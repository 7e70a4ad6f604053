/*
 * Shows a ReportPlayer's pages in a dialog, with a toolbar for printing, page setup, export, zoom,
 * page navigation and search above a PageView. While the player is still preparing, a
 * zero-interval timer calls prepareSlice on each turn of the event loop. Each slice lays out for
 * about 30 ms and then hands the ready pages to the view. Print and export first call
 * finishPreparing, which lays out the rest in one go. Toolbar page numbers are 1-based over the
 * pages shown, where PageView counts from 0. Closing cancels any unfinished preparation.
 * applyPageSetup changes the page geometry and prepares again, going back to the old layout if
 * that fails. installReportPreview makes this dialog the player's preview handler.
 */
#include "reports/engine/ui/reportpreview.h"

#include "data/prompter.h"
#include "reports/engine/exporters.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/reportplayer.h"
#include "reports/engine/ui/pagesetupdialog.h"
#include "reports/engine/ui/pageview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

namespace {

// The preset zooms in rising order; the combo lists them and zoomIn and zoomOut step through them.
const double kZooms[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};
// Milliseconds of laying out between two turns of the event loop while preparing.
constexpr int kPrepareSlice = 30;

// Report errors and the data layer's errors carry their text as UTF-8.
QString failureText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

QString percent(double zoom)
{
    // E.g. 0.75 gives "75%".
    return QStringLiteral("%1%").arg(qRound(zoom * 100));
}

} // namespace

ReportPreview::ReportPreview(ReportPlayer &player, QWidget *parent)
    : QDialog(parent)
    , m_player(player)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(player.pages().title.isEmpty()
                       ? QStringLiteral("Preview")
                       : QStringLiteral("Preview - %1").arg(player.pages().title));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(980, 760);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbPreview"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [this](const QString &name, const QString &text, const QString &tip) {
        QAction *a = m_toolBar->addAction(text);
        a->setObjectName(name);
        a->setToolTip(tip);
        return a;
    };

    actPrint = action(QStringLiteral("actPrint"), QStringLiteral("Print"),
                      QStringLiteral("Print the report"));
    actPageSetup = action(QStringLiteral("actPageSetup"), QStringLiteral("Page Setup"),
                          QStringLiteral("Paper, orientation and margins"));
    m_exportMenu = new QMenu(this);
    for (const ReportExporter *e : ReportExporters::all()) {
        const QString name = e->name();
        // Each menu entry captures its own exporter's name by value.
        m_exportMenu->addAction(e->title(), this, [this, name] { exportTo(name); });
    }
    actExport = action(QStringLiteral("actExport"), QStringLiteral("Export"),
                       QStringLiteral("Save the report to a file"));
    actExport->setMenu(m_exportMenu);
    // An instant popup opens the format menu on a plain click of Export.
    if (auto *b = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(actExport)))
        b->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addSeparator();

    actZoomOut
        = action(QStringLiteral("actZoomOut"), QStringLiteral("-"), QStringLiteral("Zoom out"));
    cbZoom = new QComboBox(m_toolBar);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    for (double z : kZooms)
        cbZoom->addItem(percent(z), z);
    // Negative item data mark the two fit modes, which cbZoomActivated tells apart from real
    // zooms.
    cbZoom->addItem(QStringLiteral("Page Width"), -1.0);
    cbZoom->addItem(QStringLiteral("Whole Page"), -2.0);
    m_toolBar->addWidget(cbZoom);
    actZoomIn = action(QStringLiteral("actZoomIn"), QStringLiteral("+"), QStringLiteral("Zoom in"));
    m_toolBar->addSeparator();

    actFirst
        = action(QStringLiteral("actFirst"), QStringLiteral("|<"), QStringLiteral("First page"));
    actPrior
        = action(QStringLiteral("actPrior"), QStringLiteral("<"), QStringLiteral("Previous page"));
    cePage = new QSpinBox(m_toolBar);
    cePage->setObjectName(QStringLiteral("cePage"));
    // With keyboard tracking off, the page changes only when the number is confirmed, not at each
    // digit typed.
    cePage->setKeyboardTracking(false);
    m_toolBar->addWidget(cePage);
    lblPageCount = new QLabel(m_toolBar);
    lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
    m_toolBar->addWidget(lblPageCount);
    actNext = action(QStringLiteral("actNext"), QStringLiteral(">"), QStringLiteral("Next page"));
    actLast = action(QStringLiteral("actLast"), QStringLiteral(">|"), QStringLiteral("Last page"));
    m_toolBar->addSeparator();

    edFind = new QLineEdit(m_toolBar);
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->setPlaceholderText(QStringLiteral("Find text"));
    edFind->setMaximumWidth(180);
    m_toolBar->addWidget(edFind);
    actFind = action(QStringLiteral("actFind"), QStringLiteral("Find"),
                     QStringLiteral("Find the next match"));
    m_toolBar->addSeparator();
    actClose = action(QStringLiteral("actClose"), QStringLiteral("Close"),
                      QStringLiteral("Close the preview"));

    m_view = new PageView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);

    connect(actPrint, &QAction::triggered, this, [this] { printWithDialog(); });
    connect(actPageSetup, &QAction::triggered, this, [this] { pageSetup(); });
    connect(actZoomIn, &QAction::triggered, this, &ReportPreview::zoomIn);
    connect(actZoomOut, &QAction::triggered, this, &ReportPreview::zoomOut);
    connect(cbZoom, &QComboBox::activated, this, &ReportPreview::cbZoomActivated);
    connect(actFirst, &QAction::triggered, this, &ReportPreview::firstPage);
    connect(actPrior, &QAction::triggered, this, &ReportPreview::priorPage);
    connect(actNext, &QAction::triggered, this, &ReportPreview::nextPage);
    connect(actLast, &QAction::triggered, this, &ReportPreview::lastPage);
    connect(cePage, &QSpinBox::valueChanged, this, &ReportPreview::goToPage);
    connect(actFind, &QAction::triggered, this, [this] { findNext(edFind->text()); });
    connect(edFind, &QLineEdit::returnPressed, this, [this] { findNext(edFind->text()); });
    connect(actClose, &QAction::triggered, this, &QDialog::accept);
    connect(m_view, &PageView::currentPageChanged, this, &ReportPreview::updatePageControls);
    // In a fit mode the combo keeps showing the fit entry instead of a percentage.
    connect(m_view, &PageView::zoomChanged, this, [this](double z) {
        if (m_view->fitMode() == PageView::FitMode::None)
            cbZoom->setCurrentText(percent(z));
    });

    m_prepareTimer = new QTimer(this);
    // Interval 0 fires on each pass of the event loop, so preparation runs only between other
    // events.
    m_prepareTimer->setInterval(0);
    connect(m_prepareTimer, &QTimer::timeout, this, &ReportPreview::prepareSlice);

    // refresh gives the view its pages first; a zoom stored in the player is used when positive,
    // else 1.0.
    refresh();
    setZoom(player.previewZoom() > 0 ? player.previewZoom() : 1.0);
}

ReportPreview::~ReportPreview()
{
    // This also covers the dialog being destroyed without done().
    if (m_player.isPreparing())
        m_player.cancelPreparing();
}

void ReportPreview::refresh()
{
    m_lastHit = PageHit();
    if (m_player.isPreparing()) {
        // The view is cleared so that showPreparedPages lays out from the start and applies the
        // fit to the first pages.
        m_view->setDocument(nullptr);
        showPreparedPages();
        m_prepareTimer->start();
        return;
    }
    m_prepareTimer->stop();
    m_view->setDocument(&m_player.pages());
    updatePageControls();
}

bool ReportPreview::isPreparing() const
{
    return m_player.isPreparing();
}

void ReportPreview::prepareSlice()
{
    if (!m_player.isPreparing()) {
        m_prepareTimer->stop();
        return;
    }
    bool done = false;
    try {
        // The first page as soon as it is there; then slices that keep the window responsive.
        done = m_player.prepareMore(kPrepareSlice, m_view->shownPages() == 0 ? 1 : -1);
    } catch (const std::exception &e) {
        // A failed slice stops the timer, clears the view, shows the message and closes the
        // dialog.
        preparationFailed(failureText(e));
        return;
    }
    // Once done, showPreparedPages passes -1 because the player no longer prepares, so every page
    // is shown.
    if (done)
        m_prepareTimer->stop();
    showPreparedPages();
}

void ReportPreview::showPreparedPages()
{
    m_view->setAvailablePages(&m_player.pages(),
                              m_player.isPreparing() ? m_player.readyPages() : -1);
    updatePageControls();
}

void ReportPreview::preparationFailed(const QString &message)
{
    m_prepareTimer->stop();
    m_view->setDocument(nullptr);
    // reject() ends in done(), which cancels what is left of the preparation.
    prompter().error(message);
    reject();
}

bool ReportPreview::finishPreparing()
{
    if (!m_player.isPreparing())
        return true;
    // The wait cursor is restored on both paths, before any error is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_player.finishPreparing();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        preparationFailed(failureText(e));
        return false;
    }
    QApplication::restoreOverrideCursor();
    m_prepareTimer->stop();
    showPreparedPages();
    return true;
}

void ReportPreview::done(int result)
{
    m_prepareTimer->stop();
    if (m_player.isPreparing())
        m_player.cancelPreparing();
    QDialog::done(result);
}

void ReportPreview::updatePageControls()
{
    const int count = pageCount();
    // The blocker keeps setRange and setValue from firing valueChanged, which would call goToPage
    // again.
    const QSignalBlocker block(cePage);
    // With no pages the box runs 0 to 0; otherwise 1 to the number of pages shown.
    cePage->setRange(count > 0 ? 1 : 0, count);
    cePage->setValue(currentPage());
    // The ellipsis marks a count that is still growing.
    lblPageCount->setText(m_player.isPreparing() ? QStringLiteral(" of %1\u2026 ").arg(count)
                                                 : QStringLiteral(" of %1 ").arg(count));
    // First and Previous are off on page 1; Next and Last are off on the last page shown.
    actFirst->setEnabled(currentPage() > 1);
    actPrior->setEnabled(currentPage() > 1);
    actNext->setEnabled(currentPage() < count);
    actLast->setEnabled(currentPage() < count);
}

void ReportPreview::setZoom(double zoom)
{
    m_view->setZoom(zoom);
    cbZoom->setCurrentText(percent(m_view->zoom()));
    // A zoom that is no preset, e.g. 1.1 as "110%", matches no item, so its text is written as the
    // edit text.
    if (cbZoom->currentText() != percent(m_view->zoom()))
        cbZoom->setEditText(percent(m_view->zoom()));
}

double ReportPreview::zoom() const
{
    return m_view->zoom();
}

void ReportPreview::zoomIn()
{
    for (double z : kZooms) {
        // The 0.001 margin skips the preset equal to the current zoom; e.g. 1.1 goes to 1.25, and
        // at 3.0 nothing happens.
        if (z > m_view->zoom() + 0.001) {
            setZoom(z);
            return;
        }
    }
}

void ReportPreview::zoomOut()
{
    for (auto it = std::rbegin(kZooms); it != std::rend(kZooms); ++it) {
        // E.g. 1.1 goes to 1.0; at 0.5 or below nothing happens.
        if (*it < m_view->zoom() - 0.001) {
            setZoom(*it);
            return;
        }
    }
}

void ReportPreview::fitPageWidth()
{
    m_view->setFitMode(PageView::FitMode::PageWidth);
}

void ReportPreview::fitWholePage()
{
    m_view->setFitMode(PageView::FitMode::WholePage);
}

void ReportPreview::cbZoomActivated(int index)
{
    const double z = cbZoom->itemData(index).toDouble();
    // Exact comparison holds because the item data are exactly these literals.
    if (z == -1.0)
        fitPageWidth();
    else if (z == -2.0)
        fitWholePage();
    else
        setZoom(z);
}

int ReportPreview::currentPage() const
{
    // With no pages the view gives -1, so this gives 0.
    return m_view->currentPage() + 1;
}

int ReportPreview::pageCount() const
{
    return m_view->shownPages();
}

void ReportPreview::goToPage(int page)
{
    // E.g. page 0 with 5 pages becomes page 1, index 0; with no pages index 0 is ignored by
    // scrollToPage.
    m_view->scrollToPage(qBound(1, page, qMax(1, pageCount())) - 1);
    updatePageControls();
}

void ReportPreview::firstPage()
{
    goToPage(1);
}
void ReportPreview::priorPage()
{
    goToPage(currentPage() - 1);
}
void ReportPreview::nextPage()
{
    goToPage(currentPage() + 1);
}
void ReportPreview::lastPage()
{
    goToPage(pageCount());
}

bool ReportPreview::findNext(const QString &text)
{
    if (text.isEmpty())
        return false;
    // A different text, ignoring case, restarts the search from the beginning; the same text
    // continues after the last match.
    if (text.compare(m_lastFind, Qt::CaseInsensitive) != 0)
        m_lastHit = PageHit();
    m_lastFind = text;
    PageHit hit = m_player.pages().find(text, m_lastHit);
    // A match on a page not yet shown starts the search again from the top; if that match is also
    // beyond the shown pages, it counts as not found.
    if (hit.isValid() && hit.page >= pageCount())
        hit = m_player.pages().find(text, PageHit()); // only in the page being laid out
    if (hit.isValid() && hit.page >= pageCount())
        hit = PageHit();
    if (!hit.isValid()) {
        prompter().information(QStringLiteral("The text \"%1\" was not found.").arg(text));
        return false;
    }
    m_lastHit = hit;
    m_view->setHighlight(hit);
    updatePageControls();
    return true;
}

bool ReportPreview::exportTo(const QString &format)
{
    const ReportExporter *exporter = ReportExporters::find(format);
    if (!exporter)
        return false;
    // E.g. a report titled "Sales" exported with suffix "pdf" suggests "Sales.pdf"; an untitled
    // one suggests "report.pdf".
    QString suggested
        = m_player.pages().title.isEmpty() ? QStringLiteral("report") : m_player.pages().title;
    suggested += QLatin1Char('.') + exporter->suffix();
    QString path = prompter().saveFile(QStringLiteral("Export to %1").arg(exporter->title()),
                                       exporter->fileFilter(), suggested);
    if (path.isEmpty())
        return false;
    // The suffix is added only when the chosen name has none.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + exporter->suffix();
    // The rest is laid out only after a path was chosen, so cancelling the file dialog costs no
    // waiting.
    if (!finishPreparing())
        return false;
    try {
        exporter->write(m_player.pages(), path);
        return true;
    } catch (const ReportError &e) {
        prompter().error(e.message());
        return false;
    }
}

void ReportPreview::print(QPrinter &printer)
{
    if (!finishPreparing())
        return;
    // A full page places the origin at the paper's corner, so the printer's own margins are not
    // added.
    printer.setFullPage(true);
    printer.setDocName(m_player.pages().title);
    // 0 to 0 is passed when the whole report is printed; the current page gives e.g. 3 to 3.
    int from = 0;
    int to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = currentPage();
    }
    printPages(m_player.pages(), printer, from, to);
}

bool ReportPreview::printWithDialog()
{
    // The dialog offers the page range of the whole report.
    if (!finishPreparing())
        return false;
    // The player's printer is preselected when it names one.
    QPrinter printer(QPrinter::HighResolution);
    if (!m_player.printerName().isEmpty())
        printer.setPrinterName(m_player.printerName());
    // After finishPreparing, pageCount covers the whole report, so the offered range is complete.
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    dialog.setMinMax(1, qMax(1, pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    try {
        print(printer);
        return true;
    } catch (const ReportError &e) {
        prompter().error(e.message());
        return false;
    }
}

bool ReportPreview::printToDefault()
{
    QPrinter printer(QPrinter::HighResolution);
    // The player's printer comes first, then the system default; with neither there is nothing to
    // print to.
    const QString name = m_player.printerName().isEmpty() ? QPrinterInfo::defaultPrinterName()
                                                          : m_player.printerName();
    if (name.isEmpty()) {
        prompter().error(QStringLiteral("No printer is installed."));
        return false;
    }
    printer.setPrinterName(name);
    try {
        print(printer);
        return true;
    } catch (const ReportError &e) {
        prompter().error(e.message());
        return false;
    }
}

bool ReportPreview::pageSetup()
{
    PageSetupDialog dialog(this);
    // The dialog starts from the first page's settings; with no pages it keeps its A4 defaults.
    if (!m_player.document().pages.empty())
        dialog.setSettings(PageSettings::of(*m_player.document().pages.front()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return applyPageSetup(dialog.settings());
}

bool ReportPreview::applyPageSetup(const PageSettings &settings)
{
    // A copy of the document to put back if laying out with the new settings fails.
    const ReportDocument before = m_player.document();
    if (!settings.applyTo(m_player.document())) {
        prompter().error(QStringLiteral("The margins leave no room on the page."));
        return false;
    }
    m_prepareTimer->stop();
    // Any running preparation is discarded before the layout is redone with the new geometry.
    m_player.cancelPreparing();
    m_view->setDocument(nullptr);
    // Laid out again in steps like the first time; the first page at once.
    try {
        m_player.startPreparing();
        m_player.prepareMore(-1, 1);
    } catch (const std::exception &e) {
        // The old geometry comes back and preparation starts again from it; if even that fails,
        // the dialog closes.
        m_player.document() = before;
        prompter().error(failureText(e));
        try {
            m_player.startPreparing();
        } catch (const std::exception &again) {
            preparationFailed(failureText(again));
            return false;
        }
        // refresh restarts the slice timer on either path.
        refresh();
        return false;
    }
    refresh();
    return true;
}

void installReportPreview()
{
    // Each preview is a modal dialog that lives only while exec runs.
    ReportPlayer::setPreviewHandler([](ReportPlayer &player) {
        ReportPreview preview(player);
        preview.exec();
    });
}

} // namespace kx
