// A search over every zone of a server of many zones, side by side with the curl tool on the same private server:
//   - the component's Search returning 10,000 results against a plain curl GET of the same search-data query;
//   - the main thread's longest stall while the search window takes the 10,000 results over.
//   bench_search [zones=10000] [rounds=5]
#include "BenchSupport.h"

#include "app/search/FrmSearch.h"
#include "component/PowerDnsConnection.h"
#include "worker/SearchReply.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString Query = u"host.*"_s;

double elapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Zones straight into the server's database, each with its SOA and one address record that the query finds: the
// API would take minutes for ten thousand of them.
bool addZones(const PdnsServer& server, int zones) {
    const QString sql =
        uR"(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO domains(name, type, account) SELECT 'z' || i || '.search.bench.test', 'NATIVE', '' FROM n;
INSERT INTO records(domain_id, name, type, content, ttl, prio, disabled, auth)
  SELECT id, name, 'SOA', 'ns1.' || name || ' hostmaster.' || name || ' 1 10800 3600 604800 3600', 3600, 0, 0, 1
  FROM domains WHERE name LIKE '%.search.bench.test';
INSERT INTO records(domain_id, name, type, content, ttl, prio, disabled, auth)
  SELECT id, 'host.' || name, 'A', '10.' || ((id / 65536) % 256) || '.' || ((id / 256) % 256) || '.' || (id % 256),
         3600, 0, 0, 1
  FROM domains WHERE name LIKE '%.search.bench.test';
COMMIT;
)"_s.arg(zones);
    QProcess sqlite;
    sqlite.start(u"sqlite3"_s, {server.configDir() + u"/pdns.sqlite3"_s});
    sqlite.write(sql.toUtf8());
    sqlite.closeWriteChannel();
    sqlite.waitForFinished(600000);
    if (sqlite.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3: %s\n", sqlite.readAllStandardError().constData());
    }
    return sqlite.exitCode() == 0;
}

// The window takes the reply over and draws its table: all of it on the main thread.
double fillStallMs(const api::SearchResult& result) {
    FrmSearch window(FrmSearch::Hooks{[](const SearchRequest&) { return quint64(0); }, [] { return 0; },
                                      [](const std::vector<api::SearchHit>&) { return true; }});
    window.show();
    QApplication::processEvents();
    SearchReply reply;  // serial 0: the one the window awaits while it has sent nothing
    reply.ok = true;
    reply.result = result;
    auto* table = window.findChild<QTableView*>(u"tblSearchResults"_s);
    QElapsedTimer timer;
    timer.start();
    window.showReply(reply);
    table->viewport()->repaint();
    QApplication::processEvents();
    return elapsedMs(timer);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int zones = args.size() > 1 ? std::max(1, args[1].toInt()) : 10000;
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;

    PdnsServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "pdns_server did not start: %s\n", qPrintable(error));
        return 1;
    }
    if (!addZones(server, zones)) {
        return 1;
    }
    QTemporaryDir scratch;
    const QString headers = bench::writeHeaderFile(server, scratch.path());
    const QString download = scratch.path() + u"/search.json"_s;
    // The same request the component sends: one more than wanted, so that a cut list is known.
    const QString url =
        server.apiBaseUrl() + u"/search-data?q=%1&max=%2&object_type=all"_s.arg(
                                  QString::fromLatin1(QUrl::toPercentEncoding(Query)), QString::number(zones + 1));

    component::PowerDnsConnection connection;
    connection.InitConnection(server.address(), server.apiPort(), server.apiKey());
    api::SearchQuery query;
    query.text = Query;
    query.maxResults = zones;

    api::SearchResult result = connection.Search(query);  // warms the server's caches for both sides
    bench::curlGetMs(url, download, headers);
    std::vector<double> clientTimes;
    std::vector<double> curlTimes;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        result = connection.Search(query);
        clientTimes.push_back(elapsedMs(timer));
        curlTimes.push_back(bench::curlGetMs(url, download, headers));
        std::printf("round %d: client %.0f ms (%zu results%s) | curl %.0f ms\n", round + 1, clientTimes.back(),
                    result.hits.size(), result.cut ? ", cut" : "", curlTimes.back());
    }
    const double ratio = bench::median(clientTimes) / bench::median(curlTimes);
    std::printf("SEARCH ratio (client / curl): %.2f (%d zones, %zu results; target <= 1.2)%s\n", ratio, zones,
                result.hits.size(), ratio <= 1.2 ? "" : "  MISSED");

    double stall = 0;
    for (int round = 0; round < rounds; ++round) {
        stall = std::max(stall, fillStallMs(result));
    }
    std::printf(
        "SEARCH STALL longest main-thread stall while the window fills %zu results: %.0f ms; target <= 100 ms%s\n",
        result.hits.size(), stall, stall <= 100 ? "" : "  MISSED");
    return result.hits.size() == static_cast<size_t>(zones) ? 0 : 1;
}
