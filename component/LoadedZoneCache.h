#pragma once

#include <QByteArray>
#include <QString>

namespace component {

// The server's answer for the zone last read in full, with the server's summary of the zone at that time. While
// the server reports the same summary (serials, kind, primaries), reading the zone again, as a save does right
// after the zone was opened, costs a small request and a parse instead of the whole download. A change that does
// not raise the serial is not seen this way; DNS secondaries rely on the serial just the same.
class LoadedZoneCache {
public:
    // The kept answer when it is for zone and summary is unchanged, else a null array.
    QByteArray take(const QString& zone, const QByteArray& summary) const;
    // The answer is shared with the snapshot made from it, so keeping it costs no copy.
    void keep(const QString& zone, const QByteArray& summary, const QByteArray& answer);
    void forget();

private:
    QString m_zone;
    QByteArray m_summary;
    QByteArray m_answer;
};

}  // namespace component
