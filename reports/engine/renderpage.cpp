// Page breaking and the layout of one band's objects (the second half of ReportRenderer).

#include "reports/engine/renderer.h"

#include "reports/engine/reporterror.h"
#include "reports/engine/reportscript.h"
#include "reports/engine/textmeasure.h"

#include <cmath>

namespace kx {

namespace {

// Tolerance for comparing heights, so that a band ending a rounding error past the body bottom,
// say 0.0005 mm, still counts as fitting.
constexpr double kEpsilon = 0.001; // mm

// Lines of a text box of height h that are shown: those that fit, where the last one may reach a
// little past the bottom edge; at least one.
qsizetype visibleLines(double h, double lineHeight, qsizetype count)
{
    // With no line height or no lines there is nothing to count, so the count comes back unchanged
    // (0 for an empty text).
    if (lineHeight <= 0 || count == 0)
        return count;
    // A quarter line may hang past the bottom edge: with a line height of 5 and 13.75 mm left
    // below the padding, (13.75 + 1.25) / 5 gives 3 lines, and the third overhangs by 1.25 mm.
    const auto fit = static_cast<qsizetype>(
        std::floor((h - TextMeasure::Padding + 0.25 * lineHeight) / lineHeight));
    // Clamped so that a box smaller than one line still shows its first line, and no more lines
    // than the text has are shown.
    return qBound<qsizetype>(1, fit, count);
}

} // namespace

// Data bands number their own rows; headers and footers take the line of the current chain's
// master band, or 0 outside any chain.
int ReportRenderer::lineFor(const CompiledBand *band) const
{
    if (band->band->isDataBand())
        return band->lineNo;
    return m_chain ? m_chain->master->lineNo : 0;
}

void ReportRenderer::emitBand(CompiledBand *band, const QVector<QVariant> *row)
{
    const int line = lineFor(band);
    // While a group is kept together, the band is queued with a copy of its row, either the one
    // given or the script's current row, so that flushPending can lay it out later with the same
    // values.
    if (m_keepOwner) {
        Pending p;
        p.band = band;
        p.row = row ? *row : m_script->captureRow();
        p.line = line;
        m_pending.push_back(std::move(p));
        return;
    }
    // The snapshot is cleared on both exits, so a failing expression does not leave later bands
    // reading this row.
    m_script->setSnapshot(row);
    try {
        place(band, line);
    } catch (...) {
        m_script->setSnapshot(nullptr);
        throw;
    }
    m_script->setSnapshot(nullptr);
}

void ReportRenderer::flushPending()
{
    // Nothing kept and nothing queued: no work.
    if (!m_keepOwner && m_pending.empty())
        return;
    // The queue is taken and keeping ends before anything is placed, so the next kept group starts
    // from an empty queue.
    std::vector<Pending> pending = std::move(m_pending);
    m_pending.clear();
    m_keepOwner = nullptr;

    // The whole group moves to a new page when it does not fit here but fits on an empty page.
    double total = 0;
    // Measuring run: each queued band is laid out with its own row and line to add up the group's
    // height; resets add nothing, and nothing is accumulated or placed yet.
    for (const Pending &p : pending) {
        if (!p.band)
            continue;
        m_script->setSnapshot(&p.row);
        m_script->line = p.line;
        total += layoutBand(p.band).height;
    }
    m_script->setSnapshot(nullptr);
    // The group moves only if the page already holds body bands, the group overflows the room left
    // and it fits a fresh page. With 40 mm left, a fresh capacity of 200 and a 60 mm group the
    // page breaks; a 250 mm group stays and breaks band by band.
    if (m_bodyUsed && total > m_bodyBottom - m_y + kEpsilon && total <= m_freshCapacity + kEpsilon)
        newPage();

    // Resets run at their queued positions between bands, so aggregates start again at the same
    // points as if the bands had been placed at once.
    for (const Pending &p : pending) {
        if (!p.band) {
            resetScope(p.scope, p.owner);
            continue;
        }
        m_script->setSnapshot(&p.row);
        try {
            place(p.band, p.line);
        } catch (...) {
            m_script->setSnapshot(nullptr);
            throw;
        }
        m_script->setSnapshot(nullptr);
    }
}

// Appends an empty page of the design's size, and the script's page number becomes the new page
// count. The body ends above the page footer's designed height; page-scoped aggregates start again
// before the title, page header and column header are placed.
void ReportRenderer::startPage(bool firstOfDesign)
{
    const ReportPage *page = m_design->page;
    PreparedPage p;
    p.size = page->size();
    m_out.pages.append(p);
    m_script->page = m_out.pageCount();
    const QRectF area = page->printable();
    m_y = area.top();
    const double footer = m_design->pageFooter ? m_design->pageFooter->band->height : 0;
    m_bodyBottom = area.bottom() - footer;
    m_bodyUsed = false;
    resetScope(Scope::Page, nullptr);

    // Room left on any page of this design once the page header and column header are placed; the
    // title is left out because only the first page has it. flushPending compares kept groups with
    // it.
    m_freshCapacity = m_bodyBottom - m_y;
    if (m_design->pageHeader)
        m_freshCapacity -= m_design->pageHeader->band->height;
    if (m_design->columnHeader)
        m_freshCapacity -= m_design->columnHeader->band->height;

    // Only the title marks the body as used. Headers do not, so a band too tall for an otherwise
    // empty page is placed and cut instead of forcing page after page.
    if (firstOfDesign && m_design->title) {
        placeFixed(m_design->title, m_y, m_bodyBottom - m_y);
        m_bodyUsed = true;
    }
    if (m_design->pageHeader && (!firstOfDesign || m_design->pageHeader->band->printOnFirstPage))
        placeFixed(m_design->pageHeader, m_y, m_bodyBottom - m_y);
    if (m_design->columnHeader)
        placeFixed(m_design->columnHeader, m_y, m_bodyBottom - m_y);
}

void ReportRenderer::finishPage(bool last)
{
    CompiledBand *footer = m_design->pageFooter;
    // The footer is skipped on the last page unless printOnLastPage is set.
    if (!footer || (last && !footer->band->printOnLastPage))
        return;
    const QRectF area = m_design->page->printable();
    const double height = footer->band->height;
    const double y = m_y;
    // The room is just the designed height, so a footer whose stretching text grows is cut to that
    // height; m_y is restored because placeAt moves it below the footer.
    placeFixed(footer, area.bottom() - height, height);
    m_y = y;
}

void ReportRenderer::newPage()
{
    finishPage(false);
    startPage(false);
}

void ReportRenderer::placeFixed(CompiledBand *band, double top, double maxHeight)
{
    // The line is set before layout so that expressions in the band read the current row's number.
    m_script->line = lineFor(band);
    BandResult r = layoutBand(band);
    placeAt(band, r, top, maxHeight);
}

void ReportRenderer::place(CompiledBand *band, int line)
{
    // A break asked for by an earlier band's pageBreakAfter happens only when another band follows
    // and the page already holds body content.
    if (m_pendingBreak) {
        m_pendingBreak = false;
        if (m_bodyUsed)
            newPage();
    }
    if (band->band->pageBreakBefore && m_bodyUsed)
        newPage();
    m_script->line = line;
    BandResult r = layoutBand(band);
    // On overflow the band is laid out again on the new page, since its values (the page number,
    // for one) may differ there. On an unused page it is placed anyway and placeAt cuts it.
    if (m_y + r.height > m_bodyBottom + kEpsilon && m_bodyUsed) {
        newPage();
        m_script->line = line;
        r = layoutBand(band);
    }
    placeAt(band, r, m_y, m_bodyBottom - m_y);
    m_bodyUsed = true;
    // Aggregates take each placed band once, and only in the pass that keeps page items, so a
    // two-pass run does not count rows twice.
    if (!m_countingPass) {
        for (int k : std::as_const(band->aggregates))
            m_script->accumulate(k);
    }
    if (band->band->pageBreakAfter)
        m_pendingBreak = true;
}

void ReportRenderer::placeAt(const CompiledBand *band,
                             BandResult &result,
                             double top,
                             double maxHeight)
{
    double height = result.height;
    // The band keeps only what lies above the cut and ends exactly there.
    if (height > maxHeight + kEpsilon) {
        // Taller than the room an empty page has: cut at the bottom of the room.
        height = qMax(0.0, maxHeight);
        std::vector<PageItem> kept;
        std::vector<int> keptLate;
        for (size_t i = 0; i < result.items.size(); ++i) {
            PageItem &item = result.items[i];
            if (item.kind == PageItem::Kind::Line) {
                // Lines starting at or below the cut are dropped; the rest have both ends clamped
                // to the cut.
                if (qMin(item.line.y1(), item.line.y2()) >= height)
                    continue;
                item.line.setP1(QPointF(item.line.x1(), qMin(item.line.y1(), height)));
                item.line.setP2(QPointF(item.line.x2(), qMin(item.line.y2(), height)));
            } else {
                if (item.rect.top() >= height)
                    continue;
                if (item.rect.bottom() > height)
                    item.rect.setBottom(height);
                // A cut text keeps the lines that fit its shortened box; a late text records that
                // height so fillTotalPages trims its final text the same way.
                if (item.kind == PageItem::Kind::Text) {
                    item.lines = item.lines.mid(
                        0, visibleLines(item.rect.height(), item.lineHeight, item.lines.size()));
                    if (result.late[i] >= 0)
                        result.lateTexts[size_t(result.late[i])].cutHeight = item.rect.height();
                }
            }
            kept.push_back(std::move(item));
            keptLate.push_back(result.late[i]);
        }
        result.items = std::move(kept);
        result.late = std::move(keptLate);
    }
    // Items are relative to the band's top left; the offset moves them to page coordinates.
    const QPointF offset(m_design->page->printable().left(), top);
    PreparedPage &page = m_out.pages.last();
    // The counting pass keeps no items but still records the band and advances m_y, so its page
    // breaks match the real pass.
    if (m_countingPass)
        result.items.clear();
    for (size_t i = 0; i < result.items.size(); ++i) {
        PageItem &item = result.items[i];
        item.rect.translate(offset);
        item.line.translate(offset);
        // The late text's copy records its page and the index the item gets in that page, taken
        // before the item is appended.
        if (result.late[i] >= 0) {
            LateText late = result.lateTexts[size_t(result.late[i])];
            late.page = m_out.pageCount() - 1;
            late.item = page.items.size();
            m_lateTexts.push_back(std::move(late));
        }
        page.items.push_back(std::move(item));
    }
    // The band is recorded with its height after any cut.
    page.bands.append(PlacedBand {band->band->name, band->band->type, top, height});
    m_y = top + height;
}

const QString &ReportRenderer::placeholder()
{
    // A single ellipsis character stands for the page count until the last page is known.
    static const QString text(QChar(0x2026));
    return text;
}

QString
ReportRenderer::evaluateText(const CompiledObject &co, QVariant *single, QStringList *lateParts)
{
    const auto *t = static_cast<const TextObject *>(co.object);
    // A text without expressions is returned as it stands.
    if (!t->expressions)
        return t->text;
    QString text;
    for (const TextSegment &s : co.segments) {
        if (s.expression < 0) {
            text += s.literal;
            continue;
        }
        const CompiledExpression &expr = m_expressions.at(s.expression);
        // Each page-count segment ends a part: the text so far goes to lateParts and starts over,
        // so n page counts give n + 1 parts, joined with the placeholder in the returned text.
        if (lateParts && expr.kind == CompiledExpression::Kind::TotalPages) {
            lateParts->append(text);
            text.clear();
            continue;
        }
        try {
            const QVariant v = m_script->evaluate(expr);
            // The value is passed out only when the whole text is one expression segment.
            if (single && co.segments.size() == 1)
                *single = v;
            text += ReportScript::displayText(v, t->displayFormat);
        } catch (const ReportError &e) {
            // The error is prefixed with the object's name, e.g. "Total: message".
            throw ReportError(QStringLiteral("%1: %2").arg(t->name, e.message()));
        }
    }
    if (lateParts) {
        lateParts->append(text);
        return lateParts->join(placeholder());
    }
    return text;
}

QStringList ReportRenderer::textLines(const TextObject &t, const QString &text, double innerWidth)
{
    QStringList lines = m_measure->wrap(t.font, text, innerWidth, t.wordWrap);
    // A wrap of empty text yields one empty line; clearing it makes a stretching empty text need
    // only its padding.
    if (lines.size() == 1 && lines.first().isEmpty())
        lines.clear();
    return lines;
}

void ReportRenderer::fillTotalPages()
{
    // Each late text joins its parts with the formatted page count, is wrapped again at the
    // object's inner width and trimmed to the height it had, and to its cut height if it was cut.
    // The result replaces the lines of the item found by page and item index.
    const QVariant total(m_out.pageCount());
    for (const LateText &late : m_lateTexts) {
        const auto *t = static_cast<const TextObject *>(late.object->object);
        const QString text = late.parts.join(ReportScript::displayText(total, t->displayFormat));
        PageItem &item = m_out.pages[late.page].items[late.item];
        QStringList lines = textLines(*t, text, t->geometry.width() - 2 * TextMeasure::Padding);
        lines = lines.mid(0, visibleLines(late.height, item.lineHeight, lines.size()));
        if (late.cutHeight >= 0)
            lines = lines.mid(0, visibleLines(late.cutHeight, item.lineHeight, lines.size()));
        item.lines = lines;
        // A text that is only the page count keeps the count as its value, like single-expression
        // texts in layoutObject.
        if (late.object->segments.size() == 1) {
            item.value = total;
            item.displayFormat = t->displayFormat;
        }
    }
    m_lateTexts.clear();
}

namespace {

// The value a text item keeps beside its text: numbers, dates and times only (finite numbers).
QVariant typedValue(const QVariant &v)
{
    // Strings, booleans and every other type give an invalid value; NaN and infinity are dropped
    // as well.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return v;
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(v.toDouble()) ? v : QVariant();
    default:
        return QVariant();
    }
}

} // namespace

void ReportRenderer::layoutObject(const CompiledBand &band,
                                  const CompiledObject &co,
                                  BandResult &result,
                                  double *bandHeight)
{
    const ReportObject *o = co.object;
    // Counting pages needs the heights only, and only stretching text changes a height.
    if (m_countingPass
        && (o->kind() != ReportObject::Kind::Text || !static_cast<const TextObject *>(o)->stretch))
        return;
    PageItem item;
    item.objectName = o->name;
    item.rect = o->geometry;
    switch (o->kind()) {
    case ReportObject::Kind::Text: {
        const auto *t = static_cast<const TextObject *>(o);
        const double innerWidth = o->geometry.width() - 2 * TextMeasure::Padding;
        QVariant single;
        QStringList lateParts;
        // Page counts are held back only in the pass that keeps items.
        const bool late = co.totalLater && !m_countingPass;
        const QStringList lines
            = textLines(*t, evaluateText(co, &single, late ? &lateParts : nullptr), innerWidth);
        const double lineHeight = m_measure->lineHeight(t->font);
        double h = o->geometry.height();
        // A stretching text needs its lines plus padding above and below. In a band that does not
        // stretch it grows only to the band's bottom: a 30 mm band, a text at y 10 and 8 mm high
        // needing 40 mm gives 20 mm, and the lines shown are trimmed to that.
        if (t->stretch) {
            const double needed = lines.size() * lineHeight + 2 * TextMeasure::Padding;
            if (needed > h) {
                h = needed;
                if (!band.band->stretch)
                    h = qMax(o->geometry.height(), band.band->height - o->geometry.y());
            }
            // A stretching band grows to the bottom of its lowest stretching text.
            if (band.band->stretch)
                *bandHeight = qMax(*bandHeight, o->geometry.y() + h);
        }
        item.rect.setHeight(h);
        item.kind = PageItem::Kind::Text;
        item.lines = lines.mid(0, visibleLines(h, lineHeight, lines.size()));
        item.font = t->font;
        item.alignment = t->alignment;
        item.lineHeight = lineHeight;
        item.padding = TextMeasure::Padding;
        item.color = t->color;
        item.fill = t->fill;
        item.frame = t->frame;
        item.value = typedValue(single);
        if (item.value.isValid())
            item.displayFormat = t->displayFormat;
        // A late text's item is paired with its index into lateTexts; every other item gets -1, so
        // items and late stay parallel.
        if (late) {
            result.lateTexts.push_back(LateText {&co, lateParts, h});
            result.late.push_back(static_cast<int>(result.lateTexts.size() - 1));
            result.items.push_back(std::move(item));
            return;
        }
        break;
    }
    case ReportObject::Kind::Line: {
        const auto *l = static_cast<const LineObject *>(o);
        item.kind = PageItem::Kind::Line;
        // The line runs from the top left to the bottom right of the object's box.
        item.line = QLineF(o->geometry.topLeft(), o->geometry.bottomRight());
        item.penWidth = l->penWidth;
        item.color = l->color;
        break;
    }
    case ReportObject::Kind::Rect: {
        const auto *r = static_cast<const RectObject *>(o);
        item.kind = PageItem::Kind::Rect;
        item.penWidth = r->penWidth;
        item.color = r->color;
        item.fill = r->fill;
        break;
    }
    case ReportObject::Kind::Picture: {
        const auto *p = static_cast<const PictureObject *>(o);
        item.kind = PageItem::Kind::Image;
        // Bytes from the expression are decoded through the cache, and an image value is used
        // directly; any other value, or bytes that do not decode, fall back to the fixed image.
        if (co.picture >= 0) {
            QVariant v;
            try {
                v = m_script->evaluate(m_expressions.at(co.picture));
            } catch (const ReportError &e) {
                throw ReportError(QStringLiteral("%1: %2").arg(o->name, e.message()));
            }
            if (v.typeId() == QMetaType::QByteArray)
                item.image = picture(v.toByteArray());
            else if (v.typeId() == QMetaType::QImage)
                item.image = v.value<QImage>();
        }
        if (item.image.isNull())
            item.image = co.fixedImage;
        item.keepAspect = p->keepAspect;
        item.center = p->center;
        item.frame = p->frame;
        break;
    }
    }
    result.items.push_back(std::move(item));
    result.late.push_back(-1);
}

// Pictures read from the data are decoded once per run: a logo on every page is one image.
QImage ReportRenderer::picture(const QByteArray &bytes)
{
    // The cache is keyed by the raw bytes and also holds failed decodes; after 256 entries new
    // pictures are decoded each time they are met.
    const auto it = m_pictures.constFind(bytes);
    if (it != m_pictures.cend())
        return *it;
    const QImage image = QImage::fromData(bytes);
    if (m_pictures.size() < 256)
        m_pictures.insert(bytes, image);
    return image;
}

ReportRenderer::BandResult ReportRenderer::layoutBand(CompiledBand *band)
{
    BandResult result;
    // The height starts at the designed height and only grows through stretching texts in
    // layoutObject.
    double height = band->band->height;
    std::vector<const ReportObject *> sources;
    for (const CompiledObject &co : band->objects) {
        const size_t before = result.items.size();
        layoutObject(*band, co, result, &height);
        // One entry per object that gave an item, so sources lines up with items even when the
        // counting pass skips objects.
        if (result.items.size() > before)
            sources.push_back(co.object);
    }
    // Objects tied to the band's bottom follow it when it has grown.
    for (size_t i = 0; i < result.items.size(); ++i) {
        if (!sources[i]->toBandBottom)
            continue;
        PageItem &item = result.items[i];
        if (item.kind == PageItem::Kind::Line) {
            // A horizontal line moves to the bottom; any other line stretches its lower end.
            if (item.line.y1() == item.line.y2())
                item.line = QLineF(item.line.x1(), height, item.line.x2(), height);
            else if (item.line.y2() > item.line.y1())
                item.line.setP2(QPointF(item.line.x2(), height));
            else
                item.line.setP1(QPointF(item.line.x1(), height));
        } else {
            // Boxes are stretched to the band's bottom, but never above their own top.
            item.rect.setBottom(qMax(item.rect.top(), height));
        }
    }
    result.height = height;
    return result;
}

} // namespace kx
