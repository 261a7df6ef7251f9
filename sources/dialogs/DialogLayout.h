#pragma once

#include <QLabel>
#include <QList>
#include <QPair>
#include <QWidget>

#include <algorithm>

namespace DialogLayout {

// Lets each label take the width its font needs. The dialogs are laid out for a narrow font; where a wider
// substitute makes a label reach into its field, all fields of the column start after the longest label and keep
// their right edges, so that they stay lined up.
inline void fitLabelColumn(const QList<QPair<QLabel*, QWidget*>>& rows, int gap = 6) {
    int start = 0;
    for (const auto& [label, field] : rows) {
        label->adjustSize();
        start = std::max({start, field->x(), label->geometry().right() + 1 + gap});
    }
    for (const auto& [label, field] : rows) {
        const int right = field->geometry().right();
        field->setGeometry(start, field->y(), right + 1 - start, field->height());
    }
}

}  // namespace DialogLayout
