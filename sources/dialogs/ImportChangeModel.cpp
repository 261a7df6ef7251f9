/*
 * Presents the changes of an import preview as a read-only table whose removals can be hidden. The
 * whole list stays in m_changes; hiding works by reporting fewer rows, which is why the removals
 * have to stand at its end. setPreview works out the shorter count, setRemovalsShown switches
 * between the two, and data takes its bound from rowCount.
 */
#include "dialogs/ImportChangeModel.h"

using namespace Qt::StringLiterals;

ImportChangeModel::ImportChangeModel(QObject* parent) : QAbstractTableModel(parent) {}

void ImportChangeModel::setPreview(const api::ImportPreview& preview) {
    beginResetModel();
    m_changes = preview.changes;
    // With 10 changes, 3 of them removals, the short count is 7 and rows 0 to 6 are listed.
    // Nothing here sorts: the preview has to bring the removals last.
    m_withoutRemovals = static_cast<int>(m_changes.size()) - preview.count(api::ImportChange::Kind::Remove);
    endResetModel();
}

void ImportChangeModel::setRemovalsShown(bool shown) {
    // A reset costs a view its selection, so an unchanged setting causes none.
    if (shown == m_removalsShown) {
        return;
    }
    beginResetModel();
    m_removalsShown = shown;
    endResetModel();
}

int ImportChangeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return m_removalsShown ? static_cast<int>(m_changes.size()) : m_withoutRemovals;
}

int ImportChangeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportChangeModel::data(const QModelIndex& index, int role) const {
    // Measured against rowCount(), so a hidden removal gives no data. The tooltip repeats the
    // cell, which lets a text cut off by its column be read whole.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    return cellText(m_changes[static_cast<size_t>(index.row())], index.column());
}

QVariant ImportChangeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case ChangeColumn:
            return u"Change"_s;
        case NameColumn:
            return u"Name"_s;
        case TypeColumn:
            return u"Type"_s;
        case OnServerColumn:
            return u"On the server"_s;
        case InFileColumn:
            return u"In the file"_s;
        default:
            return {};
    }
}

QString ImportChangeModel::sideText(qint32 ttl, const QStringList& records) {
    // An RRset absent on one side has no records there, and its cell stays empty instead of
    // showing a lone TTL.
    if (records.isEmpty()) {
        return {};
    }
    return QString::number(ttl) + u": "_s + records.join(u" | "_s);
}

QString ImportChangeModel::cellText(const api::ImportChange& change, int column) const {
    switch (column) {
        case ChangeColumn:
            switch (change.kind) {
                case api::ImportChange::Kind::Add:
                    return u"add"_s;
                case api::ImportChange::Kind::Replace:
                    return u"change"_s;
                case api::ImportChange::Kind::Remove:
                    return u"remove"_s;
            }
            return {};
        case NameColumn:
            return change.name;
        case TypeColumn:
            return change.type;
        case OnServerColumn:
            return sideText(change.ttlOnServer, change.onServer);
        case InFileColumn:
            return sideText(change.ttlInFile, change.inFile);
        default:
            return {};
    }
}
