#include "app/mainwindow/ZoneImages.h"

#include <QColor>
#include <QFont>
#include <QPainter>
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
    return {letterImage(u'P', QColor(0, 0, 255)), letterImage(u'S', QColor(0, 128, 0))};
}

}  // namespace ZoneImages
