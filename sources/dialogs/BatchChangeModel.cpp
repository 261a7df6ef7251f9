/*
 * Presents the changes of a batch preview as read-only table text. setPreview() copies them in and
 * resets the model; data() then builds each cell on request through cellText(), so no text is
 * stored. Both sides of a change are formatted by ImportChangeModel::sideText(), which keeps the
 * two previews alike.
 */
#include "dialogs/BatchChangeModel.h"

#include "dialogs/ImportChangeModel.h"

#include <QStringList>

using namespace Qt::StringLiterals;

BatchChangeModel::BatchChangeModel(QObject* parent) : QAbstractTableModel(parent) {}

void BatchChangeModel::setPreview(const api::BatchPreview& preview) {
    // The list is replaced between the two reset calls so that views drop their old indexes, which
    // may lie beyond the new row count.
    beginResetModel();
    m_changes = preview.changes;
    endResetModel();
}

int BatchChangeModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(m_changes.size());
}

int BatchChangeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BatchChangeModel::data(const QModelIndex& index, int role) const {
    // The tooltip repeats the cell's text, so that a value cut off by a narrow column can still be
    // read.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    return cellText(m_changes[static_cast<size_t>(index.row())], index.column());
}

QVariant BatchChangeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case ChangeColumn:
            return tr("Change");
        case NameColumn:
            return tr("Name");
        case TypeColumn:
            return tr("Type");
        case BeforeColumn:
            return tr("On the server");
        case AfterColumn:
            return tr("After the change");
        default:
            return {};
    }
}

QString BatchChangeModel::sideText(qint32 ttl, const std::vector<api::BatchRecord>& records) {
    QStringList texts;
    for (const api::BatchRecord& record : records) {
        texts << (record.disabled ? tr("%1 (disabled)").arg(record.content) : record.content);
    }
    return ImportChangeModel::sideText(ttl, texts);
}

QString BatchChangeModel::cellText(const api::BatchChange& change, int column) {
    switch (column) {
        case ChangeColumn:
            // Only the after side decides: an RRset that is new, with nothing before, also reads
            // as "change".
            return change.after.empty() ? tr("remove") : tr("change");
        case NameColumn:
            return change.name;
        case TypeColumn:
            return change.type;
        case BeforeColumn:
            return sideText(change.ttlBefore, change.before);
        case AfterColumn:
            return sideText(change.ttlAfter, change.after);
        default:
            return {};
    }
}
