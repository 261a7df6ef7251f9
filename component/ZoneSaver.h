#pragma once

#include "ZoneSnapshot.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <map>
#include <vector>

namespace component {

class PowerDnsApi;

// Sends what changed in a snapshot: a new zone as one POST; an existing one as one PATCH with the changed RRsets
// and the SOA with a raised serial (one transaction on the server), then the changed metadata. A save that
// changes nothing sends nothing. On success the snapshot becomes the new saved state.
class ZoneSaver {
public:
    ZoneSaver(PowerDnsApi& api, ZoneSnapshot& zone);

    void save(const QString& account);

    // After a save: whether it wrote anything to the server (a save without changes sends nothing).
    bool wroteToServer() const { return m_wroteToServer; }
    // After a save: the RRsets it sent, by index into the snapshot.
    const std::vector<size_t>& sentRRsets() const { return m_sentRRsets; }
    // After a save: whether every record stayed where a fresh read would also put it. A new zone or an added
    // record is placed by the server's order only when the zone is read again.
    bool keptPositions() const { return m_keptPositions; }

    // The serial a changing save writes: the one set by hand when it is ahead of the saved one, else one more
    // than the saved one (serial arithmetic, so it never moves backwards).
    static quint32 raisedSerial(quint32 saved, quint32 wanted);

private:
    struct RRsetState {
        QStringList live;   // contents that remain
        QStringList saved;  // contents on the server
        std::vector<size_t> liveRecords;
    };
    using RRsetStates = std::map<size_t, RRsetState>;  // by RRset, so that requests list them in a fixed order

    void create(const QString& account);
    void update();
    void saveMetadata();
    bool metadataChanged() const;
    RRsetStates touchedRRsets() const;
    bool rrsetChanged(size_t rrsetIndex, const RRsetState& state) const;
    QJsonObject rrsetChange(size_t rrsetIndex, const RRsetState& state, const QString& soaContent) const;
    QString soaContentWithRaisedSerial() const;
    void markSaved(const QString& soaContent);

    bool anyRecordAdded() const;

    PowerDnsApi& m_api;
    ZoneSnapshot& m_zone;
    std::vector<size_t> m_sentRRsets;
    bool m_wroteToServer = false;
    bool m_keptPositions = false;
};

}  // namespace component
