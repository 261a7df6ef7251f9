#pragma once

#include "worker/IMainView.h"
#include "worker/WorkerCalls.h"

#include <QByteArray>
#include <QString>

class TDnsObj;
class TDnsZone;

// Zone files: a zone written to a master file, and a master file loaded into a zone or, where the group has no zone
// of its name and the user agrees, made a zone of its own. Runs on the worker; asks the user on the main thread.
class ZoneFileRequests {
public:
    ZoneFileRequests(TDnsObj& dns, IMainView& view, WorkerCalls& calls) : m_dns(dns), m_view(view), m_calls(calls) {}

    // Writes the zone, as the server holds it now, to path.
    void exportZone(const QString& name, const QString& path);

    // What a load changed that the window has yet to show.
    struct Loaded {
        const TDnsZone* zone = nullptr;  // the zone loaded: its records are no longer the server's
        bool zoneCreated = false;        // the zone was made from the file, at the end of the list
    };
    Loaded importZone(const QString& name, const QString& path);

private:
    Loaded importIntoZone(TDnsZone& zone, const QString& path, const QByteArray& fileText);
    Loaded createZoneFromFile(const QString& name, const QString& path, const QByteArray& fileText);

    TDnsObj& m_dns;
    IMainView& m_view;
    WorkerCalls& m_calls;
};
