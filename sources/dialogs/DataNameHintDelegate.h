#pragma once

#include <QStyledItemDelegate>

// Draws a value cell of a record data grid with, at its right end and in the muted text colour, the domain name
// the server will hold for it (DataNameHints::StoredNameRole); cells without one look as usual.
class DataNameHintDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text drawn for a stored name.
    static QString hintText(const QString& storedName);
};
