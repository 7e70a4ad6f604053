#pragma once

// Stand-ins for the report preview and the designer that record what Print and Design handed
// them, and a small list layout to print with.
#include "reports/engine/designerbans.h"
#include "reports/engine/pagedocument.h"
#include "reports/engine/reportdocument.h"
#include "reports/engine/reportplayer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kx::test {

// A list layout: a page header with the title and the "MFILTER" text that takes the filter
// descriptions, and a data band over a data set with one text per row.
inline QByteArray rowsLayout(const QString &title, const QString &dataSet, const QString &alias)
{
    ReportDocument doc;
    ReportPage *page = doc.addPage();
    ReportBand *header = page->addBand(BandType::PageHeader, QStringLiteral("Head"), 30);
    header->add<TextObject>(QStringLiteral("Title"), QRectF(0, 0, 150, 6))->text = title;
    header->add<TextObject>(QStringLiteral("MFILTER"), QRectF(0, 8, 150, 20));
    ReportBand *rows = page->addBand(BandType::MasterData, QStringLiteral("Rows"), 6);
    rows->dataSet = dataSet;
    rows->add<TextObject>(QStringLiteral("Row"), QRectF(0, 0, 150, 6))->text
        = QStringLiteral("[%1.\"%2\"]").arg(dataSet, alias);
    return doc.saveToBytes();
}

// Every report shown in the preview while it lives: the title, the rows and the filter memo of
// the layouts above, and the text of every item of any layout in page order.
class PreviewRecorder
{
public:
    struct Shown
    {
        QString title;
        QStringList rows;
        QString filterMemo;
        QStringList texts;
        int pages = 0;
    };

    PreviewRecorder()
        : m_scope([this](ReportPlayer &player) {
            player.finishPreparing();
            Shown s;
            s.pages = player.pages().pages.size();
            for (const PreparedPage &page : player.pages().pages)
                for (const PageItem &item : page.items) {
                    if (!item.text().isEmpty())
                        s.texts << item.text();
                    if (item.objectName == QLatin1String("Title") && s.title.isEmpty())
                        s.title = item.text();
                    else if (item.objectName == QLatin1String("MFILTER") && s.filterMemo.isEmpty())
                        s.filterMemo = item.text();
                    else if (item.objectName == QLatin1String("Row"))
                        s.rows << item.text();
                }
            shown << s;
        })
    { }

    QList<Shown> shown;

private:
    ReportPlayer::PreviewScope m_scope;
};

// A designer that records how it was opened and, when told to, saves a layout through the save
// event. A designer honours the save ban unless saveDespiteBan is set.
class DesignerRecorder
{
public:
    DesignerRecorder()
        : m_scope([this](ReportPlayer &player,
                         DesignerBans b,
                         const ReportPlayer::DesignerSaveHandler &onSave) {
            ++opened;
            bans = b;
            openedEmpty = player.document().isEmpty();
            if (whileOpen)
                whileOpen();
            if (!save.isEmpty() && (saveDespiteBan || !b.testFlag(DesignerBan::Save)))
                saveAccepted = onSave(save);
        })
    { }

    QByteArray save; // saved when not empty
    bool saveDespiteBan = false;
    std::function<void()> whileOpen;

    int opened = 0;
    DesignerBans bans;
    bool openedEmpty = false;
    bool saveAccepted = false;

private:
    ReportPlayer::DesignerScope m_scope;
};

} // namespace kx::test
