#pragma once

#include <QMimeData>
#include <QString>

namespace kx {

class GridView;

// Columns dragged between a view's header, its group-by box and its column chooser travel as
// this mime type: the view's address, the column and the widget they come from. Drops are taken
// only from the same view.
namespace GridColumnMime {

inline QString type()
{
    return QStringLiteral("application/x-kx-grid-column");
}

inline QMimeData *create(const GridView *view, int column, const QString &origin)
{
    auto *m = new QMimeData;
    m->setData(type(),
               QStringLiteral("%1:%2:%3").arg(quintptr(view)).arg(column).arg(origin).toLatin1());
    return m;
}

inline bool
decode(const QMimeData *mime, const GridView *view, int *column, QString *origin = nullptr)
{
    if (!mime || !mime->hasFormat(type()))
        return false;
    const QStringList parts = QString::fromLatin1(mime->data(type())).split(QLatin1Char(':'));
    if (parts.size() != 3 || parts[0].toULongLong() != quintptr(view))
        return false;
    *column = parts[1].toInt();
    if (origin)
        *origin = parts[2];
    return true;
}

} // namespace GridColumnMime
} // namespace kx
