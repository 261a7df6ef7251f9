/*
 * Carries out one change on many records of a zone. serve() turns the requested ids into records,
 * lets the zone preview the batch, asks the user on the main thread, applies the confirmed preview
 * and then refreshes the view. An API error in the preview or in applying it is logged and ends
 * the request before the refresh. The records are passed on as plain pointers into the zone, so
 * they are valid only as long as the zone keeps them.
 */
#include "worker/BatchRequests.h"

#include "model/TDnsObj.h"
#include "model/TDnsZone.h"
#include "worker/RecordEditor.h"
#include "worker/RecordIdIndex.h"
#include "worker/RecordRows.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

using Action = api::RecordBatch::Action;

QString tr(const char* text) {
    return QCoreApplication::translate("BatchRequests", text);
}

}  // namespace

QString BatchRequests::wordsOf(const RecordBatchRequest& request) {
    switch (request.action) {
        case Action::SetTtl:
            return tr("set TTL");
        case Action::Remove:
            return tr("remove records");
        case Action::Disable:
            return tr("disable records");
        case Action::Enable:
            return tr("enable records");
    }
    return {};
}

QString BatchRequests::doneText(const RecordBatchRequest& request, const QString& zone, qsizetype count) {
    switch (request.action) {
        case Action::SetTtl:
            return tr("TTL of %1 records in zone [%2] set to %3").arg(count).arg(zone).arg(request.ttl);
        case Action::Remove:
            return tr("%1 records removed from zone [%2]").arg(count).arg(zone);
        case Action::Disable:
            return tr("%1 records in zone [%2] disabled").arg(count).arg(zone);
        case Action::Enable:
            return tr("%1 records in zone [%2] enabled").arg(count).arg(zone);
    }
    return {};
}

void BatchRequests::serve(TDnsZone& zone, const RecordBatchRequest& request) {
    const QList<const TDnsRecord*> records = recordsOf(zone, request.records);
    const api::RecordBatch batch = zone.BatchOf(request.action, request.ttl, records);
    const auto count = static_cast<qsizetype>(batch.records.size());
    // With no record in the batch the request ends here, before anything is logged or asked.
    if (count == 0) {
        return;
    }
    m_calls.logText(tr("Try %1: %2 records in zone [%3]").arg(wordsOf(request)).arg(count).arg(zone.ZoneName));
    m_calls.journalWords(doneText(request, zone.ZoneName, count));
    // Asked before ApplyBatch(), because a removal frees the records these pointers lead to.
    const bool editorShowsOne = std::any_of(records.cbegin(), records.cend(),
                                            [this](const TDnsRecord* record) { return m_editor.shows(record->Id()); });
    try {
        const api::BatchPreview preview = zone.PreviewBatch(batch);
        bool confirmed = false;
        // The lambda writes to a local that is read right after it, so onMainThread() must not
        // return before the lambda has run.
        m_calls.onMainThread([this, &preview, &confirmed] { confirmed = m_view.confirmBatch(preview); });
        if (!confirmed) {
            m_calls.logText(
                tr("Change of %1 records in zone [%2] cancelled: nothing was changed").arg(count).arg(zone.ZoneName));
            return;
        }
        zone.ApplyBatch(preview, records);
    } catch (const api::ApiError& error) {
        m_dns.CheckConnectionLost(error.kind());
        m_calls.logProblem(tr("Error %1: %2. %3").arg(wordsOf(request), zone.ZoneName, error.message()));
        return;
    }
    m_calls.logSentAgain(zone, WorkerCalls::WriteKind::Save);
    // The flag counts only for a removal: another change leaves the shown record in place.
    showApplied(zone, request, editorShowsOne && request.action == Action::Remove);
    m_calls.logText(doneText(request, zone.ZoneName, count));
}

QList<const TDnsRecord*> BatchRequests::recordsOf(const TDnsZone& zone, const QList<RecordId>& ids) const {
    QList<const TDnsRecord*> records;
    records.reserve(ids.size());
    for (const RecordId id : ids) {
        // A negative position means the zone has no such record, and the id is skipped: of three
        // ids with one missing, two records remain, in the order of the ids.
        const int position = RecordIdIndex::find(zone, id);
        if (position >= 0) {
            records.append(zone.Records.at(position));
        }
    }
    return records;
}

// Removed records are freed: the list is built again from the zone's records (no read of the server); else only the
// rows of the records that changed are rewritten, and the editors show a record that changed as the server holds it.
void BatchRequests::showApplied(TDnsZone& zone, const RecordBatchRequest& request, bool editorShowedRemoved) {
    // The user may be looking at another zone; its list must stay as it is.
    if (&zone != m_calls.shownZone()) {
        return;
    }
    if (request.action == Action::Remove) {
        const IMainView::RecordRowList rows = RecordRows::ofZone(zone);
        m_calls.onMainThread([this, &rows, editorShowedRemoved] {
            m_view.setRecordRows(rows);
            if (editorShowedRemoved) {
                m_editor.showNone(QStringLiteral(" "));
            }
        });
        return;
    }
    // Rows and values are worked out before the main-thread call, so that the lambda there touches
    // no record.
    const QList<IMainView::RecordRow> rows = RecordRows::of(zone.RecordsWrittenBySave());
    const TDnsRecord* shown = m_editor.shownAmong(zone.RecordsWrittenBySave());
    // A default id stands for no shown record, which the lambda tests below.
    const RecordId shownId = shown != nullptr ? shown->Id() : RecordId();
    const IMainView::RecordEdits onServer =
        shown != nullptr ? RecordEditor::valuesOf(*shown) : IMainView::RecordEdits();
    m_calls.onMainThread([this, &rows, shownId, &onServer] {
        m_view.updateRecordRows(rows);
        if (shownId) {
            m_view.showRecordAsOnServer(shownId, onServer);
        }
    });
}
