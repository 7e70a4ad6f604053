// Draws the home-page pictures delivered beside the program: main.jpg (background of the log-in
// page), wostep3.jpg (step 3, a new work order) and wostep4.jpg (step 4, printing a work order),
// and the program's icon in the sizes of a desktop menu (icons/fabrionkx-SIZE.png).
// Run once after a change: makepictures <folder>; the files are kept in resources/.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

void gear(QPainter &p, QPointF c, double r, int teeth, const QColor &colour)
{
    QPainterPath path;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = M_PI * i / teeth;
        const double a1 = M_PI * (i + 1) / teeth;
        const double rr = (i % 2 == 0) ? r : r * 0.84;
        const QPointF p0 = c + QPointF(std::cos(a0) * rr, std::sin(a0) * rr);
        const QPointF p1 = c + QPointF(std::cos(a1) * rr, std::sin(a1) * rr);
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, r * 0.38, r * 0.38);
    p.fillPath(path.subtracted(hole), colour);
}

QImage loginPicture()
{
    QImage img(640, 400, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 640, 400);
    bg.setColorAt(0, QColor(0x12, 0x32, 0x5c));
    bg.setColorAt(0.6, QColor(0x1d, 0x5f, 0x8f));
    bg.setColorAt(1, QColor(0x2a, 0x8c, 0x9a));
    p.fillRect(img.rect(), bg);
    gear(p, QPointF(120, 300), 110, 14, QColor(255, 255, 255, 22));
    gear(p, QPointF(255, 215), 62, 10, QColor(255, 255, 255, 30));
    gear(p, QPointF(560, 360), 70, 12, QColor(255, 255, 255, 16));
    // A flow of work: dots joined by a line, like steps of a process.
    p.setPen(QPen(QColor(255, 194, 61, 170), 3));
    const QPointF steps[] = {{40, 120}, {120, 100}, {200, 118}, {280, 96}};
    for (int i = 0; i + 1 < 4; ++i)
        p.drawLine(steps[i], steps[i + 1]);
    p.setBrush(QColor(255, 194, 61));
    for (const QPointF &s : steps)
        p.drawEllipse(s, 7, 7);
    // Title at the left, a light card at the right for the log-in boxes.
    p.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(42);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(36, 140, 320, 56), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Fabrion Kx"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(15);
    p.setFont(sub);
    p.setPen(QColor(0xdb, 0xe8, 0xf6));
    p.drawText(QRectF(38, 196, 320, 48), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Production flow and cost\nat your fingertips"));
    QPainterPath card;
    card.addRoundedRect(QRectF(372, 70, 250, 170), 14, 14);
    p.fillPath(card, QColor(255, 255, 255, 38));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.drawPath(card);
    QFont cardTitle(QStringLiteral("DejaVu Sans"));
    cardTitle.setPixelSize(15);
    cardTitle.setBold(true);
    p.setFont(cardTitle);
    p.setPen(Qt::white);
    p.drawText(QRectF(372, 74, 250, 22), Qt::AlignCenter, QStringLiteral("Welcome"));
    return img;
}

QImage stepPicture(bool print)
{
    QImage img(120, 80, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 80);
    bg.setColorAt(0, QColor(0xf4, 0xf8, 0xfd));
    bg.setColorAt(1, QColor(0xdb, 0xe8, 0xf6));
    p.fillRect(img.rect(), bg);
    if (!print) {
        // A work-order sheet with a plus sign.
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0x1d, 0x4f, 0x8f), 2));
        p.drawRoundedRect(QRectF(36, 8, 48, 64), 4, 4);
        p.setPen(QPen(QColor(0x9a, 0xb5, 0xd6), 2));
        for (int y = 22; y <= 50; y += 9)
            p.drawLine(44, y, 76, y);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2e, 0x9d, 0x6a));
        p.drawEllipse(QPointF(82, 60), 14, 14);
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(75, 60, 89, 60);
        p.drawLine(82, 53, 82, 67);
    } else {
        // A printer with a sheet coming out.
        p.setPen(QPen(QColor(0x1d, 0x4f, 0x8f), 2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(42, 8, 36, 24));
        p.setBrush(QColor(0x55, 0x6f, 0x8e));
        p.drawRoundedRect(QRectF(26, 28, 68, 30), 5, 5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(40, 48, 40, 26));
        p.setPen(QPen(QColor(0x9a, 0xb5, 0xd6), 2));
        for (int y = 56; y <= 68; y += 6)
            p.drawLine(46, y, 74, y);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xc2, 0x3d));
        p.drawEllipse(QPointF(86, 36), 3, 3);
    }
    return img;
}

// The program's icon: a gear on a blue tile with a rising line of work steps. Drawn for each
// size, so the small ones stay sharp; below 32 pixels the line is left out.
QImage appIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    QLinearGradient bg(0, 8, 0, 248);
    bg.setColorAt(0, QColor(0x1d, 0x5f, 0x8f));
    bg.setColorAt(1, QColor(0x12, 0x32, 0x5c));
    p.fillPath(tile, bg);
    const bool small = size < 32;
    gear(p, small ? QPointF(128, 128) : QPointF(100, 150), small ? 96 : 66, 10, Qt::white);
    if (!small) {
        p.setPen(QPen(QColor(0xff, 0xc2, 0x3d), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF steps[] = {{176, 206}, {194, 158}, {212, 172}, {222, 76}};
        for (int i = 0; i + 1 < 4; ++i)
            p.drawLine(steps[i], steps[i + 1]);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xc2, 0x3d));
        p.drawEllipse(steps[3], 18, 18);
    }
    return img;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    const bool ok = loginPicture().save(out.filePath(QStringLiteral("main.jpg")), "JPG", 92)
        && stepPicture(false).save(out.filePath(QStringLiteral("wostep3.jpg")), "JPG", 92)
        && stepPicture(true).save(out.filePath(QStringLiteral("wostep4.jpg")), "JPG", 92);
    bool icons = out.mkpath(QStringLiteral("icons"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icons = icons
            && appIcon(size).save(out.filePath(QStringLiteral("icons/fabrionkx-%1.png").arg(size)),
                                  "PNG");
    return ok && icons ? 0 : 1;
}
