// Reading, exporting and saving a zone of 100,000 records through the component against plain curl requests of the
// same zone, the size of the request that saves one changed record, and importing the zone's master file into an
// empty zone against a POST of its JSON.
//
//   bench_component_zone [records=100000] [rounds=5]
//
// Each round runs both sides back to back, in alternating order, and the medians are compared, so that a busy
// machine slows both alike.

#include "BenchSupport.h"
#include "component/PowerDnsConnection.h"
#include "fixtures/PdnsServer.h"
#include "journal/ChangeJournal.h"
#include "platform/ComError.h"
#include "support/HttpClientProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using bench::curlDownloadMs;
using bench::curlPatchMs;
using bench::median;
using bench::writeHeaderFile;
using bench::zoneText;

// GetZone and every field of every record, read through the interfaces as the client reads them.
double componentReadMs(component::PowerDnsConnection& connection, const QString& zone, qint64* checksum) {
    QElapsedTimer timer;
    timer.start();
    const auto snapshot = connection.GetZone(zone);
    const auto records = snapshot->get_Records();
    const qint32 count = records->get_Count();
    qint64 sum = 0;
    for (qint32 i = 0; i < count; ++i) {
        const auto record = records->get_Item(i);
        sum +=
            record->get_Name().size() + record->get_Type().size() + record->get_Ttl() + record->get_Comments().size();
        const auto data = record->get_Data();
        const qint32 fields = data->get_Count();
        for (qint32 j = 0; j < fields; ++j) {
            sum += data->get_Value(j).size();
        }
    }
    *checksum = sum + count;
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// An export as the client makes it: the zone read afresh and written to a file as a master file.
double componentExportMs(component::PowerDnsConnection& connection, const QString& zone, const QString& path,
                         qint64* bytes) {
    QElapsedTimer timer;
    timer.start();
    const api::MasterFile file = connection.GetZone(zone)->ExportMasterFile();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.text) != file.text.size() || !out.commit()) {
        return -1;
    }
    *bytes = file.text.size();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A save of one record's new TTL as the client makes it: the zone's settings, the record found by its data, the
// change, and the write with its check.
double componentSaveMs(component::PowerDnsConnection& connection, const QString& zone, const QString& name,
                       const QString& address, int ttl) {
    QElapsedTimer timer;
    timer.start();
    const auto snapshot = connection.GetZone(zone);
    const auto record = snapshot->get_Records()->Find(name, u"A"_s, {address});
    if (!record) {
        std::fprintf(stderr, "record %s A %s not found\n", qPrintable(name), qPrintable(address));
        return -1;
    }
    record->put_Ttl(ttl);
    connection.UpdateZone(snapshot, api::UpdateAllChanges);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Saves one changed record and gives the size of the request body sent.
qint64 oneRecordSaveBytes(component::PowerDnsConnection& connection, const QString& zone) {
    const auto snapshot = connection.GetZone(zone);
    const auto records = snapshot->get_Records();
    for (qint32 i = 0; i < records->get_Count(); ++i) {
        const auto record = records->get_Item(i);
        if (record->get_Name() == u"ns1."_s + zone && record->get_Type() == u"A"_s) {
            record->get_Data()->SetValues({u"192.0.2.2"_s});
            connection.UpdateZone(snapshot, api::UpdateAllChanges);
            return HttpClientProbe::lastRequestBodySize();
        }
    }
    return -1;
}

bool load(PdnsServer& server, const QString& zone, int records);

// One request by the curl tool (a body from a file of the scratch folder when given). Milliseconds, or -1 when it
// failed.
double curlRequestMs(const QString& method, const QString& url, const QString& headers, const QString& bodyFile = {}) {
    QStringList args{u"-s"_s, u"-f"_s, u"-o"_s, u"/dev/null"_s, u"-X"_s, method, u"-H"_s, u'@' + headers};
    if (!bodyFile.isEmpty()) {
        args << u"-H"_s << u"Content-Type: application/json"_s << u"--data-binary"_s << u'@' + bodyFile;
    }
    args << url;
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(u"curl"_s, args);
    curl.waitForFinished(600000);
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl %s %s failed with exit code %d\n", qPrintable(method), qPrintable(url),
                     curl.exitCode());
        return -1;
    }
    return elapsed;
}

// The body of a POST that makes the zone of this GET answer again: its RRsets, without the server's own fields.
bool writeCreateBody(const QString& zoneJsonFile, const QString& target, const QJsonArray& onlyTypes = {}) {
    QFile in(zoneJsonFile);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QJsonObject zone = QJsonDocument::fromJson(in.readAll()).object();
    QJsonArray rrsets;
    for (const QJsonValue& value : zone.value(u"rrsets"_s).toArray()) {
        const QJsonObject rrset = value.toObject();
        if (!onlyTypes.isEmpty() && !onlyTypes.contains(rrset.value(u"type"_s))) {
            continue;
        }
        rrsets.append(QJsonObject{{u"name"_s, rrset.value(u"name"_s)},
                                  {u"type"_s, rrset.value(u"type"_s)},
                                  {u"ttl"_s, rrset.value(u"ttl"_s)},
                                  {u"records"_s, rrset.value(u"records"_s)}});
    }
    const QJsonObject body{{u"name"_s, zone.value(u"name"_s)},
                           {u"kind"_s, u"Native"_s},
                           {u"nameservers"_s, QJsonArray()},
                           {u"rrsets"_s, rrsets}};
    QSaveFile out(target);
    return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(body).toJson(QJsonDocument::Compact)) > 0 &&
           out.commit();
}

// A master file loaded as the client loads it into a zone that holds only its SOA and NS: the preview, then the
// change.
double componentImportMs(component::PowerDnsConnection& connection, const QString& zone, const QByteArray& file) {
    QElapsedTimer timer;
    timer.start();
    try {
        const auto target = connection.GetZone(zone);
        const api::ImportPreview preview = target->PreviewImport(file);
        target->ApplyImport(preview, 0);
    } catch (const platform::ComError& error) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(error.message()));
        return -1;
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Importing a file of records records into an empty zone against a curl POST that makes the same zone from its JSON.
bool benchImport(PdnsServer& server, component::PowerDnsConnection& connection, const QString& scratch,
                 const QString& headers, int records, int rounds) {
    const QString zone = u"import.bench.test"_s;
    const QString text = zoneText(zone, records);
    if (!load(server, zone, records)) {
        return false;
    }
    const QString zoneUrl = server.apiBaseUrl() + u"/zones/"_s + zone + u'.';
    const QString zonesUrl = server.apiBaseUrl() + u"/zones"_s;
    const QString json = scratch + u"/import.json"_s;
    const QString fullBody = scratch + u"/import-full.json"_s;
    const QString emptyBody = scratch + u"/import-empty.json"_s;
    if (curlDownloadMs(server, zone, json, headers) < 0 || !writeCreateBody(json, fullBody) ||
        !writeCreateBody(json, emptyBody, QJsonArray{u"SOA"_s, u"NS"_s})) {
        return false;
    }
    std::vector<double> postTimes;
    std::vector<double> importTimes;
    for (int round = 0; round < rounds; ++round) {
        const auto curlSide = [&] {
            curlRequestMs(u"DELETE"_s, zoneUrl, headers);
            postTimes.push_back(curlRequestMs(u"POST"_s, zonesUrl, headers, fullBody));
        };
        const auto componentSide = [&] {
            curlRequestMs(u"DELETE"_s, zoneUrl, headers);
            curlRequestMs(u"POST"_s, zonesUrl, headers, emptyBody);
            importTimes.push_back(componentImportMs(connection, zone, text.toUtf8()));
        };
        if (round % 2 == 0) {
            curlSide();
            componentSide();
        } else {
            componentSide();
            curlSide();
        }
        if (postTimes.back() < 0 || importTimes.back() < 0) {
            return false;
        }
        std::printf("import %d: curl POST %.0f ms, component %.0f ms\n", round + 1, postTimes.back(),
                    importTimes.back());
    }
    const double postMs = median(postTimes);
    const double importMs = median(importTimes);
    std::printf(
        "IMPORT ratio (component import of a master file into an empty zone / curl POST of the zone's JSON), median "
        "of %d: %.3f (%.0f ms / %.0f ms, %d records; target <= 2)\n",
        rounds, importMs / postMs, importMs, postMs, records);
    return true;
}

bool load(PdnsServer& server, const QString& zone, int records) {
    QString error;
    QElapsedTimer timer;
    timer.start();
    if (!server.loadZone(zone, zoneText(zone, records), u"0"_s, &error)) {
        std::fprintf(stderr, "Loading %s failed: %s\n", qPrintable(zone), qPrintable(error));
        return false;
    }
    std::printf("loaded %-14s %7d records in %.1f s\n", qPrintable(zone), records, timer.elapsed() / 1000.0);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int records = args.size() > 1 ? args[1].toInt() : 100000;
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;

#ifndef NDEBUG
    std::printf("note: a debug build; configure with -DCMAKE_BUILD_TYPE=Release for numbers worth comparing\n");
#endif
    PdnsServer server;
    // An import or a POST of a whole large zone is one request: far above the server's default 2 MB.
    server.setMaxBodyMiB(256);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "pdns_server did not start: %s\n", qPrintable(error));
        return 1;
    }
    const QString bigZone = u"big.bench.test"_s;
    const QString smallZone = u"small.bench.test"_s;
    if (!load(server, bigZone, records) || !load(server, smallZone, 100)) {
        return 1;
    }
    component::PowerDnsConnection connection;
    connection.InitConnection(server.address(), server.apiPort(), server.apiKey());
    QTemporaryDir scratch;
    const QString download = scratch.path() + u"/zone.json"_s;
    const QString headers = writeHeaderFile(server, scratch.path());

    std::vector<double> curlTimes;
    std::vector<double> componentTimes;
    qint64 checksum = 0;
    curlDownloadMs(server, bigZone, download, headers);  // warm the server's caches for both sides
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            curlTimes.push_back(curlDownloadMs(server, bigZone, download, headers));
            componentTimes.push_back(componentReadMs(connection, bigZone, &checksum));
        } else {
            componentTimes.push_back(componentReadMs(connection, bigZone, &checksum));
            curlTimes.push_back(curlDownloadMs(server, bigZone, download, headers));
        }
        std::printf("round %d: curl %.0f ms, component %.0f ms\n", round + 1, curlTimes.back(), componentTimes.back());
    }
    const double curlMs = median(curlTimes);
    const double componentMs = median(componentTimes);
    std::printf("zone download: %lld bytes of JSON, checksum %lld\n", static_cast<long long>(QFile(download).size()),
                static_cast<long long>(checksum));
    std::printf(
        "READ ratio (component GetZone + every field / curl download), median of %d: %.3f "
        "(%.0f ms / %.0f ms; target <= 1.2)\n",
        rounds, componentMs / curlMs, componentMs, curlMs);

    std::vector<double> exportTimes;
    std::vector<double> exportCurlTimes;
    qint64 exportBytes = 0;
    const QString exported = scratch.path() + u"/zone.zone"_s;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            exportCurlTimes.push_back(curlDownloadMs(server, bigZone, download, headers));
            exportTimes.push_back(componentExportMs(connection, bigZone, exported, &exportBytes));
        } else {
            exportTimes.push_back(componentExportMs(connection, bigZone, exported, &exportBytes));
            exportCurlTimes.push_back(curlDownloadMs(server, bigZone, download, headers));
        }
        if (exportTimes.back() < 0) {
            std::fprintf(stderr, "the export could not be written\n");
            return 1;
        }
        std::printf("export %d: curl %.0f ms, component %.0f ms\n", round + 1, exportCurlTimes.back(),
                    exportTimes.back());
    }
    const double exportMs = median(exportTimes);
    const double exportCurlMs = median(exportCurlTimes);
    std::printf(
        "EXPORT ratio (component export to a master file / curl download), median of %d: %.3f "
        "(%.0f ms / %.0f ms, %lld bytes written; target <= 1.3)\n",
        rounds, exportMs / exportCurlMs, exportMs, exportCurlMs, static_cast<long long>(exportBytes));

    // The same change of one record's TTL, alternately by the component and by a bare PATCH: both pay the
    // server's write and its rectify of the zone.
    const QString name = u"ns1."_s + bigZone;
    std::vector<double> patchTimes;
    std::vector<double> saveTimes;
    std::vector<double> journalTimes;
    ChangeJournal journal(scratch.filePath(u"journal.sqlite"_s));
    if (!journal.open()) {
        std::fprintf(stderr, "journal: %s\n", qPrintable(journal.lastError()));
        return 1;
    }
    connection.TakeAppliedChanges();
    for (int round = 0; round < rounds; ++round) {
        const int ttl = 1000 + 2 * round;
        if (round % 2 == 0) {
            patchTimes.push_back(curlPatchMs(server, bigZone, name + u'.', u"A"_s, ttl, {u"192.0.2.1"_s}, headers));
            saveTimes.push_back(componentSaveMs(connection, bigZone, name, u"192.0.2.1"_s, ttl + 1));
        } else {
            saveTimes.push_back(componentSaveMs(connection, bigZone, name, u"192.0.2.1"_s, ttl + 1));
            patchTimes.push_back(curlPatchMs(server, bigZone, name + u'.', u"A"_s, ttl, {u"192.0.2.1"_s}, headers));
        }
        if (saveTimes.back() < 0) {
            return 1;
        }
        // What the worker does after each confirmed save: the change, with its RRsets before and after, on disk.
        QElapsedTimer journaling;
        journaling.start();
        for (const api::AppliedChange& change : connection.TakeAppliedChanges()) {
            JournalEntry entry;
            entry.server = server.address();
            entry.port = server.apiPort();
            entry.words = u"Save record "_s + name + u" A"_s;
            entry.change = change;
            if (!journal.append(entry)) {
                std::fprintf(stderr, "journal: %s\n", qPrintable(journal.lastError()));
                return 1;
            }
        }
        journalTimes.push_back(static_cast<double>(journaling.nsecsElapsed()) / 1e6);
        std::printf("save %d: curl PATCH %.0f ms, component %.0f ms, journal %.1f ms\n", round + 1, patchTimes.back(),
                    saveTimes.back(), journalTimes.back());
    }
    const double patchMs = median(patchTimes);
    const double saveMs = median(saveTimes);
    const double journalMs = median(journalTimes);
    std::printf(
        "JOURNAL ratio (save of one record with its journal entry / the save alone), median of %d: %.3f "
        "(%.0f ms + %.1f ms on a %d-record zone; target <= 1.05)\n",
        rounds, (saveMs + journalMs) / saveMs, saveMs, journalMs, records);
    std::printf(
        "SAVE ratio (component save of one record / curl PATCH of the same RRset change), median of %d: %.3f "
        "(%.0f ms / %.0f ms; target <= 1.2)\n",
        rounds, saveMs / patchMs, saveMs, patchMs);

    const qint64 bigBody = oneRecordSaveBytes(connection, bigZone);
    const qint64 smallBody = oneRecordSaveBytes(connection, smallZone);
    std::printf(
        "save of one changed record: %lld bytes for %d records, %lld bytes for 100 records; "
        "body ratio %.3f (must not grow with the zone)\n",
        static_cast<long long>(bigBody), records, static_cast<long long>(smallBody),
        smallBody > 0 ? static_cast<double>(bigBody) / static_cast<double>(smallBody) : 0.0);
    if (!benchImport(server, connection, scratch.path(), headers, records, rounds)) {
        return 1;
    }
    return bigBody > 0 && smallBody > 0 ? 0 : 1;
}
