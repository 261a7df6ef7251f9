#pragma once

#include "worker/IMainView.h"

#include <QList>
#include <QString>

#include <functional>

class RecordEditor;
class TDnsObj;
class TDnsRecord;
class TDnsZone;
class WorkerCalls;

// Writes of what the user changed in the window (the record in the editors, a record added or removed, the zone's
// settings), and what the record list and the editors show after any write: the rows of the records written (the SOA
// among them, whose serial every write raises), or nothing where the write dropped records that rows still stand
// for. Runs on the worker.
class EditWrites {
public:
    EditWrites(const TDnsObj& dns, IMainView& view, RecordEditor& editor, WorkerCalls& calls)
        : m_dns(dns), m_view(view), m_editor(editor), m_calls(calls) {}

    // The position in zone of the record with id selected, while zone is the zone shown and the editors show that
    // record; else -1. The editors' values belong to that record only.
    int shownRecordIn(const TDnsZone* zone, RecordId selected) const;
    // Takes the editors' values into the record at index of zone and saves the zone; true when the server holds
    // them. Throws ConvertError for a TTL that is no number.
    bool save(TDnsZone& zone, qint32 index, const IMainView::RecordEdits& edits);
    // Removes the record at index of zone on the server; dropRow takes its row away once the server no longer holds
    // it.
    void remove(TDnsZone& zone, qint32 index, const std::function<void()>& dropRow);
    // Saves the settings boxes' values into zone, named name in the request.
    void saveSettings(TDnsZone& zone, const QString& name, const IMainView::ZoneEdits& edits);
    // After zone added a record of name and type (and reloaded its records): the panes are emptied, and the new
    // record is highlighted once the list shows it.
    void showAdded(const TDnsZone& zone, const QString& name, const QString& type);

    // A save raises the serial: an SOA in the editors shows the server's, unless the user is typing there.
    void showSoaAsOnServer(const TDnsZone& zone);
    // Empties the record list and the editors.
    void clearPanes();
    // The same, where the list shows zone.
    void clearPanesIfShown(const TDnsZone* zone);

private:
    bool showsZone(const TDnsZone* zone) const;
    // After a committed save of zone, while the list shows it.
    void showSaved(const TDnsZone& zone);
    // The rows of records, rewritten, while the list shows zone.
    void showRows(const TDnsZone& zone, const QList<const TDnsRecord*>& records);

    const TDnsObj& m_dns;
    IMainView& m_view;
    RecordEditor& m_editor;
    WorkerCalls& m_calls;
};
