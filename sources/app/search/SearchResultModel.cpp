/*
 * Serves the hits of one search to a view as a flat, read-only table. setHits() replaces the whole
 * list within a model reset, and data() then makes each cell on demand from the hit of its row:
 * text() gives the words, data() itself the dimmed colour and the alignment. A reference from
 * hit() must not be kept past the next setHits().
 */
#include "app/search/SearchResultModel.h"

#include <QBrush>
#include <QPalette>

void SearchResultModel::setHits(std::vector<api::SearchHit> hits) {
    // The list is swapped between the two reset calls, so that attached views drop their old
    // indexes and ask for the row count anew.
    beginResetModel();
    m_hits = std::move(hits);
    endResetModel();
}

int SearchResultModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_hits.size());
}

int SearchResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
    // hit() does not check its row, so an index past the end has to be stopped here.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount) {
        return {};
    }
    const api::SearchHit& found = hit(index.row());
    if (role == Qt::DisplayRole) {
        return text(found, index.column());
    }
    // A record that should exist and does not, or one the server keeps but does not serve, stands back.
    if (role == Qt::ForegroundRole && (found.missing || found.disabled)) {
        return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
    }
    if (role == Qt::TextAlignmentRole && index.column() == TtlColumn) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QString SearchResultModel::text(const api::SearchHit& hit, int column) const {
    switch (column) {
        case ZoneColumn:
            return hit.zone;
        case NameColumn:
            return hit.name;
        case TypeColumn:
            return hit.kind == api::SearchHit::Kind::Zone ? tr("(zone)") : hit.type;
        case DataColumn:
            return hit.content;
        case TtlColumn:
            // Only a record that exists shows a TTL; for zones, comments and missing records the
            // cell stays empty.
            return hit.kind == api::SearchHit::Kind::Record && !hit.missing ? QString::number(hit.ttl) : QString();
        case StateColumn:
            // The order decides which word wins: missing before comment, comment before disabled.
            // A disabled comment therefore reads "comment", though data() still dims it.
            if (hit.missing) {
                return tr("missing");
            }
            if (hit.kind == api::SearchHit::Kind::Comment) {
                return tr("comment");
            }
            return hit.disabled ? tr("disabled") : QString();
        default:
            return {};
    }
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        // Row headers and the other roles take Qt's default, which numbers the rows from 1.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case ZoneColumn:
            return tr("Zone");
        case NameColumn:
            return tr("Name");
        case TypeColumn:
            return tr("Type");
        case DataColumn:
            return tr("Data");
        case TtlColumn:
            return tr("TTL");
        case StateColumn:
            return tr("State");
        default:
            return {};
    }
}
