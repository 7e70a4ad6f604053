/*
 * Provides text helpers and search over prepared pages. firstLineTop places a text item's lines
 * inside a rect, and find() walks text items page by page from a given hit, wrapping to the start.
 */
#include "reports/engine/pagedocument.h"

namespace kx {

// Take scale 1, a rect with top 10 and height 20, two 5 mm lines and padding 1. Top alignment
// gives 11, centred gives 15 (padding ignored) and bottom gives 19. Six lines at the bottom would
// give -1 and are clamped to 10.
double PageItem::firstLineTop(const QRectF &r, double scale) const
{
    const double pad = padding * scale;
    const double textHeight = lineHeight * scale * lines.size();
    double top = r.top() + pad;
    if (alignment & Qt::AlignVCenter)
        top = r.top() + (r.height() - textHeight) / 2;
    else if (alignment & Qt::AlignBottom)
        top = r.bottom() - pad - textHeight;
    return qMax(top, r.top());
}

QString PreparedPage::text() const
{
    QStringList parts;
    for (const PageItem &item : items) {
        if (item.kind == PageItem::Kind::Text)
            parts.append(item.text());
    }
    return parts.join(QLatin1Char('\n'));
}

PageDocument::Hit
PageDocument::find(const QString &text, const Hit &after, bool caseSensitive) const
{
    if (text.isEmpty() || pages.isEmpty())
        return Hit();
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Walk every item once, starting right after `after`.
    int page = after.isValid() ? after.page : 0;
    int item = after.isValid() ? after.item + 1 : 0;
    qsizetype total = 0;
    for (const PreparedPage &p : pages)
        total += static_cast<qsizetype>(p.items.size());
    // The bound allows one step per item plus one per page end, so a full wrap reaches every item,
    // with the one in `after` checked last.
    for (qsizetype steps = 0; steps <= total + pages.size(); ++steps) {
        if (page >= pages.size()) {
            page = 0;
            item = 0;
        }
        const PreparedPage &p = pages.at(page);
        if (item >= static_cast<int>(p.items.size())) {
            ++page;
            item = 0;
            continue;
        }
        const PageItem &it = p.items.at(static_cast<size_t>(item));
        if (it.kind == PageItem::Kind::Text && it.text().contains(text, cs))
            return Hit {page, item};
        ++item;
    }
    return Hit();
}

} // namespace kx
