// The TTL of 10,000 selected records in a zone of 100,000 set in one step through the component (its preview and the
// change, and the change alone), against a curl PATCH of the same RRsets with the new TTL.
//
//   bench_batch_ttl [records=100000] [selected=10000] [rounds=3]
//
// Each round sets another TTL, so that every round writes; the sides alternate which goes first.

#include "BenchSupport.h"
#include "component/PowerDnsConnection.h"
#include "fixtures/PdnsServer.h"
#include "platform/ComError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Selection {
    api::RecordBatch batch;  // the records, as the client lists them
    QJsonArray rrsets;       // their RRsets as the server holds them (name, type, records)
};

// Every tenth of the zone's records but its SOA and NS, up to count, read through the component.
Selection select(component::PowerDnsConnection& connection, const QString& zone, int count) {
    Selection selection;
    int eligible = 0;
    const auto records = connection.GetZone(zone)->get_Records();
    for (qint32 i = 0; i < records->get_Count() && static_cast<int>(selection.batch.records.size()) < count; ++i) {
        const auto record = records->get_Item(i);
        const QString type = record->get_Type();
        if (type == u"SOA"_s || type == u"NS"_s || eligible++ % 10 != 0) {
            continue;
        }
        api::AllSevenValues values;
        const auto data = record->get_Data();
        for (qint32 j = 0; j < data->get_Count() && j < 7; ++j) {
            values[static_cast<size_t>(j)] = data->get_Value(j);
        }
        selection.batch.records.push_back(api::RecordRef{record->get_Name(), type, values});
    }
    selection.batch.action = api::RecordBatch::Action::SetTtl;
    return selection;
}

// The body curl sends: every selected RRset replaced with its records as the server holds them, with the new TTL.
bool writePatchBody(const QString& zoneJsonFile, const api::RecordBatch& batch, int ttl, const QString& target) {
    QFile in(zoneJsonFile);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    QSet<QString> wanted;
    for (const api::RecordRef& record : batch.records) {
        wanted.insert(record.name + u". "_s + record.type);
    }
    QJsonArray rrsets;
    for (const QJsonValue& value : QJsonDocument::fromJson(in.readAll())[u"rrsets"_s].toArray()) {
        const QJsonObject rrset = value.toObject();
        if (wanted.contains(rrset[u"name"_s].toString() + u' ' + rrset[u"type"_s].toString())) {
            rrsets.append(QJsonObject{{u"name"_s, rrset[u"name"_s]},
                                      {u"type"_s, rrset[u"type"_s]},
                                      {u"ttl"_s, ttl},
                                      {u"changetype"_s, u"REPLACE"_s},
                                      {u"records"_s, rrset[u"records"_s]}});
        }
    }
    QSaveFile out(target);
    return out.open(QIODevice::WriteOnly) &&
           out.write(QJsonDocument(QJsonObject{{u"rrsets"_s, rrsets}}).toJson(QJsonDocument::Compact)) > 0 &&
           out.commit();
}

double curlPatchMs(const PdnsServer& server, const QString& zone, const QString& headers, const QString& body) {
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(u"curl"_s, {u"-s"_s, u"-f"_s, u"-o"_s, u"/dev/null"_s, u"-X"_s, u"PATCH"_s, u"-H"_s, u'@' + headers,
                           u"-H"_s, u"Content-Type: application/json"_s, u"--data-binary"_s, u'@' + body,
                           server.apiBaseUrl() + u"/zones/"_s + zone + u'.'});
    curl.waitForFinished(600000);
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl PATCH failed with exit code %d\n", curl.exitCode());
        return -1;
    }
    return elapsed;
}

struct ClientTimes {
    double total = -1;  // preview and apply
    double apply = -1;
};

ClientTimes clientMs(component::PowerDnsConnection& connection, const QString& zone, api::RecordBatch batch, int ttl) {
    batch.ttl = ttl;
    ClientTimes times;
    QElapsedTimer timer;
    timer.start();
    try {
        const auto target = connection.GetZone(zone);
        const api::BatchPreview preview = target->PreviewBatch(batch);
        QElapsedTimer apply;
        apply.start();
        target->ApplyBatch(preview);
        times.apply = static_cast<double>(apply.nsecsElapsed()) / 1e6;
    } catch (const platform::ComError& error) {
        std::fprintf(stderr, "batch failed: %s\n", qPrintable(error.message()));
        return {};
    }
    times.total = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int records = args.size() > 1 ? args[1].toInt() : 100000;
    const int selected = args.size() > 2 ? args[2].toInt() : 10000;
    const int rounds = args.size() > 3 ? std::max(1, args[3].toInt()) : 3;

    PdnsServer server;
    // One PATCH of 10,000 RRsets is far above the server's default 2 MB body.
    server.setMaxBodyMiB(256);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "pdns_server did not start: %s\n", qPrintable(error));
        return 1;
    }
    const QString zone = u"batch.bench.test"_s;
    if (!server.loadZone(zone, bench::zoneText(zone, records), u"0"_s, &error)) {
        std::fprintf(stderr, "Loading %s failed: %s\n", qPrintable(zone), qPrintable(error));
        return 1;
    }
    component::PowerDnsConnection connection;
    connection.InitConnection(server.address(), server.apiPort(), server.apiKey());
    QTemporaryDir scratch;
    const QString headers = bench::writeHeaderFile(server, scratch.path());
    const QString download = scratch.path() + u"/zone.json"_s;
    const QString body = scratch.path() + u"/patch.json"_s;
    const Selection selection = select(connection, zone, selected);
    std::printf("selected %zu records\n", selection.batch.records.size());

    std::vector<double> curlTimes;
    std::vector<double> curlGetTimes;
    std::vector<double> clientTimes;
    std::vector<double> applyTimes;
    int ttl = 1000;
    for (int round = 0; round < rounds; ++round) {
        // curl's body is made beforehand, from the zone as the server holds it: only its PATCH is timed.
        const auto curlSide = [&] {
            ++ttl;
            curlGetTimes.push_back(bench::curlDownloadMs(server, zone, download, headers));
            if (curlGetTimes.back() < 0 || !writePatchBody(download, selection.batch, ttl, body)) {
                return false;
            }
            curlTimes.push_back(curlPatchMs(server, zone, headers, body));
            return curlTimes.back() >= 0;
        };
        const auto clientSide = [&] {
            const ClientTimes times = clientMs(connection, zone, selection.batch, ++ttl);
            clientTimes.push_back(times.total);
            applyTimes.push_back(times.apply);
            return times.total >= 0;
        };
        const bool ok = round % 2 == 0 ? curlSide() && clientSide() : clientSide() && curlSide();
        if (!ok) {
            return 1;
        }
        std::printf("round %d: curl PATCH %.0f ms, client preview+apply %.0f ms (apply %.0f ms)\n", round + 1,
                    curlTimes.back(), clientTimes.back(), applyTimes.back());
    }
    const double curlMs = bench::median(curlTimes);
    const double clientMs = bench::median(clientTimes);
    const double applyMs = bench::median(applyTimes);
    std::printf("BATCH TTL ratio (client preview+apply / curl PATCH): %.3f (%zu of %d records; target <= 1.2)\n",
                clientMs / curlMs, selection.batch.records.size(), records);
    std::printf("  client PreviewBatch+ApplyBatch %.0f ms, ApplyBatch alone %.0f ms (ratio %.3f), curl PATCH %.0f ms\n",
                clientMs, applyMs, applyMs / curlMs, curlMs);
    // What a change under the rules of a save costs at the least: a read before, the write, a read back.
    const double floorMs = 2 * bench::median(curlGetTimes) + curlMs;
    std::printf(
        "BATCH TTL floor ratio (client apply / curl GET + PATCH + GET of the zone): %.3f (%.0f ms / %.0f ms; "
        "preview+apply %.3f; target <= 1.2)\n",
        applyMs / floorMs, applyMs, floorMs, clientMs / floorMs);

    // Where reading RRset by RRset stops paying: the most read alone, and one more, read with the whole zone.
    for (const size_t count : {size_t(20), size_t(50), size_t(51)}) {
        api::RecordBatch few = selection.batch;
        few.records.resize(std::min(count, few.records.size()));
        few.ttl = ++ttl;
        QElapsedTimer timer;
        timer.start();
        try {
            connection.GetZone(zone)->PreviewBatch(few);
        } catch (const platform::ComError& failure) {
            std::fprintf(stderr, "preview failed: %s\n", qPrintable(failure.message()));
            return 1;
        }
        std::printf("  PreviewBatch of %zu RRsets (%s): %.0f ms\n", few.records.size(),
                    count <= 50 ? "read one by one" : "whole zone", static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return 0;
}
