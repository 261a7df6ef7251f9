/*
 * Shows one change to a zone as a flat, read-only table with the state before and after side by
 * side. setChange() replaces the content as a whole; the rows are the RRset changes followed by
 * the setting changes, and data() sends each row to rrsetCell() or settingCell() accordingly. Both
 * cell functions share the words for the kind of change and yield an empty text for a column they
 * do not know.
 */
#include "app/history/ChangeDiffModel.h"

#include "dialogs/ImportChangeModel.h"
#include "dialogs/ZoneSettingText.h"

#include <QStringList>

using namespace Qt::StringLiterals;

ChangeDiffModel::ChangeDiffModel(QObject* parent) : QAbstractTableModel(parent) {}

void ChangeDiffModel::setChange(const std::vector<api::RRsetChange>& rrsets,
                                const std::vector<api::SettingChange>& settings) {
    // Both lists have to change between begin and end, because rowCount() adds up their sizes and
    // views drop their old indexes on the reset.
    beginResetModel();
    m_rrsets = rrsets;
    m_settings = settings;
    endResetModel();
}

void ChangeDiffModel::clear() {
    setChange({}, {});
}

int ChangeDiffModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rrsets.size() + m_settings.size());
}

int ChangeDiffModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChangeDiffModel::data(const QModelIndex& index, int role) const {
    // The tooltip repeats the text of the cell, so a value too long for its column can still be
    // read.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const auto row = static_cast<size_t>(index.row());
    if (row < m_rrsets.size()) {
        return rrsetCell(m_rrsets[row], index.column());
    }
    // Rows past the RRsets count on into the settings: with 3 RRsets, row 4 is setting 1. The test
    // above ensures that the unsigned subtraction cannot wrap.
    return settingCell(m_settings[row - m_rrsets.size()], index.column());
}

QVariant ChangeDiffModel::headerData(int section, Qt::Orientation orientation, int role) const {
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
            return tr("Before");
        case AfterColumn:
            return tr("After");
        default:
            return {};
    }
}

// A side that does not exist stays blank, which sets it apart from an RRset that exists without
// records: with a TTL of 3600 that one reads "3600:".
QString ChangeDiffModel::sideText(const api::RRsetState& state) {
    if (!state.exists) {
        return {};
    }
    QStringList records;
    for (const api::RRsetState::Record& record : state.records) {
        records << (record.disabled ? tr("%1 (disabled)").arg(record.content) : record.content);
    }
    QString text =
        records.isEmpty() ? QString::number(state.ttl) + u':' : ImportChangeModel::sideText(state.ttl, records);
    if (!state.comment.isEmpty()) {
        // Line breaks in a comment become " / ", so that they do not split the cell over several
        // lines.
        text += u"; "_s + tr("comment: %1").arg(QString(state.comment).replace(u'\n', u" / "_s));
    }
    return text;
}

// The side before is looked at first: absent there means "add", and only then does the side after
// decide between "change" and "remove".
QString ChangeDiffModel::changeWord(bool before, bool after) {
    if (!before) {
        return tr("add");
    }
    return after ? tr("change") : tr("remove");
}

QString ChangeDiffModel::rrsetCell(const api::RRsetChange& change, int column) const {
    switch (column) {
        case ChangeColumn:
            return changeWord(change.before.exists, change.after.exists);
        case NameColumn:
            return change.name;
        case TypeColumn:
            return change.type;
        case BeforeColumn:
            return sideText(change.before);
        case AfterColumn:
            return sideText(change.after);
        default:
            return {};
    }
}

QString ChangeDiffModel::settingCell(const api::SettingChange& change, int column) const {
    switch (column) {
        case ChangeColumn:
            // For a setting, an empty text counts as not being there: "" to "x" is an "add", "x"
            // to "" a "remove".
            return changeWord(!change.before.isEmpty(), !change.after.isEmpty());
        case NameColumn:
            return ZoneSettingText::nameOf(change.kind);
        case TypeColumn:
            return tr("setting");
        case BeforeColumn:
            return change.before;
        case AfterColumn:
            return change.after;
        default:
            return {};
    }
}
