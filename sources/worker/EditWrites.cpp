/*
 * Takes the user's edits into the zone in memory, saves that zone to the server and then brings
 * the record list and editors into step. The writing methods mark the zone Modified, change it and
 * call Save; a refused save logs a problem and returns before the panes are touched. After a
 * successful one, the rows of the written records are refreshed, or both panes are emptied where
 * the save dropped records. A zone counts as shown when its pointer equals the one WorkerCalls
 * gives, and each call on the view goes through onMainThread.
 */
#include "worker/EditWrites.h"

#include "model/TDnsObj.h"
#include "model/TDnsZone.h"
#include "worker/ConvertError.h"
#include "worker/RecordEditor.h"
#include "worker/RecordIdIndex.h"
#include "worker/RecordRows.h"
#include "worker/WorkerCalls.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

int EditWrites::shownRecordIn(const TDnsZone* zone, RecordId selected) const {
    // showsZone is false for a null zone, so the lookup that dereferences it is not reached and
    // the result is -1.
    return showsZone(zone) && m_editor.shows(selected) ? RecordIdIndex::find(*zone, selected) : -1;
}

bool EditWrites::save(TDnsZone& zone, qint32 index, const IMainView::RecordEdits& edits) {
    TDnsRecord& record = *zone.Records.at(index);
    zone.ZoneState = TZoneState::Modified;
    RecordEditor::apply(edits, record);
    // Counted only when the edits changed the TTL; otherwise 1 keeps the log line below away. A
    // new TTL on one of three records in a set gives 3, and the user is told that it holds for all
    // 3.
    const qint32 sharing = record.TtlChanged() ? RecordEditor::rrsetSize(zone, index) : 1;
    // Copied before Save, which can drop and free records, so the log line does not read through
    // the reference afterwards.
    const QString ttl = QString::number(record.Ttl);
    const QString rrsetType = record.RecordType;
    const QString rrsetName = record.RecordName;
    if (!zone.Save()) {
        m_calls.logProblem(u"Record can not be saved in secondary zone "_s + zone.ZoneName);
        return false;
    }
    showSaved(zone);
    m_calls.logSentAgain(zone, WorkerCalls::WriteKind::Save);
    m_calls.logText(u"Record has been saved."_s);
    if (sharing > 1) {
        m_calls.logText(QCoreApplication::translate("TDnsThread", "The TTL %1 now holds for all %2 %3 records of %4.")
                            .arg(ttl, QString::number(sharing), rrsetType, rrsetName));
    }
    return true;
}

void EditWrites::remove(TDnsZone& zone, qint32 index, const std::function<void()>& dropRow) {
    TDnsRecord* record = zone.Records.at(index);
    zone.ZoneState = TZoneState::Modified;
    // The deletion is only marked here; the Save that follows carries it out.
    record->RecordState = TRecordState::Deleted;
    if (!zone.Save()) {
        m_calls.logProblem(u"Record can not be removed from secondary zone "_s + zone.ZoneName);
        return;
    }
    // Comes after the failure return, so a refused removal keeps its row in the list.
    dropRow();
    if (zone.SaveDroppedRecords(record)) {  // compared with the records the save dropped, not followed
        clearPanesIfShown(&zone);
    } else {
        showRows(zone, zone.RecordsWrittenBySave());  // the SOA, whose serial the removal raised
    }
    m_calls.logSentAgain(zone, WorkerCalls::WriteKind::Save);
    m_calls.logText(u"Record has been removed."_s);
}

void EditWrites::saveSettings(TDnsZone& zone, const QString& name, const IMainView::ZoneEdits& edits) {
    zone.ZoneState = TZoneState::Modified;
    zone.SetComments(edits.comments);
    zone.SetDefaultTtl(ConvertError::toInt32(edits.defaultTtl));
    zone.SetMinimumTtl(ConvertError::toInt32(edits.minimumTtl));
    if (!zone.Save()) {
        m_calls.logProblem(u"Error update zone: "_s + name + u"."_s + m_dns.LastMessage);
        return;
    }
    showSaved(zone);
    showSoaAsOnServer(zone);
    m_calls.logSentAgain(zone, WorkerCalls::WriteKind::Save);
    m_calls.logText(u"Zone ["_s + name + u"] has been updated"_s);
}

void EditWrites::showAdded(const TDnsZone& zone, const QString& name, const QString& type) {
    const TDnsRecord* added = zone.AddedRecord();
    // The row's texts are copied while the record is at hand; a null record means that the add
    // changed nothing.
    const IMainView::RecordRow addedRow = added != nullptr ? RecordRows::of(*added) : IMainView::RecordRow{};
    clearPanesIfShown(&zone);  // reloaded: every earlier record is gone
    m_calls.logSentAgain(zone, WorkerCalls::WriteKind::Save);
    const QString record = u"Record ["_s + name + u"("_s + type + u")"_s + u"] in zone "_s + zone.ZoneName;
    if (added == nullptr) {
        m_calls.logText(record + u" already exists; nothing was changed"_s);
    } else {
        m_calls.logText(record + u" has been created"_s);
        // addedRow is captured by reference, which holds because the worker waits until the main
        // thread has run the call.
        m_calls.onMainThread([this, &addedRow] { m_view.highlightWhenListed(addedRow); });
    }
}

// Where the save dropped records, their rows stand for freed records and the panes are emptied; else the rows of the
// records it wrote show them as saved.
void EditWrites::showSaved(const TDnsZone& zone) {
    if (zone.SaveDroppedRecords()) {
        clearPanesIfShown(&zone);
        return;
    }
    showRows(zone, zone.RecordsWrittenBySave());
}

void EditWrites::showRows(const TDnsZone& zone, const QList<const TDnsRecord*>& records) {
    if (!showsZone(&zone) || records.isEmpty()) {
        return;
    }
    const QList<IMainView::RecordRow> rows = RecordRows::of(records);
    m_calls.onMainThread([this, &rows] { m_view.updateRecordRows(rows); });
}

void EditWrites::showSoaAsOnServer(const TDnsZone& zone) {
    // Null when the zone is not shown or the save did not write the record in the editors.
    const TDnsRecord* shown = showsZone(&zone) ? m_editor.shownAmong(zone.RecordsWrittenBySave()) : nullptr;
    if (shown == nullptr || shown->RecordType != u"SOA"_s) {
        return;
    }
    const RecordId record = shown->Id();
    const IMainView::RecordEdits onServer = RecordEditor::valuesOf(*shown);
    m_calls.onMainThread([this, record, &onServer] { m_view.showRecordAsOnServer(record, onServer); });
}

void EditWrites::clearPanes() {
    // List and editors are emptied in one call, so the window does not handle events between the
    // two.
    m_calls.onMainThread([this] {
        m_view.setRecordRows({});
        m_editor.showNone(QString());
    });
}

void EditWrites::clearPanesIfShown(const TDnsZone* zone) {
    if (zone == m_calls.shownZone()) {
        clearPanes();
    }
}

bool EditWrites::showsZone(const TDnsZone* zone) const {
    return zone != nullptr && zone == m_calls.shownZone();
}
