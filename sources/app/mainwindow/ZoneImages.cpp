/*
 * Paints the zone tree's icons at run time: makeImageList draws one bold letter for each kind of
 * zone, and withSignedMark lays a padlock over a pixmap taken from an icon it is given, leaving
 * that icon unchanged.
 */
#include "app/mainwindow/ZoneImages.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPixmap>

namespace {

QIcon letterImage(QChar letter, const QColor& colour) {
    QPixmap pixmap(ZoneImages::ImageSize, ZoneImages::ImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(letter));
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

namespace ZoneImages {

QList<QIcon> makeImageList() {
    // The order must match PrimaryZone (0) and SecondaryZone (1), which index this list.
    return {letterImage(u'P', QColor(0, 0, 255)), letterImage(u'S', QColor(0, 128, 0))};
}

QIcon withSignedMark(const QIcon& image) {
    QPixmap pixmap = image.pixmap(ImageSize, ImageSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor gold(176, 128, 0);
    // The shackle, then the body of the lock over it.
    painter.setPen(QPen(gold, 1.2));
    painter.setBrush(Qt::NoBrush);
    // QPainter counts angles in sixteenths of a degree, so 180 * 16 = 2880 sweeps half a turn from
    // the right: the shackle's upper arch.
    painter.drawArc(QRectF(10.0, 6.5, 5.0, 6.0), 0, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gold);
    painter.drawRect(QRectF(9.0, 10.0, 7.0, 6.0));
    painter.end();
    return QIcon(pixmap);
}

}  // namespace ZoneImages
