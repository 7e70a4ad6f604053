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
// returns the pages as a PageDocument.
//
// [TotalPages#] standing on its own in a text that does not stretch is filled in when the last
// page is known: such texts cannot change where pages break, so one pass lays the report out
// and its pages can be shown while later ones are still being laid out. Any other use (inside a
// script, a stretching text, a group condition, an aggregate or a variable) runs a first pass
// that only counts pages.
class ReportRenderer
{
public:
    ReportRenderer(const ReportDocument &doc, const QList<ReportDataSource *> &sources);
    ~ReportRenderer();

    // The moment [Date] and [Time] show; the current time unless set.
    void setRunDateTime(const QDateTime &dt) { m_runDateTime = dt; }

    // Throws ReportError; the data sources are closed again in every case.
    PageDocument run();

    // The same in steps: start() translates the layout and opens the data sources; each step()
    // lays out one band or data row and answers false once the document is complete (the data
    // sources are closed then). Both throw ReportError, after which the sources are closed.
    void start();
    bool step();
    bool isFinished() const { return m_finished; }
    // Pages laid out so far; pages before completePages() do not change any more, except that
    // texts showing the page count read "…" until the last page is known.
    const PageDocument &document() const { return m_out; }
    int completePages() const;
    // The document once finished (moved out).
    PageDocument takeDocument();

private:
    // ---- compiled layout
    struct CompiledObject
    {
        const ReportObject *object = nullptr;
        QList<TextSegment> segments; // text objects
        int picture = -1; // picture field expression
        QImage fixedImage;
        bool totalLater = false; // shows [TotalPages#], filled in at the end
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

    // A text whose [TotalPages#] parts are filled in once the page count is known.
    struct LateText
    {
        const CompiledObject *object = nullptr;
        QStringList parts; // the text around the page count
        double height = 0; // the lines shown are those that fit this height
        double cutHeight = -1; // and this one, when the band was cut at the page's bottom
        int page = -1;
        size_t item = 0;
    };

    // ---- laid out band
    struct BandResult
    {
        double height = 0;
        std::vector<PageItem> items; // relative to the band's top left
        std::vector<int> late; // per item: index into lateTexts, or -1
        std::vector<LateText> lateTexts;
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
    void beginPass();
    void endPass();
    void fillTotalPages();
    void decideTotalPages();

    // data walking
    void walk();
    void beginChain(Chain &chain);
    void beginRow();
    void emitMasterRow(Chain &chain);
    void endChain();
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
    QString evaluateText(const CompiledObject &co,
                         QVariant *single = nullptr,
                         QStringList *lateParts = nullptr);
    QStringList textLines(const TextObject &t, const QString &text, double innerWidth);
    void placeFixed(CompiledBand *band, double top, double maxHeight);
    QImage picture(const QByteArray &bytes);

    const ReportDocument &m_doc;
    QHash<QString, ReportDataSource *> m_sources;
    QList<ReportDataSource *> m_opened;
    QDateTime m_runDateTime;

    std::unique_ptr<ExpressionCompiler> m_compiler;
    std::unique_ptr<ReportScript> m_script;
    std::unique_ptr<TextMeasure> m_measure;
    QList<CompiledExpression> m_expressions;
    QHash<QByteArray, QImage> m_pictures;
    std::vector<std::unique_ptr<CompiledBand>> m_bands;
    QHash<const ReportBand *, CompiledBand *> m_bandOf;
    QList<DesignPage> m_designs;
    QList<AggregateUse> m_aggregateUses;
    bool m_twoPasses = false;
    // The first of two passes only counts pages: it lays out what can change a height
    // (stretching text) and keeps no page items.
    bool m_countingPass = false;
    bool m_totalLater = false; // [TotalPages#] filled in after the pass
    std::vector<LateText> m_lateTexts;
    static const QString &placeholder();

    // Where the walk through the data stands between steps.
    enum class Stage { DesignBegin, ChainBegin, Row, Detail, ChainEnd, DesignEnd, PassEnd };
    struct Walk
    {
        Stage stage = Stage::DesignBegin;
        int design = 0;
        int chain = 0;
        ReportDataSource *source = nullptr; // of the chain's master band
        QVector<QVariant> groupValues;
        bool started = false; // a row of the chain was printed
        bool hasFooters = false;
        int detail = 0;
        ReportDataSource *detailSource = nullptr;
        bool detailStarted = false;
    };
    Walk m_walk;
    bool m_started = false;
    bool m_finished = false;
    bool m_sourcesOpen = false;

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
