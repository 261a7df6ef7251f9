/*
 * Gives the benchmarks generated zones to load, and ways to time and measure work on them. The
 * curl functions time a whole curl process, which reads its request headers from a file, so
 * writeHeaderFile has to run before them. The memory functions work through Linux's /proc: a reset
 * before a step and a reading of VmHWM after it give that step's own peak.
 */
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace bench {

// The SOA, NS and ns1 records count towards the total, so the loop starts at 3, and a count below
// 3 still gives those three. The number in each host name keeps the names unique, which the CNAME
// records need: a CNAME may not share its name with other data.
QString zoneText(const QString& zone, int records) {
    QString text =
        u"$TTL 3600\n@ IN SOA ns1.%1. hostmaster.%1. 2024010101 10800 3600 604800 300\n"
        "@ IN NS ns1.%1.\nns1 IN A 192.0.2.1\n"_s.arg(zone);
    text.reserve(records * 48);
    for (int i = 3; i < records; ++i) {
        const QString host = u"h"_s + QString::number(i);
        switch (i % 5) {
            case 0:
                // The low 24 bits of the number become the last three octets: 65540 gives
                // 10.1.0.4.
                text += host + u" IN A 10."_s + QString::number((i >> 16) & 255) + u'.' +
                        QString::number((i >> 8) & 255) + u'.' + QString::number(i & 255) + u'\n';
                break;
            case 1:
                // The number is split into two 16-bit groups in hexadecimal: 65541 gives
                // 2001:db8::1:5.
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
                // The 300 overrides the $TTL of 3600 that the other records take.
                text += host + u" 300 IN CNAME target"_s + QString::number(i) + u'.' + zone + u".\n";
                break;
        }
    }
    return text;
}

QString mixedZoneText(const QString& zone, int records) {
    QString text =
        u"$TTL 3600\n@ IN SOA ns1.%1. hostmaster.%1. 2024010101 10800 3600 604800 300\n"
        "@ IN NS ns1.%1.\nns1 IN A 192.0.2.1\n"_s.arg(zone);
    text.reserve(static_cast<qsizetype>(records) * 64);
    // 180 characters stay below the 255 bytes one TXT string can hold, so the text needs no
    // splitting.
    const QString longText = QString(u'x').repeated(180);
    for (int i = 3; i < records; ++i) {
        const QString number = QString::number(i);
        const QString host = i % 7 == 0 ? u"www.h"_s + number : i % 11 == 0 ? u"a.b.h"_s + number : u"h"_s + number;
        // The last digit sets the mix: three tenths A, two tenths AAAA, one tenth for each other
        // case.
        switch (i % 10) {
            case 0:
            case 1:
            case 2:
                text += host + u" IN A 10."_s + QString::number((i >> 16) & 255) + u'.' +
                        QString::number((i >> 8) & 255) + u'.' + QString::number(i & 255) + u'\n';
                break;
            case 3:
            case 4:
                text += host + u" IN AAAA 2001:db8::"_s + QString::number(i >> 16, 16) + u':' +
                        QString::number(i & 0xffff, 16) + u'\n';
                break;
            case 5:
                text += host + u" IN MX 10 mail"_s + number + u'.' + zone + u".\n";
                break;
            case 6:
                text += host + u" IN TXT \"v="_s + number + u"\"\n";
                break;
            case 7:
                text += host + u" IN TXT \"text of record "_s + number + u" that says a little more than most\"\n";
                break;
            case 8:
                text += host + u" 300 IN CNAME target"_s + number + u'.' + zone + u".\n";
                break;
            default:
                text += u"_sip._tcp."_s + host + u" IN SRV 10 60 5060 sip"_s + number + u'.' + zone + u".\n";
                // Numbers 9, 109, 209 and so on add a record beyond the count: 1000 asked for
                // gives 1010.
                if (i % 100 == 9) {
                    text += host + u" IN TXT \""_s + longText + u"\"\n";  // now and then a long one
                }
                break;
        }
    }
    return text;
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper middle value, 3
// for 1, 2, 3, 4. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString writeHeaderFile(const PdnsServer& server, const QString& folder) {
    QFile file(folder + u"/headers"_s);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Narrowed before the key is written; the other way round, the key would lie for a moment
    // under the default permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write("X-API-Key: " + server.apiKey().toUtf8() + "\nAccept: application/json\n");
    return file.fileName();
}

double curlDownloadMs(const PdnsServer& server, const QString& zone, const QString& target, const QString& headers) {
    // The zone is passed without its final dot, which is added here.
    return curlGetMs(server.apiBaseUrl() + u"/zones/"_s + zone + u'.', target, headers);
}

double curlGetMs(const QString& url, const QString& target, const QString& headers) {
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    // With -f an HTTP error status becomes a non-zero exit code; the @ makes curl read the headers
    // from the file.
    curl.start(u"curl"_s, {u"-s"_s, u"-f"_s, u"-o"_s, target, u"-H"_s, u'@' + headers, url});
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
    // Built before the timer starts, so that only curl's run is timed.
    const QByteArray body = QJsonDocument(QJsonObject{{u"rrsets"_s, QJsonArray{rrset}}}).toJson(QJsonDocument::Compact);
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    // The body travels as a command-line argument, which suits small changes only. Without the
    // Content-Type header curl would label it as form data.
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

double statusMiB(const char* field) {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The colon makes the whole field name match, not just its beginning.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            // The kernel gives the value in kB: "VmHWM:   204800 kB" yields 200.
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

bool resetPeakMemory() {
    QFile clearRefs(u"/proc/self/clear_refs"_s);
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    QTimer wakeUp;
    // WaitForMoreEvents sleeps until an event comes. This timer brings one about every 50 ms, so
    // that done() and the timeout are checked even when nothing else happens.
    wakeUp.start(50);
    // done() is asked before the time, so a condition that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace bench
