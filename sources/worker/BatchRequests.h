#pragma once

#include "worker/IMainView.h"
#include "worker/RecordBatchRequest.h"
#include "worker/WorkerCalls.h"

#include <QList>
#include <QString>

class RecordEditor;
class TDnsObj;
class TDnsRecord;
class TDnsZone;

// Changes of many records of the zone shown at once: the batch built from the records highlighted (the SOA left
// out), its preview shown to the user on the main thread, the change in one write once the user applies it, and
// the rows and editors brought up to date from what the server then holds, without reading the zone again. Logged
// like the other operations. Runs on the worker.
class BatchRequests {
public:
    BatchRequests(TDnsObj& dns, IMainView& view, RecordEditor& editor, WorkerCalls& calls)
        : m_dns(dns), m_view(view), m_editor(editor), m_calls(calls) {}

    // What the request does, in the words of the log's "Error ..." and "Try ..." lines: "set TTL", "remove records".
    static QString wordsOf(const RecordBatchRequest& request);

    void serve(TDnsZone& zone, const RecordBatchRequest& request);

private:
    QList<const TDnsRecord*> recordsOf(const TDnsZone& zone, const QList<RecordId>& ids) const;
    // The log line of a batch done.
    static QString doneText(const RecordBatchRequest& request, const QString& zone, qsizetype count);
    void showApplied(TDnsZone& zone, const RecordBatchRequest& request, bool editorShowedRemoved);

    TDnsObj& m_dns;
    IMainView& m_view;
    RecordEditor& m_editor;
    WorkerCalls& m_calls;
};
