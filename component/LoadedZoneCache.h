#pragma once

#include "ZoneSnapshot.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace component {

// The zone last read in full, kept untouched, with the server's summary of the zone at that time. While the
// server reports the same summary (serials, kind, primaries), reading the zone again, as a save does right after
// the zone was opened, costs a small request instead of the whole zone. A change that does not raise the serial
// is not seen this way; DNS secondaries rely on the serial just the same.
class LoadedZoneCache {
public:
    // A copy of the kept zone when it is zone and summary is unchanged, else nullptr.
    std::shared_ptr<ZoneSnapshot> take(const QString& zone, const QByteArray& summary) const;
    void keep(const QString& zone, const QByteArray& summary, const ZoneSnapshot& snapshot);
    void forget();

private:
    QString m_zone;
    QByteArray m_summary;
    std::shared_ptr<const ZoneSnapshot> m_pristine;
};

}  // namespace component
