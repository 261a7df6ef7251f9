#pragma once

#include "api/BatchTypes.h"
#include "api/ChangeTypes.h"
#include "component/zone/BatchRRsetReader.h"
#include "component/zone/WriteRetry.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace component {

class PowerDnsApi;

// One change made to many records of a zone at once (their TTL set, removed, taken out of or back into service),
// under the rules of a save: a preview of the RRsets it changes, worked out against them as the server holds them;
// then, once they are read again just before the write and found as in the preview, one PATCH (the server applies
// all of it or nothing) and a read back, done only when the server holds every RRset as the preview showed it.
// Comments of the RRsets stay as the server holds them; the serial rises as with every save.
class ZoneBatch {
    Q_DECLARE_TR_FUNCTIONS(ZoneBatch)

public:
    ZoneBatch(PowerDnsApi& server, QString zoneName);

    // Throws api::ApiError: Refused for an SOA in the batch, Conflict for a record the server does not hold.
    api::BatchPreview preview(const api::RecordBatch& batch) const;
    // Throws api::ApiError, Conflict naming every RRset the server no longer holds as the preview found it, and
    // nothing sent then. A server busy with another write may fail the change: while the RRsets read back just as in
    // the preview, it is sent again (WriteRetry).
    void apply(const api::BatchPreview& preview);
    // After apply: how many times the change was sent (0 when there was nothing to send).
    int writeAttempts() const { return m_writeAttempts; }
    // After apply: the RRsets changed, as read just before the write and read back; nothing when none was written.
    const std::optional<api::AppliedChange>& applied() const { return m_applied; }

private:
    struct Group {
        QString name;  // absolute, without the final dot
        QString mnemonic;
        QString serverType;
        std::vector<const api::RecordRef*> records;
    };

    std::vector<Group> groupsOf(const api::RecordBatch& batch) const;
    api::BatchChange changeOf(const Group& group, const ServerRRset& onServer, const api::RecordBatch& batch) const;
    // One attempt; false when the change is to be sent again (the pause before it is over).
    bool applyOnce(const api::BatchPreview& preview, WriteRetry& retry);
    bool holdsAll(const api::BatchPreview& preview, const BatchRRsetReader::Read& read, bool after) const;
    // The RRsets (as "name type") that the server holds otherwise than the preview's before (or after) state.
    QStringList differing(const api::BatchPreview& preview, const BatchRRsetReader::Read& read, bool after) const;
    QByteArray patchBody(const api::BatchPreview& preview, const BatchRRsetReader::Read& read) const;
    BatchRRsetReader::Read readServer(const api::BatchPreview& preview) const;
    void noteApplied(const api::BatchPreview& preview, const BatchRRsetReader::Read& before,
                     const BatchRRsetReader::Read& after);

    static std::vector<BatchRRsetReader::Key> keysOf(const api::BatchPreview& preview);
    static bool sameRRset(const QString& mnemonic, qint32 ttl, const std::vector<api::BatchRecord>& records,
                          const ServerRRset& onServer);

    PowerDnsApi& m_server;
    QString m_zoneName;
    int m_writeAttempts = 0;
    std::optional<api::AppliedChange> m_applied;
};

}  // namespace component
