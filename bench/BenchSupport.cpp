#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace bench {

QString zoneText(const QString& zone, int records) {
    QString text =
        u"$TTL 3600\n@ IN SOA ns1.%1. hostmaster.%1. 2024010101 10800 3600 604800 300\n"
        "@ IN NS ns1.%1.\nns1 IN A 192.0.2.1\n"_s.arg(zone);
    text.reserve(records * 48);
    for (int i = 3; i < records; ++i) {
        const QString host = u"h"_s + QString::number(i);
        switch (i % 5) {
            case 0:
                text += host + u" IN A 10."_s + QString::number((i >> 16) & 255) + u'.' +
                        QString::number((i >> 8) & 255) + u'.' + QString::number(i & 255) + u'\n';
                break;
            case 1:
                text += host + u" IN AAAA 2001:db8::"_s + QString::number(i >> 16, 16) + u':' +
                        QString::number(i & 0xffff, 16) + u'\n';
                break;
            case 2:
                text += host + u" IN TXT \"text of record "_s + QString::number(i) + u"\"\n";
                break;
            case 3:
                text += host + u" IN MX 10 mail"_s + QString::number(i) + u'.' + zone + u".\n";
                break;
            default:
                text += host + u" 300 IN CNAME target"_s + QString::number(i) + u'.' + zone + u".\n";
                break;
        }
    }
    return text;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString writeHeaderFile(const PdnsServer& server, const QString& folder) {
    QFile file(folder + u"/headers"_s);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write("X-API-Key: " + server.apiKey().toUtf8() + "\nAccept: application/json\n");
    return file.fileName();
}

double curlDownloadMs(const PdnsServer& server, const QString& zone, const QString& target, const QString& headers) {
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(u"curl"_s, {u"-s"_s, u"-f"_s, u"-o"_s, target, u"-H"_s, u'@' + headers,
                           server.apiBaseUrl() + u"/zones/"_s + zone + u'.'});
    curl.waitForFinished(600000);
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed with exit code %d\n", curl.exitCode());
    }
    return elapsed;
}

double curlPatchMs(const PdnsServer& server, const QString& zone, const QString& name, const QString& type, int ttl,
                   const QStringList& contents, const QString& headers) {
    QJsonArray records;
    for (const QString& content : contents) {
        records.append(QJsonObject{{u"content"_s, content}, {u"disabled"_s, false}});
    }
    const QJsonObject rrset{{u"name"_s, name},
                            {u"type"_s, type},
                            {u"ttl"_s, ttl},
                            {u"changetype"_s, u"REPLACE"_s},
                            {u"records"_s, records}};
    const QByteArray body = QJsonDocument(QJsonObject{{u"rrsets"_s, QJsonArray{rrset}}}).toJson(QJsonDocument::Compact);
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(u"curl"_s, {u"-s"_s, u"-f"_s, u"-o"_s, u"/dev/null"_s, u"-X"_s, u"PATCH"_s, u"-H"_s, u'@' + headers,
                           u"-H"_s, u"Content-Type: application/json"_s, u"--data-binary"_s, QString::fromUtf8(body),
                           server.apiBaseUrl() + u"/zones/"_s + zone + u'.'});
    curl.waitForFinished(600000);
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (curl.exitCode() != 0) {
        std::fprintf(stderr, "curl PATCH failed with exit code %d\n", curl.exitCode());
    }
    return elapsed;
}

}  // namespace bench
