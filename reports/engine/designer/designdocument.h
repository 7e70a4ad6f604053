#pragma once

#include "reports/engine/reportdocument.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUndoStack>

namespace kx {

class ReportDataSource;

// The layout being designed, the undo stack every change goes through and the report data sets
// the designer offers. Commands (designcommands.h) change the layout and call notifyChanged();
// views listen to changed(). Pages, bands and objects keep their addresses while the layout is
// designed: removing commands hold what they took out, so an undo puts the same object back.
class DesignDocument : public QObject
{
    Q_OBJECT
public:
    explicit DesignDocument(QObject *parent = nullptr);
    ~DesignDocument() override;

    ReportDocument &report() { return m_report; }
    const ReportDocument &report() const { return m_report; }
    QUndoStack &undoStack() { return m_stack; }

    // Starts over on a layout; the undo history is cleared and the state counts as saved.
    void reset(const ReportDocument &layout);
    // Executes a command and keeps it for undo.
    void push(QUndoCommand *command) { m_stack.push(command); }
    bool isModified() const { return !m_stack.isClean(); }
    void notifyChanged() { emit changed(); }

    // Report data sets (not owned), known by user name.
    void setDataSources(const QList<ReportDataSource *> &sources) { m_sources = sources; }
    const QList<ReportDataSource *> &dataSources() const { return m_sources; }
    ReportDataSource *dataSource(const QString &userName) const;
    QStringList dataSetNames() const;

    // Where things are; -1 or nullptr when they are not in the layout (any more).
    int pageIndex(const ReportPage *page) const;
    ReportPage *pageOf(const ReportBand *band) const;
    int bandIndex(const ReportBand *band) const; // within its page
    ReportBand *bandOf(const ReportObject *object) const;
    int objectIndex(const ReportObject *object) const; // within its band
    bool contains(const ReportObject *object) const { return bandOf(object) != nullptr; }
    bool contains(const ReportBand *band) const { return pageOf(band) != nullptr; }
    bool contains(const ReportPage *page) const { return pageIndex(page) >= 0; }

    // Names: objects and bands share one name space, compared without regard to case.
    bool nameTaken(const QString &name, const void *except = nullptr) const;
    QString uniqueName(const QString &stem, const QStringList &alsoTaken = {}) const;
    static QString objectStem(const ReportObject &object); // "Memo", "Line", "Rect", "Picture"
    static QString bandStem(BandType type); // "MasterData"
    static QString bandTitle(BandType type); // "Master Data"

signals:
    void changed();

private:
    ReportDocument m_report;
    QUndoStack m_stack;
    QList<ReportDataSource *> m_sources;
};

} // namespace kx
