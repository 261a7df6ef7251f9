#pragma once

#include "api/ChangeTypes.h"
#include "component/zone/RRsetRebase.h"
#include "component/zone/ServerRRset.h"
#include "component/zone/WriteRetry.h"
#include "component/zone/ZoneSnapshot.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>
#include <vector>

namespace component {

class PowerDnsApi;

// Sends what the user changed in a snapshot. A new zone goes as one POST. For an existing zone the RRsets the
// user touched are read just before the write and the user's changes applied to them, so that what others
// changed meanwhile stays; one PATCH (one transaction on the server) carries them, then the changed metadata
// follow; and the RRsets are read back: the save is done only when the server holds every change. The serial is
// raised by the server where its SOA-EDIT-API does so, else here. A save that changes nothing sends nothing.
// A server busy with another write fails one now and then: where the RRsets read back just as they were before it,
// the save is made again from a fresh read (WriteRetry); a setting of the zone is sent again while the server does
// not hold it.
// Failures are api::ApiError with the outcome of the write; on success the snapshot becomes the saved state.
class ZoneSaver {
public:
    ZoneSaver(PowerDnsApi& api, ZoneSnapshot& zone);

    void save(const QString& account);

    // After a save: how many times the write sent most often went out (1, more when the server was busy; 0 when
    // nothing was sent).
    int writeAttempts() const { return m_writeAttempts; }

    // The serial a changing save writes: the one set by hand when it is ahead of the one on the server, else one
    // more than that (serial arithmetic, so it never moves backwards).
    static quint32 raisedSerial(quint32 onServer, quint32 wanted);

    // After a save, also one that failed: what the server was seen to hold of it (the RRsets as read just before
    // the write and as read back, the settings before and after), or nothing when it holds none of it.
    const std::optional<api::AppliedChange>& applied() const { return m_applied; }

private:
    struct RRsetWork {
        size_t rrset = 0;
        bool isSoa = false;
        bool raiseOnly = false;  // the SOA goes along only to raise the serial
        std::vector<RRsetRebase::Edit> edits;
        std::optional<RRsetRebase> rebase;
        std::vector<int> soaFieldsSet;  // SOA fields the user changed
        bool send = false;
        ServerRRset after;               // as read back
        std::vector<QString> spellings;  // the server's text of each added or changed record
    };

    void create(const QString& account);
    void update();
    // One attempt at the save; false when it is to be made again (the pause before it is over).
    bool updateOnce(WriteRetry& retry);
    std::vector<RRsetWork> collectWork() const;
    std::vector<RRsetRebase::Edit> editsOf(size_t rrset) const;
    ServerRRset readRRset(size_t rrset);
    void addRecordsOutOfService(ServerRRset& fresh, const QString& name, const QString& type);
    void rebase(RRsetWork& work);
    void rebaseSoa(RRsetWork& work);
    bool rrsetChanged(const RRsetWork& work) const;
    qint32 ttlToWrite(const RRsetWork& work) const;
    QJsonObject rrsetChange(const RRsetWork& work) const;
    // Sends the change; false when the server failed it while busy and holds none of it, and an attempt is left.
    bool write(const QByteArray& body, std::vector<RRsetWork>& work, WriteRetry& retry);
    // Reads the written RRsets back; the first one that does not hold the user's changes, or none.
    std::optional<size_t> unconfirmed(std::vector<RRsetWork>& work);
    // Reads the RRsets to be written back: whether each is still as it was read just before the write.
    bool untouched(const std::vector<RRsetWork>& work);
    bool holds(RRsetWork& work);
    bool soaHolds(const RRsetWork& work) const;
    void saveMetadata();
    void writeMetadata(const QString& kind, const QString& value);
    bool metadataHolds();
    bool metadataChanged() const;
    [[noreturn]] void throwConflict(const RRsetWork& work) const;
    [[noreturn]] void throwOverwritten(const RRsetWork& work) const;
    void markSaved(const std::vector<RRsetWork>& work);
    void readSoaAfterWrite();
    ZoneSnapshot::ReadBack readBackOf(const RRsetWork& work) const;
    // The journal's account of the save, taken from the reads the save makes anyway.
    void noteApplied(const std::vector<RRsetWork>& work);
    // After the settings failed to save: what the server holds of the RRsets written and of the settings.
    void noteHeldAfterFailure(std::vector<RRsetWork>& work);
    std::vector<api::SettingChange> settingChanges(const QJsonArray* heldMetadata) const;

    PowerDnsApi& m_api;
    ZoneSnapshot& m_zone;
    bool m_wroteToServer = false;
    int m_writeAttempts = 0;
    std::optional<api::AppliedChange> m_applied;
};

}  // namespace component
