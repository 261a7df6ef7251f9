#pragma once

#include "component/PowerDnsConnection.h"
#include "component/transport/HttpClient.h"
#include "fixtures/PdnsServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

// Small helpers shared by the component's server tests.
namespace componenttest {

using namespace Qt::StringLiterals;

inline std::shared_ptr<component::PowerDnsConnection> connectTo(const PdnsServer& server) {
    auto connection = std::make_shared<component::PowerDnsConnection>();
    connection->InitConnection(server.address(), server.apiPort(), server.apiKey());
    return connection;
}

// The SOA serial the server answers on DNS.
inline quint32 soaSerial(const PdnsServer& server, const QString& zone) {
    const QStringList answer = server.dig(zone, QStringLiteral("SOA"));
    return answer.isEmpty() ? 0 : answer.first().section(QLatin1Char(' '), 2, 2).toUInt();
}

inline QStringList fieldsOf(const std::shared_ptr<api::_Record>& record) {
    const auto data = record->get_Data();
    QStringList fields;
    for (qint32 i = 0; i < data->get_Count(); ++i) {
        fields << data->get_Value(i);
    }
    return fields;
}

// "name type field|field|..." per record, in the component's order.
inline QStringList describe(const std::shared_ptr<api::_Zone>& zone) {
    const auto records = zone->get_Records();
    QStringList lines;
    for (qint32 i = 0; i < records->get_Count(); ++i) {
        const auto record = records->get_Item(i);
        lines << record->get_Name() + QLatin1Char(' ') + record->get_Type() + QLatin1Char(' ') +
                     fieldsOf(record).join(QLatin1Char('|'));
    }
    return lines;
}

// Position of the first record with this name and type whose first field is firstField (any when empty).
inline qint32 indexOf(const std::shared_ptr<api::_Zone>& zone, const QString& name, const QString& type,
                      const QString& firstField = {}) {
    const auto records = zone->get_Records();
    for (qint32 i = 0; i < records->get_Count(); ++i) {
        const auto record = records->get_Item(i);
        if (record->get_Name() == name && record->get_Type() == type &&
            (firstField.isEmpty() || fieldsOf(record).value(0) == firstField)) {
            return i;
        }
    }
    return -1;
}

inline api::AllSevenValues sevenFrom(const QStringList& fields) {
    api::AllSevenValues values;
    for (qsizetype i = 0; i < fields.size() && i < 7; ++i) {
        values[static_cast<size_t>(i)] = fields[i];
    }
    return values;
}

inline api::FirstSixValues sixFrom(const QStringList& fields) {
    api::FirstSixValues values;
    for (qsizetype i = 0; i < fields.size() && i < 6; ++i) {
        values[static_cast<size_t>(i)] = fields[i];
    }
    return values;
}

// A PATCH of the zone sent straight to the server's API, as another client would; true when the server took it.
inline bool patchZone(const PdnsServer& server, const QString& zone, const QByteArray& body) {
    component::HttpRequest request;
    request.method = "PATCH";
    request.url = server.apiBaseUrl() + u"/zones/"_s + zone + u'.';
    request.headers = {"X-API-Key: " + server.apiKey().toUtf8(), "Content-Type: application/json"};
    request.body = body;
    return component::HttpClient::perform(request).status == 204;
}

// The records of the RRset as the whole zone lists them: the records out of service too, marked so, which a query
// for the RRset alone leaves out. Sorted.
inline QStringList wholeRRset(const PdnsServer& server, const QString& zone, const QString& name, const QString& type) {
    component::HttpRequest request;
    request.method = "GET";
    request.url = server.apiBaseUrl() + u"/zones/"_s + zone + u'.';
    request.headers = {"X-API-Key: " + server.apiKey().toUtf8()};
    QStringList records;
    const QJsonDocument answer = QJsonDocument::fromJson(component::HttpClient::perform(request).body);
    for (const QJsonValue& rrset : answer[u"rrsets"_s].toArray()) {
        if (rrset[u"name"_s].toString() != name + u'.' || rrset[u"type"_s].toString() != type) {
            continue;
        }
        for (const QJsonValue& record : rrset[u"records"_s].toArray()) {
            records << record[u"content"_s].toString() +
                           (record[u"disabled"_s].toBool() ? u" out of service"_s : QString());
        }
    }
    records.sort();
    return records;
}

}  // namespace componenttest
