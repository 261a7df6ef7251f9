#pragma once

#include "api/ChangeTypes.h"

#include <QJsonArray>
#include <QString>

#include <vector>

namespace component {

class PowerDnsApi;

// The zone's own settings kept as the server's metadata of the zone (one value per kind): read out of the server's
// list, and written with the retries of a save. An empty value is a setting not set.
class ZoneSettingWriter {
public:
    static QString valueOf(const QJsonArray& metadata, const QString& kind);
    // The client's own settings the server holds, each as a change from it to not set (a zone about to go).
    static std::vector<api::SettingChange> heldSettings(const QJsonArray& metadata);

    // Writes one setting (an empty value removes it). A server busy with another write fails one now and then: the
    // server is asked what it holds, and the write is sent again while it holds neither value's successor. attempts
    // grows to the number of sends made, also when it throws.
    static void write(PowerDnsApi& server, const QString& zone, const QString& kind, const QString& value,
                      int& attempts);
};

}  // namespace component
