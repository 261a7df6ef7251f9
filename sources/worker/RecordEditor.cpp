/*
 * Fills and empties the window's record editors and carries their values back into a record. show
 * and showNone update both the view and m_shown, the id by which shownAmong later recognises the
 * record. valuesOf and apply use the same field order, so value i belongs to field i.
 */
#include "worker/RecordEditor.h"

#include "model/TDnsRecord.h"
#include "model/TDnsZone.h"
#include "worker/ConvertError.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// A record alone in its set gives an empty note, which also clears the one left by the record
// shown before.
QString ttlNote(const TDnsRecord& record, qint32 sharing) {
    if (sharing < 2) {
        return {};
    }
    return QCoreApplication::translate("TDnsThread", "shared by the %1 %2 records of %3")
        .arg(QString::number(sharing), record.RecordType, record.RecordName);
}

}  // namespace

const TDnsRecord* RecordEditor::shownAmong(const QList<const TDnsRecord*>& records) const {
    for (const TDnsRecord* record : records) {
        if (shows(record->Id())) {
            return record;
        }
    }
    return nullptr;
}

// index must be a valid position in zone. m_shown changes last, after the view has taken the
// values.
void RecordEditor::show(const TDnsZone& zone, qint32 index) {
    const TDnsRecord& record = *zone.Records.at(index);
    m_view.setRecordBoxes(QString::number(record.Ttl), record.Comments, record.Disabled);
    m_view.setRecordTtlNote(ttlNote(record, rrsetSize(zone, index)));
    QList<IMainView::FieldRow> fields;
    for (qint32 i = 0; i < record.FieldCount; ++i) {
        fields.append(IMainView::FieldRow(record.FieldCaption(i), record.GetValue(i)));
    }
    m_view.setFieldRows(fields);
    m_shown = record.Id();
}

void RecordEditor::showNone(const QString& comments) {
    m_view.setRecordBoxes(QString(), comments, false);
    m_view.setRecordTtlNote(QString());
    m_view.setFieldRows({});
    m_shown = {};
}

IMainView::RecordEdits RecordEditor::valuesOf(const TDnsRecord& record) {
    IMainView::RecordEdits shown{QString::number(record.Ttl), record.Comments, {}, record.Disabled};
    for (qint32 i = 0; i < record.FieldCount; ++i) {
        shown.fieldValues.append(record.GetValue(i));
    }
    return shown;
}

void RecordEditor::apply(const IMainView::RecordEdits& edits, TDnsRecord& record) {
    record.RecordState = TRecordState::Modified;
    record.SetTtl(ConvertError::toInt32(edits.ttl));
    // An empty comment is handed on as a single space.
    record.SetComments(edits.comments.isEmpty() ? u" "_s : edits.comments);
    for (qsizetype i = 0; i < edits.fieldValues.size(); ++i) {
        record.SetValue(static_cast<qint32>(i), edits.fieldValues.at(i));
    }
    // SetDisabled is called only when the flag really changes.
    if (edits.disabled != record.Disabled) {
        record.SetDisabled(edits.disabled);
    }
}

// A zone lists the records of a name and type one after the other.
qint32 RecordEditor::rrsetSize(const TDnsZone& zone, qint32 index) {
    const TDnsRecord& record = *zone.Records.at(index);
    // Names match without regard to case, types only exactly.
    auto sameRRset = [&record](const TDnsRecord& other) {
        return other.RecordType == record.RecordType &&
               other.RecordName.compare(record.RecordName, Qt::CaseInsensitive) == 0;
    };
    // Widens from index in both directions while the neighbour matches. With index 5 and matches
    // at 4 and 6, first ends at 4 and last at 6, which gives 3; a record without matching
    // neighbours gives 1.
    qint32 first = index;
    while (first > 0 && sameRRset(*zone.Records.at(first - 1))) {
        --first;
    }
    qint32 last = index;
    while (last + 1 < zone.Records.count() && sameRRset(*zone.Records.at(last + 1))) {
        ++last;
    }
    return last - first + 1;
}
