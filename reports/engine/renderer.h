#pragma once

#include "reports/engine/expression.h"
#include "reports/engine/pagedocument.h"
#include "reports/engine/reportdocument.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>

#include <memory>
#include <vector>

namespace kx {

class ReportDataSource;
class ReportScript;
class TextMeasure;

// Lays a layout out over its data: opens the data sources the layout uses, walks the data bands
// (groups, master and detail rows), evaluates the objects of every band, breaks pages and
// returns the pages as a PageDocument. Runs twice when the layout shows [TotalPages#].
class ReportRenderer
{
public:
    ReportRenderer(const ReportDocument &doc, const QList<ReportDataSource *> &sources);
    ~ReportRenderer();

    // The moment [Date] and [Time] show; the current time unless set.
    void setRunDateTime(const QDateTime &dt) { m_runDateTime = dt; }

    // Throws ReportError; the data sources are closed again in every case.
    PageDocument run();

private:
    // ---- compiled layout
    struct CompiledObject
    {
        const ReportObject *object = nullptr;
        QList<TextSegment> segments; // text objects
        int picture = -1; // picture field expression
        QImage fixedImage;
    };
    struct CompiledBand
    {
        const ReportBand *band = nullptr;
        std::vector<CompiledObject> objects;
        int condition = -1; // group header
        QList<int> aggregates; // aggregates whose rows are this band's rows
        int lineNo = 0;
    };
    struct Chain
    {
        QList<CompiledBand *> groupHeaders; // outermost first
        QList<CompiledBand *> groupFooters; // paired with groupHeaders by level; may be null
        CompiledBand *master = nullptr;
        QList<CompiledBand *> details;
        CompiledBand *masterFooter = nullptr;
    };
    struct DesignPage
    {
        const ReportPage *page = nullptr;
        CompiledBand *title = nullptr;
        CompiledBand *pageHeader = nullptr;
        CompiledBand *columnHeader = nullptr;
        CompiledBand *pageFooter = nullptr;
        CompiledBand *summary = nullptr;
        QList<Chain> chains;
    };
    // When an aggregate starts again from nothing.
    enum class Scope { Report, Page, Chain, Group };
    struct AggregateUse
    {
        Scope scope = Scope::Report;
        const void *owner = nullptr; // the chain or the group header band
    };

    // ---- laid out band
    struct BandResult
    {
        double height = 0;
        std::vector<PageItem> items; // relative to the band's top left
    };
    // A band waiting for its page while a group is kept together, or a reset of aggregates
    // that belongs between such bands.
    struct Pending
    {
        CompiledBand *band = nullptr; // null: reset
        QVector<QVariant> row;
        int line = 0;
        Scope scope = Scope::Report;
        const void *owner = nullptr;
    };

    void compile();
    CompiledBand *compileBand(const ReportBand *band);
    void buildStructure(DesignPage &dp);
    void openSources();
    void closeSources();
    void renderPass();

    // data walking
    void runChain(DesignPage &dp, Chain &chain);
    void openGroup(Chain &chain, int level);
    void closeGroup(Chain &chain, int level);
    void resetScope(Scope scope, const void *owner);
    void emitBand(CompiledBand *band, const QVector<QVariant> *row = nullptr);
    int lineFor(const CompiledBand *band) const;

    // pagination
    void startPage(bool firstOfDesign);
    void finishPage(bool last);
    void newPage();
    void place(CompiledBand *band, int line);
    void placeAt(const CompiledBand *band, BandResult &result, double top, double maxHeight);
    void flushPending();
    BandResult layoutBand(CompiledBand *band);
    void layoutObject(const CompiledBand &band,
                      const CompiledObject &co,
                      BandResult &result,
                      double *bandHeight);
    QString evaluateText(const CompiledObject &co, QVariant *single = nullptr);
    void placeFixed(CompiledBand *band, double top, double maxHeight);

    const ReportDocument &m_doc;
    QHash<QString, ReportDataSource *> m_sources;
    QList<ReportDataSource *> m_opened;
    QDateTime m_runDateTime;

    std::unique_ptr<ExpressionCompiler> m_compiler;
    std::unique_ptr<ReportScript> m_script;
    std::unique_ptr<TextMeasure> m_measure;
    QList<CompiledExpression> m_expressions;
    std::vector<std::unique_ptr<CompiledBand>> m_bands;
    QHash<const ReportBand *, CompiledBand *> m_bandOf;
    QList<DesignPage> m_designs;
    QList<AggregateUse> m_aggregateUses;
    bool m_twoPasses = false;
    // The first of two passes only counts pages: it lays out what can change a height
    // (stretching text) and keeps no page items.
    bool m_countingPass = false;

    // state of a pass
    PageDocument m_out;
    DesignPage *m_design = nullptr;
    Chain *m_chain = nullptr;
    double m_y = 0;
    double m_bodyBottom = 0;
    double m_freshCapacity = 0; // room for bands on a page after its headers
    QVector<QVariant> m_lastRow;
    bool m_bodyUsed = false;
    bool m_pendingBreak = false;
    std::vector<Pending> m_pending;
    const void *m_keepOwner = nullptr; // group header that started keeping its group together
};

} // namespace kx
