/*
 * Turns a report design into pages. It compiles every band's expressions into one shared list that
 * is used by index. It groups each design page's bands into chains: a master data band with its
 * group headers and footers, detail bands and master footer. It then walks the data one unit per
 * step() call and sends bands to emitBand, which builds m_out. start() compiles, opens the data
 * sets and begins the first pass. When [TotalPages#] cannot be filled in afterwards, a counting
 * pass runs first and the output pass follows. Any exception from a step closes the sources and
 * ends the run.
 */
#include "reports/engine/renderer.h"

#include "reports/engine/reportdatasource.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/reportscript.h"
#include "reports/engine/textmeasure.h"

namespace kx {

namespace {

QString bandLabel(const ReportBand *b)
{
    // Used only in error messages: the band's own name, or the name of its type when it has none.
    return b->name.isEmpty() ? bandTypeName(b->type) : b->name;
}

} // namespace

ReportRenderer::ReportRenderer(const ReportDocument &doc, const QList<ReportDataSource *> &sources)
    : m_doc(doc)
{
    // Sources are keyed by userName(). Null entries are skipped, and the first source with a given
    // name wins over later ones.
    for (ReportDataSource *s : sources) {
        if (s && !m_sources.contains(s->userName()))
            m_sources.insert(s->userName(), s);
    }
}

ReportRenderer::~ReportRenderer()
{
    // Does nothing unless sources are still open, because closeSources checks m_sourcesOpen.
    closeSources();
}

// ------------------------------------------------------------------ compiling

ReportRenderer::CompiledBand *ReportRenderer::compileBand(const ReportBand *band)
{
    // The band is owned by m_bands, and m_bandOf maps the design band to it. Each expression goes
    // to the end of m_expressions and is referred to by its index. For example, with 3 expressions
    // already compiled, a picture field gets index 3.
    auto cb = std::make_unique<CompiledBand>();
    cb->band = band;
    for (const auto &o : band->objects) {
        CompiledObject co;
        co.object = o.get();
        try {
            if (o->kind() == ReportObject::Kind::Text) {
                const auto *t = static_cast<const TextObject *>(o.get());
                // Texts without expressions keep empty segments, so decideTotalPages never finds
                // [TotalPages#] in them.
                if (t->expressions)
                    co.segments = m_compiler->compileText(t->text, band, &m_expressions);
            } else if (o->kind() == ReportObject::Kind::Picture) {
                const auto *p = static_cast<const PictureObject *>(o.get());
                if (!p->field.trimmed().isEmpty()) {
                    m_expressions.append(m_compiler->compile(p->field, band));
                    co.picture = static_cast<int>(m_expressions.size() - 1);
                }
                if (!p->imageData.isEmpty())
                    co.fixedImage = QImage::fromData(p->imageData);
            }
        } catch (const ReportError &e) {
            // Prefixes the object's name so the message says where the compile failed.
            throw ReportError(QStringLiteral("%1: %2").arg(o->name, e.message()));
        }
        cb->objects.push_back(std::move(co));
    }
    // Every group header needs a condition. beginRow evaluates it on each row to find where groups
    // change.
    if (band->type == BandType::GroupHeader) {
        if (band->condition.trimmed().isEmpty())
            throw ReportError(
                QStringLiteral("The group header %1 has no condition.").arg(bandLabel(band)));
        m_expressions.append(m_compiler->compile(band->condition, band));
        cb->condition = static_cast<int>(m_expressions.size() - 1);
    }
    CompiledBand *raw = cb.get();
    m_bandOf.insert(band, raw);
    m_bands.push_back(std::move(cb));
    return raw;
}

void ReportRenderer::buildStructure(DesignPage &dp)
{
    // Group headers wait here until the next master data band takes them as its chain's groups,
    // outermost first.
    QList<CompiledBand *> openHeaders;
    Chain *chain = nullptr;
    for (const auto &b : dp.page->bands) {
        CompiledBand *cb = m_bandOf.value(b.get());
        // Report title, page header, column header, page footer and summary may each appear once
        // per page. A second one throws.
        auto single = [&](CompiledBand *&slot) {
            if (slot)
                throw ReportError(QStringLiteral("The page %1 has more than one %2 band.")
                                      .arg(dp.page->name, bandTypeName(b->type)));
            slot = cb;
        };
        switch (b->type) {
        case BandType::ReportTitle:
            single(dp.title);
            break;
        case BandType::PageHeader:
            single(dp.pageHeader);
            break;
        case BandType::ColumnHeader:
            single(dp.columnHeader);
            break;
        case BandType::PageFooter:
            single(dp.pageFooter);
            break;
        case BandType::ReportSummary:
            single(dp.summary);
            break;
        case BandType::GroupHeader:
            openHeaders.append(cb);
            break;
        case BandType::MasterData:
            dp.chains.append(Chain());
            chain = &dp.chains.last();
            chain->master = cb;
            chain->groupHeaders = openHeaders;
            // Footer slots start empty, one per group level, and are filled as group footer bands
            // turn up.
            for (int i = 0; i < openHeaders.size(); ++i)
                chain->groupFooters.append(nullptr);
            openHeaders.clear();
            break;
        case BandType::DetailData:
        case BandType::GroupFooter:
        case BandType::MasterFooter:
            // A header still waiting here means no master band has taken it yet, so a detail or
            // footer after it has no chain.
            if (!chain || !openHeaders.isEmpty())
                throw ReportError(QStringLiteral("The band %1 has no master data band above it.")
                                      .arg(bandLabel(b.get())));
            if (b->type == BandType::DetailData) {
                chain->details.append(cb);
            } else if (b->type == BandType::MasterFooter) {
                chain->masterFooter = cb;
            } else {
                // Footers close groups from the innermost outwards.
                int level = static_cast<int>(chain->groupHeaders.size()) - 1;
                // Each footer takes the innermost level that has no footer yet. With 3 headers,
                // the first footer fills level 2, the second level 1, the third level 0, and a
                // fourth throws.
                while (level >= 0 && chain->groupFooters.at(level))
                    --level;
                if (level < 0)
                    throw ReportError(QStringLiteral("The group footer %1 has no group header.")
                                          .arg(bandLabel(b.get())));
                chain->groupFooters[level] = cb;
            }
            break;
        }
    }
    // A group header after the last master data band of the page never joined a chain.
    if (!openHeaders.isEmpty())
        throw ReportError(QStringLiteral("The group header %1 has no master data band below it.")
                              .arg(bandLabel(openHeaders.first()->band)));
}

void ReportRenderer::compile()
{
    // Data set names are registered before any band compiles, so expressions can name them.
    m_compiler = std::make_unique<ExpressionCompiler>(m_doc);
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it)
        m_compiler->addDataSetName(it.key());
    for (const auto &p : m_doc.pages) {
        DesignPage dp;
        dp.page = p.get();
        // All of a page's bands are compiled before buildStructure, which looks them up in
        // m_bandOf.
        for (const auto &b : p->bands)
            compileBand(b.get());
        buildStructure(dp);
        m_designs.append(dp);
    }
    // A second pass is needed only if [TotalPages#] is used anywhere. decideTotalPages may reduce
    // that back to one pass.
    m_twoPasses = m_compiler->usesTotalPages();
    decideTotalPages();

    // Which band's rows each aggregate adds up, and when it starts again.
    const QList<AggregateDef> &aggs = m_compiler->aggregates();
    for (int k = 0; k < aggs.size(); ++k) {
        const AggregateDef &def = aggs.at(k);
        // The host band is searched for across all pages and chains, and the last match wins. The
        // page falls back to the first design page.
        const DesignPage *hostPage = m_designs.isEmpty() ? nullptr : &m_designs.first();
        const Chain *hostChain = nullptr;
        for (const DesignPage &dp : m_designs) {
            for (const Chain &c : dp.chains) {
                QList<CompiledBand *> members = c.groupHeaders + c.details;
                members << c.master << c.masterFooter;
                for (CompiledBand *g : c.groupFooters)
                    members << g;
                for (CompiledBand *m : members) {
                    if (m && m->band == def.host) {
                        hostChain = &c;
                        hostPage = &dp;
                    }
                }
            }
            // A host outside every chain, such as a page header, still sets the page, but only
            // while no chain has been found.
            for (const auto &b : dp.page->bands) {
                if (b.get() == def.host && !hostChain)
                    hostPage = &dp;
            }
        }
        CompiledBand *target = nullptr;
        // An explicitly named data band wins. Otherwise the master of the host's chain is used,
        // otherwise the first chain's master on the host's page.
        if (!def.bandName.isEmpty()) {
            const ReportBand *b = m_doc.findBand(def.bandName);
            if (!b || !b->isDataBand())
                throw ReportError(
                    QStringLiteral("%1 is not a data band to add up.").arg(def.bandName));
            target = m_bandOf.value(b);
        } else if (hostChain) {
            target = hostChain->master;
        } else if (hostPage && !hostPage->chains.isEmpty()) {
            target = hostPage->chains.first().master;
        }
        if (!target)
            throw ReportError(QStringLiteral("An aggregate has no data band to add up."));
        // Records aggregate k on the band whose rows it adds up.
        target->aggregates.append(k);

        AggregateUse use;
        // An aggregate without a host band is treated as if it stood in the summary, so it covers
        // the whole report.
        const BandType hostType = def.host ? def.host->type : BandType::ReportSummary;
        switch (hostType) {
        case BandType::PageHeader:
        case BandType::PageFooter:
        case BandType::ColumnHeader:
            use.scope = Scope::Page;
            break;
        case BandType::MasterFooter:
            use.scope = Scope::Chain;
            // The owner is the chain's master, the same key beginChain passes to resetScope.
            use.owner = hostChain ? hostChain->master : nullptr;
            break;
        case BandType::GroupHeader:
            use.scope = Scope::Group;
            // The owner is the header itself, the key openGroup uses, so the total restarts when
            // the group opens.
            use.owner = m_bandOf.value(def.host);
            break;
        case BandType::GroupFooter:
            use.scope = Scope::Group;
            // A footer's aggregate belongs to the header on the same level and so restarts with
            // that group.
            for (int level = 0; hostChain && level < hostChain->groupFooters.size(); ++level) {
                if (hostChain->groupFooters.at(level)
                    && hostChain->groupFooters.at(level)->band == def.host)
                    use.owner = hostChain->groupHeaders.at(level);
            }
            break;
        default:
            use.scope = Scope::Report;
            break;
        }
        // m_aggregateUses is indexed like aggregates(), which resetScope relies on.
        m_aggregateUses.append(use);
    }
}

// Whether [TotalPages#] can be filled in after one pass: only when it stands on its own in texts
// that do not stretch, so that it cannot change a height and with it where pages break.
void ReportRenderer::decideTotalPages()
{
    m_totalLater = false;
    if (!m_twoPasses)
        return;
    const auto uses = [](const CompiledExpression &e) {
        return e.kind == CompiledExpression::Kind::TotalPages
            || (e.kind == CompiledExpression::Kind::Script
                && e.script.contains(QLatin1String("__kx.totalPages()")));
    };
    // A variable or aggregate argument that depends on the page count could change heights or
    // totals, so both passes stay.
    for (const CompiledExpression &v : m_compiler->variables())
        if (uses(v))
            return;
    for (const AggregateDef &a : m_compiler->aggregates())
        if (uses(a.argument))
            return;
    std::vector<CompiledObject *> later;
    for (const auto &b : m_bands) {
        if (b->condition >= 0 && uses(m_expressions.at(b->condition)))
            return;
        for (CompiledObject &co : b->objects) {
            if (co.picture >= 0 && uses(m_expressions.at(co.picture)))
                return;
            // Only text that shows the bare page count can be filled in late. Any other expression
            // that uses it keeps both passes.
            bool shows = false;
            for (const TextSegment &seg : std::as_const(co.segments)) {
                if (seg.expression < 0)
                    continue;
                const CompiledExpression &e = m_expressions.at(seg.expression);
                if (e.kind == CompiledExpression::Kind::TotalPages)
                    shows = true;
                else if (uses(e))
                    return;
            }
            if (!shows)
                continue;
            // Segments exist only on text objects, so co.object is a TextObject here. Stretching
            // text could change its height.
            if (static_cast<const TextObject *>(co.object)->stretch)
                return;
            later.push_back(&co);
        }
    }
    // Objects are marked only after every use has passed the checks, so an early return leaves
    // none marked.
    for (CompiledObject *co : later)
        co->totalLater = true;
    m_totalLater = true;
    m_twoPasses = false;
}

// ------------------------------------------------------------------ data sources

void ReportRenderer::openSources()
{
    QList<ReportDataSource *> needed;
    auto need = [&](const QString &name) {
        ReportDataSource *s = m_sources.value(name);
        if (!s)
            throw ReportError(QStringLiteral("The report uses the data set \"%1\", which is not "
                                             "available.")
                                  .arg(name));
        if (!needed.contains(s))
            needed.append(s);
    };
    // Both the document's own data sets and every data set that a field refers to must be present.
    // A missing one throws.
    for (const QString &name : m_doc.dataSetNames())
        need(name);
    for (const FieldRef &f : m_compiler->fields())
        need(f.dataSet);
    // Masters open before their details.
    std::function<void(ReportDataSource *, int)> open = [&](ReportDataSource *s, int depth) {
        if (m_opened.contains(s))
            return;
        // A master chain deeper than 32 levels is taken to be a loop.
        if (depth > 32)
            throw ReportError(
                QStringLiteral("The data set \"%1\" is its own master.").arg(s->userName()));
        // Opening masters first leaves m_opened ordered masters before details, and closeSources
        // closes them in reverse.
        if (ReportDataSource *m = s->master())
            open(m, depth + 1);
        s->open();
        m_opened.append(s);
    };
    for (ReportDataSource *s : needed)
        open(s, 0);
}

void ReportRenderer::closeSources()
{
    // The flag keeps a second call, such as the destructor after a failed step, from closing
    // twice.
    if (!m_sourcesOpen)
        return;
    m_sourcesOpen = false;
    for (qsizetype i = m_opened.size() - 1; i >= 0; --i) {
        try {
            m_opened.at(i)->close();
        } catch (...) {
            // Closing is best effort; the run's own outcome is what gets reported.
        }
    }
    m_opened.clear();
}

PageDocument ReportRenderer::run()
{
    start();
    // Runs every step at once. step() lets a caller do the same work in smaller units.
    while (step()) { }
    return takeDocument();
}

void ReportRenderer::start()
{
    // Calling start again is harmless. step() calls it on its own first use.
    if (m_started)
        return;
    m_started = true;
    compile();
    m_measure = std::make_unique<TextMeasure>();
    m_script = std::make_unique<ReportScript>(*m_compiler);
    // A preset run time gives fixed date and time values in the report. Otherwise the current
    // moment is used.
    const QDateTime when = m_runDateTime.isValid() ? m_runDateTime : QDateTime::currentDateTime();
    m_script->date = when.date();
    m_script->time = when.time();
    try {
        // Set before opening, so a failure partway through still closes the sources that did open.
        m_sourcesOpen = true;
        openSources();
        m_script->bind(m_sources);
        m_countingPass = m_twoPasses;
        beginPass();
    } catch (...) {
        closeSources();
        m_finished = true;
        throw;
    }
}

bool ReportRenderer::step()
{
    // Returns true while more units remain.
    if (!m_started)
        start();
    if (m_finished)
        return false;
    try {
        walk();
    } catch (...) {
        closeSources();
        m_finished = true;
        throw;
    }
    return !m_finished;
}

int ReportRenderer::completePages() const
{
    // While counting, nothing is final. On the output pass the last page may still grow, so 5
    // pages built means 4 complete.
    if (m_finished)
        return m_out.pageCount();
    if (m_countingPass)
        return 0;
    return qMax(0, m_out.pageCount() - 1);
}

PageDocument ReportRenderer::takeDocument()
{
    // Moves the pages out and leaves m_out moved-from.
    return std::move(m_out);
}

void ReportRenderer::beginPass()
{
    m_out.clear();
    m_out.title = m_doc.title;
    m_lateTexts.clear();
    m_pending.clear();
    m_keepOwner = nullptr;
    m_pendingBreak = false;
    // Each pass starts with empty totals, line numbers and rewound sources.
    for (int k = 0; k < m_compiler->aggregates().size(); ++k)
        m_script->resetAggregate(k);
    for (auto &b : m_bands)
        b->lineNo = 0;
    for (ReportDataSource *s : std::as_const(m_opened)) {
        // Detail sets follow their master's current row, so they are told it moved before being
        // rewound.
        if (s->master())
            s->masterMoved();
        s->first();
    }
    m_walk = Walk();
    // A document without pages goes straight to the end of the pass.
    if (m_designs.isEmpty())
        m_walk.stage = Stage::PassEnd;
}

void ReportRenderer::endPass()
{
    m_design = nullptr;
    if (m_countingPass) {
        m_countingPass = false;
        // The counting pass's page count becomes the known total for the output pass, which starts
        // at once.
        m_script->totalPages = m_out.pageCount();
        beginPass();
        return;
    }
    // In a single pass the total is known only now. Marked texts are then filled in by
    // fillTotalPages.
    if (!m_twoPasses)
        m_script->totalPages = m_out.pageCount();
    if (m_totalLater)
        fillTotalPages();
    m_out.title = m_doc.title;
    closeSources();
    m_finished = true;
}

// ------------------------------------------------------------------ walking the data

void ReportRenderer::resetScope(Scope scope, const void *owner)
{
    // While a keep-together group is open, resets are queued in m_pending until flushPending runs.
    if (m_keepOwner) {
        Pending p;
        p.scope = scope;
        p.owner = owner;
        m_pending.push_back(p);
        return;
    }
    for (int k = 0; k < m_aggregateUses.size(); ++k) {
        if (m_aggregateUses.at(k).scope == scope && m_aggregateUses.at(k).owner == owner)
            m_script->resetAggregate(k);
    }
}

void ReportRenderer::openGroup(Chain &chain, int level)
{
    CompiledBand *header = chain.groupHeaders.at(level);
    resetScope(Scope::Group, header);
    // Only the outermost keep-together group becomes the owner. Nested headers do not replace it.
    if (header->band->keepTogether && !m_keepOwner)
        m_keepOwner = header;
    emitBand(header);
}

void ReportRenderer::closeGroup(Chain &chain, int level)
{
    if (CompiledBand *footer = chain.groupFooters.at(level))
        emitBand(footer, &m_lastRow);
    // Closing the owning group releases the held resets.
    if (m_keepOwner == chain.groupHeaders.at(level))
        flushPending();
}

// One unit of work: a band, a data row with its master band, a detail row.
void ReportRenderer::walk()
{
    // A state machine. Each call does one stage and sets the next, until PassEnd finishes the run.
    Walk &w = m_walk;
    switch (w.stage) {
    case Stage::DesignBegin:
        m_design = &m_designs[w.design];
        startPage(true);
        w.chain = 0;
        w.stage = Stage::ChainBegin;
        return;
    case Stage::ChainBegin:
        if (w.chain >= m_design->chains.size()) {
            w.stage = Stage::DesignEnd;
            return;
        }
        beginChain(m_design->chains[w.chain]);
        return;
    case Stage::Row:
        // Running out of master rows ends the chain.
        if (w.source->eof()) {
            w.stage = Stage::ChainEnd;
            return;
        }
        beginRow();
        return;
    case Stage::Detail: {
        Chain &chain = *m_chain;
        if (w.detail >= chain.details.size()) {
            // Footers print after the cursor has moved on; they read the last row of their
            // group.
            if (w.hasFooters)
                m_lastRow = m_script->captureRow();
            if (w.source) {
                w.source->next();
                w.stage = Stage::Row;
            } else {
                w.stage = Stage::ChainEnd;
            }
            return;
        }
        CompiledBand *d = chain.details.at(w.detail);
        if (!w.detailStarted) {
            const QString &dname = d->band->dataSet;
            ReportDataSource *ds = dname.isEmpty() ? nullptr : m_sources.value(dname);
            d->lineNo = 0;
            if (!ds) {
                d->lineNo = 1;
                emitBand(d);
                ++w.detail;
                return;
            }
            // The detail set is rewound to match the master's current row. Then one detail row is
            // printed per call.
            ds->masterMoved();
            ds->first();
            w.detailSource = ds;
            w.detailStarted = true;
        }
        if (w.detailSource->eof()) {
            w.detailStarted = false;
            w.detailSource = nullptr;
            ++w.detail;
            return;
        }
        ++d->lineNo;
        emitBand(d);
        w.detailSource->next();
        return;
    }
    case Stage::ChainEnd:
        endChain();
        ++w.chain;
        w.stage = Stage::ChainBegin;
        return;
    case Stage::DesignEnd:
        // The summary comes after every chain, then held resets are released and the page is
        // finished. The argument tells whether this is the last design page.
        if (m_design->summary)
            emitBand(m_design->summary);
        flushPending();
        finishPage(w.design == m_designs.size() - 1);
        ++w.design;
        w.stage = w.design < m_designs.size() ? Stage::DesignBegin : Stage::PassEnd;
        return;
    case Stage::PassEnd:
        endPass();
        return;
    }
}

void ReportRenderer::beginChain(Chain &chain)
{
    Walk &w = m_walk;
    m_chain = &chain;
    // Restarts aggregates kept per chain, which compile keyed by this master.
    resetScope(Scope::Chain, chain.master);
    chain.master->lineNo = 0;
    const QString &name = chain.master->band->dataSet;
    w.source = name.isEmpty() ? nullptr : m_sources.value(name);
    const int levels = static_cast<int>(chain.groupHeaders.size());
    w.groupValues.clear();
    w.started = false;
    // Footers are present when there is a master footer or fewer empty footer slots than levels.
    // Only then is the last row captured.
    w.hasFooters = chain.masterFooter || chain.groupFooters.count(nullptr) < levels;
    m_lastRow.clear();
    if (w.source) {
        w.source->first();
        w.stage = Stage::Row;
        return;
    }
    // Without a data set the master band prints once.
    for (int level = 0; level < levels; ++level)
        openGroup(chain, level);
    emitMasterRow(chain);
}

// The master band of the current row, then its detail bands.
void ReportRenderer::emitMasterRow(Chain &chain)
{
    Walk &w = m_walk;
    w.started = true;
    ++chain.master->lineNo;
    emitBand(chain.master);
    w.detail = 0;
    w.detailStarted = false;
    w.stage = Stage::Detail;
}

void ReportRenderer::beginRow()
{
    Walk &w = m_walk;
    Chain &chain = *m_chain;
    const int levels = static_cast<int>(chain.groupHeaders.size());
    QVector<QVariant> values;
    values.reserve(levels);
    for (CompiledBand *h : std::as_const(chain.groupHeaders))
        values.append(m_script->evaluate(m_expressions.at(h->condition)));
    int from = 0;
    // On the first row every group opens. Later rows find the first level whose value changed.
    if (w.started) {
        from = levels;
        for (int level = 0; level < levels; ++level) {
            if (values.at(level) != w.groupValues.at(level)) {
                from = level;
                break;
            }
        }
        // With 3 levels and a change at level 1, groups 2 and 1 close, then 1 and 2 open again.
        for (int level = levels - 1; level >= from; --level)
            closeGroup(chain, level);
    }
    for (int level = from; level < levels; ++level)
        openGroup(chain, level);
    w.groupValues = values;
    emitMasterRow(chain);
}

void ReportRenderer::endChain()
{
    Chain &chain = *m_chain;
    // Groups and the master footer close only if at least one row printed, innermost group first.
    if (m_walk.started) {
        for (int level = static_cast<int>(chain.groupHeaders.size()) - 1; level >= 0; --level)
            closeGroup(chain, level);
        if (chain.masterFooter)
            emitBand(chain.masterFooter, &m_lastRow);
    }
    m_chain = nullptr;
}

} // namespace kx
