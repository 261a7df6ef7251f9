#pragma once

#include "api/ApiTypes.h"
#include "api/ChangeTypes.h"
#include "component/zone/WriteRetry.h"
#include "component/zonefile/MasterFileReader.h"
#include "component/zonefile/ZoneImportPlan.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace component {

class PowerDnsApi;
class ZoneSnapshot;

// Loads a master file into a zone of the server: a preview of the RRsets it changes, worked out against the zone as
// the server holds it, and the change itself in one PATCH (the server applies all of it or nothing), done only once
// the zone is read back holding the file. The server's records are compared in the form the zone's own master file
// reads back in, so that spellings never count as differences.
class ZoneImport {
public:
    ZoneImport(PowerDnsApi& server, QString zoneName);

    api::ImportPreview preview(const QByteArray& fileText) const;
    // Throws api::ApiError, changing nothing, when the zone no longer holds what the preview was worked out from.
    // A server busy with another write may fail the change: while it is read back just as in the preview, the change
    // is sent again (WriteRetry).
    void apply(const api::ImportPreview& preview, bool removeMissing);
    // After apply: how many times the change was sent (0 when there was nothing to send).
    int writeAttempts() const { return m_writeAttempts; }
    // After apply: the RRsets the import changed, as the zone read just before the write and read back shows them;
    // nothing when nothing was written.
    const std::optional<api::AppliedChange>& applied() const { return m_applied; }

    // A zone that does not exist yet, made with the file's records in one POST, in this group (account). created
    // receives the zone made as soon as the server is seen to hold it, also when a later step fails.
    static void createZone(PowerDnsApi& server, const QString& zoneName, const QByteArray& fileText,
                           const QString& account, std::optional<api::AppliedChange>& created);

private:
    // A record the server holds out of service: the master file leaves it out, and a replace must keep it.
    struct DisabledRecord {
        QString content;  // the server's text form
        QByteArray canonical;
    };

    struct ServerZone {
        std::shared_ptr<ZoneSnapshot> snapshot;
        std::vector<MasterFileReader::Record> records;         // in service
        QHash<QString, std::vector<DisabledRecord>> disabled;  // by ZoneImportPlan::rrsetKey
    };

    // One attempt; false when the change is to be sent again (the pause before it is over).
    bool applyOnce(const api::ImportPreview& preview, bool removeMissing, WriteRetry& retry);
    // After a failed change: true when the server holds the file, false when it holds none of it and an attempt is
    // left; throws failure (noting the attempts) else, or when the zone cannot be read.
    bool heldAfterFailure(const api::ImportPreview& preview, bool removeMissing, const WriteRetry& retry,
                          const api::ApiError& failure, const ServerZone& before);
    ServerZone readServer() const;
    ZoneImportPlan planFor(const ServerZone& zone, const QByteArray& fileText) const;
    QByteArray patchBody(const std::vector<ZoneImportPlan::Change>& changes, const ServerZone& zone) const;
    // The zone as read back, once it holds the file.
    ServerZone checkServerHoldsFile(const api::ImportPreview& preview, bool removeMissing) const;
    void noteApplied(const ServerZone& before, const ServerZone& after);

    static std::vector<MasterFileReader::Record> readFile(const QByteArray& fileText, const QString& zoneName,
                                                          qint32 defaultTtl);
    static std::vector<api::ImportChange> previewChanges(const std::vector<ZoneImportPlan::Change>& changes);

    PowerDnsApi& m_server;
    QString m_zoneName;
    int m_writeAttempts = 0;
    std::optional<api::AppliedChange> m_applied;
};

}  // namespace component
