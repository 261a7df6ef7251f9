#pragma once

#include "ZoneSnapshot.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace component {

// The zone last read in full or last saved, with the server's summary of the zone at that time. While the server
// reports the same summary (serials, kind, primaries), reading the zone again, as a save does right after the zone
// was opened or saved, costs a small request and a copy instead of the whole download. A change that does not
// raise the serial is not seen this way; DNS secondaries rely on the serial just the same.
class LoadedZoneCache {
public:
    // A snapshot of the kept zone, for the caller alone, when it is for zone and summary is unchanged; else null.
    std::shared_ptr<ZoneSnapshot> take(const QString& zone, const QByteArray& summary) const;
    // The server's answer as read. It is shared with the snapshot made from it, so keeping it costs no copy.
    void keepAnswer(const QString& zone, const QByteArray& summary, const QByteArray& answer);
    // A zone as saved, when it holds just what the server holds; kept as it is now.
    void keepSaved(const QString& zone, const QByteArray& summary, const ZoneSnapshot& saved);
    void forget();

private:
    bool holds(const QString& zone, const QByteArray& summary) const;

    QString m_zone;
    QByteArray m_summary;
    QByteArray m_answer;
    std::shared_ptr<const ZoneSnapshot> m_saved;
};

}  // namespace component
