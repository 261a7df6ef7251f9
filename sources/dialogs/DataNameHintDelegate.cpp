/*
 * Paints a cell that has a stored name in three layers: the background, the value in a narrowed
 * rectangle, and the hint in the space left at the right. The order matters, since the background
 * would cover anything drawn earlier.
 */
#include "dialogs/DataNameHintDelegate.h"

#include "dialogs/DataNameHints.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

QString DataNameHintDelegate::hintText(const QString& storedName) {
    return QObject::tr("\u2192 %1").arg(storedName);
}

void DataNameHintDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QString stored = index.data(DataNameHints::StoredNameRole).toString();
    if (stored.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // Drawn over the full cell, because the value drawn below stops short of the hint and its
    // selection colour would too.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

    // The typed value keeps at least half of the cell; a long stored name loses its middle, never its end.
    constexpr int Padding = 4;
    const QString hint = hintText(stored);
    // Rounded up, and a pixel more: a width just short of the text's own has it elided.
    const int textWidth = static_cast<int>(std::ceil(QFontMetricsF(item.font).horizontalAdvance(hint))) + 1;
    // In a cell 200 wide, a text width of 61 gives a hint of 69 and leaves the value 131. A text
    // width of 151 would need 159, is held to 100, and gets elided to 92.
    const int hintWidth = std::min(textWidth + 2 * Padding, item.rect.width() / 2);
    // QRect::right() is the last pixel inside, hence the + 1 here and the - 1 for the value.
    const QRect hintRect(item.rect.right() - hintWidth + 1, item.rect.top(), hintWidth, item.rect.height());
    QStyleOptionViewItem value(item);
    value.rect.setRight(hintRect.left() - 1);
    style->drawControl(QStyle::CE_ItemViewItem, &value, painter, widget);

    painter->save();
    painter->setFont(item.font);
    const bool selected = item.state.testFlag(QStyle::State_Selected);
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
    painter->drawText(hintRect.adjusted(Padding, 0, -Padding, 0), Qt::AlignRight | Qt::AlignVCenter,
                      QFontMetricsF(item.font).elidedText(hint, Qt::ElideMiddle, hintWidth - 2 * Padding));
    painter->restore();
}
