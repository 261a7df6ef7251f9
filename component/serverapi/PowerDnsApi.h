#pragma once

#include "component/transport/HttpClient.h"
#include "component/transport/ServerAddress.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace component {

// The PowerDNS HTTP API calls the component makes, with the server's answers turned into JSON or into
// api::ApiError messages a user understands. Zone names are given without the trailing dot.
class PowerDnsApi {
    Q_DECLARE_TR_FUNCTIONS(PowerDnsApi)

public:
    PowerDnsApi(ServerAddress address, QString apiKey);

    // Every zone with its settings, whether it is signed among them.
    QJsonArray listZones();
    // The zone's JSON text as the server sent it (read by ZoneLoader).
    QByteArray getZone(const QString& zoneName);
    // The zone's RRsets of this name (absolute) and type: one, or none when the server holds no such records.
    QJsonArray getRRsets(const QString& zoneName, const QString& name, const QString& type);
    // The same as the server's JSON text: the zone's settings with just that RRset (read by ZoneLoader).
    QByteArray getRRsetsAnswer(const QString& zoneName, const QString& name, const QString& type);
    // The records, of every zone, whose name or content matches text (no wildcards in it), records out of service
    // included: a query of one RRset leaves those out. At most max of them.
    QJsonArray searchRecords(const QString& text, int max);
    // The server's JSON text of a search (search-data): text with the wildcards * and ?, at most max of each kind
    // of object (zones, records, comments); objectType is all, zone, record or comment.
    QByteArray searchDataAnswer(const QString& text, int max, const QString& objectType);
    // The JSON text of the zone list without the signing of each zone, which the server would look up zone by zone.
    QByteArray listZonesAnswer();
    QJsonArray getMetadata(const QString& zoneName);
    void patchZone(const QString& zoneName, const QByteArray& body);
    // The zone made, as the server answers with it (JSON text, read by ZoneLoader).
    QByteArray createZone(const QString& zoneName, const QByteArray& body);
    // Changes the zone's own settings (kind, account, soa_edit_api...), never its records.
    void putZoneSettings(const QString& zoneName, const QJsonObject& settings);
    void deleteZone(const QString& zoneName);
    void putMetadata(const QString& zoneName, const QString& kind, const QStringList& values);
    void deleteMetadata(const QString& zoneName, const QString& kind);

    // The zone's settings without its records: kind, dnssec, nsec3param, nsec3narrow, api_rectify...
    QJsonObject getZoneSettings(const QString& zoneName);
    // The zone's RRsets of this name and type, or none when the server holds no zone of that name (the walk up to a
    // parent zone asks for zones that may not exist).
    std::optional<QJsonArray> findRRsets(const QString& zoneName, const QString& name, const QString& type);
    void rectifyZone(const QString& zoneName);

    // DNSSEC keys, without their private parts.
    QJsonArray listCryptoKeys(const QString& zoneName);
    // Makes or imports a key; the server's answer, its private part left out.
    QJsonObject createCryptoKey(const QString& zoneName, const QJsonObject& key);
    // The server takes both flags together: it refuses a change that leaves "active" out.
    void putCryptoKey(const QString& zoneName, qint32 keyId, bool active, bool published);
    void deleteCryptoKey(const QString& zoneName, qint32 keyId);

    // The zone's id in a URL: absolute name with every character outside [A-Za-z0-9.-] written as =XX.
    static QString zoneId(const QString& zoneName);

private:
    enum class Subject { Server, Zone, NewZone, CryptoKey };
    // How much the server goes through before it answers: a whole zone takes it long for a large one.
    enum class Work { Small, WholeZone };

    HttpResponse send(const QByteArray& method, const QString& path, const QByteArray& body = {},
                      Work work = Work::Small);
    // Sends a request that writes a whole zone's worth of changes.
    HttpResponse sendLarge(const QByteArray& method, const QString& path, const QByteArray& body);
    void check(const HttpResponse& response, Subject subject, const QString& zoneName, bool write = false,
               qint32 keyId = 0) const;
    void checkLarge(const HttpResponse& response, Subject subject, const QString& zoneName, qint64 bodySize) const;
    static QString rrsetQuery(const QString& name, const QString& type);
    static QJsonDocument parse(const HttpResponse& response);
    static QString serverErrorText(const HttpResponse& response);
    // An answer in the API's own error form, {"error": "..."}.
    static bool isApiError(const HttpResponse& response);

    ServerAddress m_address;
    QString m_apiKey;
};

}  // namespace component
