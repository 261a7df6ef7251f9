// The client at scale, side by side with the curl tool on the same private server:
// - a zone of many records (default 1,000,000) in a realistic mix: the click on its node to the filled list against a
//   download of the zone, the peak memory the shown zone adds against the size of its JSON, the longest stall of the
//   main thread while the zone loads and fills, a keystroke in the Find box and the save of one record;
// - a server of many zones (default 10,000 in group 0 and as many in group 5): Connect to the filled zone tree, and a
//   switch of group, each against a download of the zone list.
//
//   bench_scale [records=1000000] [zones per group=10000] [rounds=3]

#include "BenchSupport.h"
#include "StallWatch.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/recordlist/RecordListModel.h"
#include "app/recordlist/RecordListView.h"
#include "component/PowerDnsComponent.h"
#include "fixtures/PdnsServer.h"
#include "platform/LargeBlocks.h"
#include "support/Controls.h"
#include "support/MainWindowDriver.h"
#include "worker/TDnsThread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

#ifndef VARNEL_BUILD_TYPE
#define VARNEL_BUILD_TYPE ""
#endif

namespace {

using bench::median;
using bench::StallWatch;
using bench::statusMiB;
using bench::waitUntil;

constexpr int AGroup = 0;
constexpr int OtherGroup = 5;

double elapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The view lays its rows out on its next pass through the event loop; have it done and drawn now.
void layOutAndPaint(TFrmMain& frm) {
    control<RecordListView>(frm, "lvRecords")->indexAt(QPoint(1, 1));
    control<RecordListView>(frm, "lvRecords")->viewport()->repaint();
    control<QTreeWidget>(frm, "tvZones")->viewport()->repaint();
}

bool connectWindow(TFrmMain& frm, const PdnsServer& server) {
    frm.useGroupId(AGroup);  // not the group a window before remembered
    MainWindowDriver(frm).connectTo(server);
    return waitUntil([&frm] { return control<QPushButton>(frm, "btnConnDisconnect")->isEnabled(); }, 600000);
}

// Zones straight into the server's database: the API would take minutes for twenty thousand of them.
bool addManyZones(const PdnsServer& server, int perGroup) {
    const QString sql =
        uR"(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO domains(name, type, account) SELECT 'z' || i || '.g%2.bench.test', 'NATIVE', '%2' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO domains(name, type, account) SELECT 'z' || i || '.g%3.bench.test', 'NATIVE', '%3' FROM n;
INSERT INTO records(domain_id, name, type, content, ttl, prio, disabled, auth)
  SELECT id, name, 'SOA', 'ns1.' || name || ' hostmaster.' || name || ' 1 10800 3600 604800 3600', 3600, 0, 0, 1
  FROM domains WHERE name LIKE '%.bench.test' AND name LIKE 'z%';
COMMIT;
)"_s.arg(perGroup)
            .arg(AGroup)
            .arg(OtherGroup);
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

struct ZoneResult {
    bool ok = false;
    double curlMs = 0;
    double windowMs = 0;
    double jsonMiB = 0;
    double addedPeakMiB = 0;
    double longestStallMs = 0;
    double slowestKeyMs = 0;
    double saveMs = 0;
    int rows = 0;
};

// Opens the zone rounds times beside as many downloads; the first round also gives the memory the zone adds.
ZoneResult openLargeZone(TFrmMain& frm, const PdnsServer& server, const QString& zone, int rounds,
                         const QString& scratch, const QString& headers) {
    ZoneResult result;
    MainWindowDriver driver(frm);
    const QString download = scratch + u"/zone.json"_s;
    bench::curlDownloadMs(server, zone, download, headers);  // warm the server's caches for both sides
    result.jsonMiB = static_cast<double>(QFile(download).size()) / 1048576.0;
    frm.setRecordRows({});
    QCoreApplication::processEvents();
    // The zone tree's steps before may have left a higher peak than this zone reaches.
    const bool peakReset = bench::resetPeakMemory();
    const double peakBefore = peakReset ? statusMiB("VmRSS") : statusMiB("VmHWM");
    std::vector<double> windowTimes;
    std::vector<double> curlTimes;
    for (int round = 0; round < rounds; ++round) {
        frm.setRecordRows({});
        QCoreApplication::processEvents();
        if (round % 2 == 1) {
            curlTimes.push_back(bench::curlDownloadMs(server, zone, download, headers));
        }
        StallWatch stalls;
        stalls.start();
        QElapsedTimer clock;
        clock.start();
        driver.clickZone(zone);
        if (!waitUntil([&] { return driver.recordCount() > 0; })) {
            std::fprintf(stderr, "the list was not filled: %s\n",
                         qPrintable(control<QPlainTextEdit>(frm, "memLog")->toPlainText()));
            return result;
        }
        layOutAndPaint(frm);
        windowTimes.push_back(elapsedMs(clock));
        result.longestStallMs = std::max(result.longestStallMs, stalls.stop());
        if (round == 0) {
            result.addedPeakMiB = statusMiB("VmHWM") - peakBefore;
        }
        if (round % 2 == 0) {
            curlTimes.push_back(bench::curlDownloadMs(server, zone, download, headers));
        }
        std::printf("round %d: curl %.0f ms | window %.0f ms | longest main-thread stall so far %.0f ms\n", round + 1,
                    curlTimes.back(), windowTimes.back(), result.longestStallMs);
    }
    result.rows = driver.recordCount();
    result.curlMs = median(curlTimes);
    result.windowMs = median(windowTimes);
    result.ok = true;
    return result;
}

// Types into the Find box and saves one found record; both must work on the whole zone.
bool findAndSave(TFrmMain& frm, const PdnsServer& server, const QString& zone, ZoneResult* result) {
    MainWindowDriver driver(frm);
    const QString host = u"h12345"_s;
    control<QLineEdit>(frm, "edtRecFilter")->setFocus();
    const QString typed = host + u'.';
    for (const QChar key : typed) {
        QElapsedTimer clock;
        clock.start();
        QTest::keyClicks(control<QLineEdit>(frm, "edtRecFilter"), QString(key));
        layOutAndPaint(frm);
        result->slowestKeyMs = std::max(result->slowestKeyMs, elapsedMs(clock));
    }
    const QString name = host + u'.' + zone;
    const QString type = u"MX"_s;  // what the generated zone holds there
    const int row = driver.findRecord(name, type);
    if (row < 0) {
        std::fprintf(stderr, "%s is not found\n", qPrintable(name));
        return false;
    }
    frm.setFieldRows({});
    driver.clickRecordRow(row);
    if (!waitUntil([&frm] { return control<QTableWidget>(frm, "vleRecData")->rowCount() > 0; })) {
        return false;
    }
    MainWindowDriver::setText(control<QLineEdit>(frm, "edtRecTTL"), u"4343"_s);
    driver.clearLog();
    QElapsedTimer clock;
    clock.start();
    driver.click(control<QPushButton>(frm, "btnRecordSave"));
    if (!waitUntil([&] { return driver.countLog(u"Record has been saved."_s) == 1; })) {
        std::fprintf(stderr, "no save: %s\n", qPrintable(control<QPlainTextEdit>(frm, "memLog")->toPlainText()));
        return false;
    }
    result->saveMs = elapsedMs(clock);
    // Asked by name: a transfer of a million records is more than the check needs.
    QProcess dig;
    dig.start(u"dig"_s, {u"+noall"_s, u"+answer"_s, u"+norecurse"_s, u"@127.0.0.1"_s, u"-p"_s,
                         QString::number(server.dnsPort()), name, type});
    dig.waitForFinished(60000);
    const QStringList served =
        QString::fromUtf8(dig.readAllStandardOutput()).replace(u'\t', u' ').split(u'\n').filter(u" 4343 IN "_s + type);
    std::printf("find and save: %s %s saved in %.0f ms, served with the new TTL: %s\n", qPrintable(name),
                qPrintable(type), result->saveMs, served.isEmpty() ? "NO" : "yes");
    QTest::keyClick(control<QLineEdit>(frm, "edtRecFilter"), Qt::Key_Escape);
    return !served.isEmpty();
}

struct TreeResult {
    bool ok = false;
    double curlMs = 0;
    double connectMs = 0;
    double switchMs = 0;
    double longestStallMs = 0;
    double listMiB = 0;
};

// Connect to the filled tree of group 0, then a switch to group 5, each beside a download of the zone list.
TreeResult fillZoneTree(const PdnsServer& server, int expectedFirst, int expectedOther, int rounds,
                        const QString& scratch, const QString& headers) {
    TreeResult result;
    const QString download = scratch + u"/zones.json"_s;
    const QString url = server.apiBaseUrl() + u"/zones"_s;
    bench::curlGetMs(url, download, headers);
    result.listMiB = static_cast<double>(QFile(download).size()) / 1048576.0;
    std::vector<double> curlTimes;
    std::vector<double> connectTimes;
    std::vector<double> switchTimes;
    for (int round = 0; round < rounds; ++round) {
        TFrmMain frm;
        frm.show();
        curlTimes.push_back(bench::curlGetMs(url, download, headers));
        StallWatch stalls;
        stalls.start();
        QElapsedTimer clock;
        clock.start();
        if (!connectWindow(frm, server) ||
            !waitUntil([&] { return control<QTreeWidget>(frm, "tvZones")->topLevelItemCount() == expectedFirst; })) {
            std::fprintf(stderr, "the tree was not filled: %s\n",
                         qPrintable(control<QPlainTextEdit>(frm, "memLog")->toPlainText()));
            return result;
        }
        layOutAndPaint(frm);
        connectTimes.push_back(elapsedMs(clock));
        // The download runs on this thread: the watch must not count it as the window's stall.
        result.longestStallMs = std::max(result.longestStallMs, stalls.stop());
        curlTimes.push_back(bench::curlGetMs(url, download, headers));
        MainWindowDriver::setText(control<QLineEdit>(frm, "edtGroupId"), QString::number(OtherGroup));
        stalls.start();
        clock.restart();
        QTest::keyClick(control<QLineEdit>(frm, "edtGroupId"), Qt::Key_Enter);
        if (!waitUntil([&] { return control<QTreeWidget>(frm, "tvZones")->topLevelItemCount() == expectedOther; })) {
            std::fprintf(stderr, "the group switch did not fill the tree: %s\n",
                         qPrintable(control<QPlainTextEdit>(frm, "memLog")->toPlainText()));
            return result;
        }
        layOutAndPaint(frm);
        switchTimes.push_back(elapsedMs(clock));
        result.longestStallMs = std::max(result.longestStallMs, stalls.stop());
        std::printf("round %d: curl %.0f ms | connect %.0f ms | group switch %.0f ms\n", round + 1, curlTimes.back(),
                    connectTimes.back(), switchTimes.back());
        frm.stopWorker();
    }
    result.curlMs = median(curlTimes);
    result.connectMs = median(connectTimes);
    result.switchMs = median(switchTimes);
    result.ok = true;
    return result;
}

const char* missed(double ratio, double target) {
    return ratio <= target ? "" : "  MISSED";
}

}  // namespace

int main(int argc, char* argv[]) {
    platform::LargeBlocks::returnToSystem();  // as the client does at start
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int records = args.size() > 1 ? std::max(100, args[1].toInt()) : 1000000;
    const int perGroup = args.size() > 2 ? std::max(1, args[2].toInt()) : 10000;
    const int rounds = args.size() > 3 ? std::max(1, args[3].toInt()) : 3;
    std::printf("build type: %s\n", VARNEL_BUILD_TYPE);

    PdnsServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "pdns_server did not start: %s\n", qPrintable(error));
        return 1;
    }
    const QString zone = u"large.bench.test"_s;
    QElapsedTimer loading;
    loading.start();
    if (!server.loadZone(zone, bench::mixedZoneText(zone, records), QString::number(AGroup), &error) ||
        !addManyZones(server, perGroup)) {
        std::fprintf(stderr, "the zones could not be made: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("made %s (%d records) and %d zones in each of groups %d and %d in %.0f s\n", qPrintable(zone), records,
                perGroup, AGroup, OtherGroup, loading.elapsed() / 1000.0);
    QTemporaryDir scratch;
    const QString headers = bench::writeHeaderFile(server, scratch.path());
    component::registerPowerDnsComponent();

    int exitCode = 0;
    const TreeResult tree = fillZoneTree(server, perGroup + 1, perGroup, rounds, scratch.path(), headers);
    ZoneResult large;
    {
        TFrmMain frm;
        frm.show();
        if (!connectWindow(frm, server)) {
            std::fprintf(stderr, "no connection\n");
            return 1;
        }
        large = openLargeZone(frm, server, zone, rounds, scratch.path(), headers);
        if (!large.ok || !findAndSave(frm, server, zone, &large)) {
            exitCode = 1;
        }
        frm.stopWorker();
    }
    component::unregisterPowerDnsComponent();
    if (!tree.ok || !large.ok) {
        return 1;
    }

    const double openRatio = large.windowMs / large.curlMs;
    const double memoryRatio = large.addedPeakMiB / large.jsonMiB;
    std::printf("\nzone: %d rows, %.1f MiB of JSON; zone list: %.1f MiB of JSON\n", large.rows, large.jsonMiB,
                tree.listMiB);
    std::printf("ZONE OPEN ratio (click -> %d rows shown / curl download): %.3f (%.0f ms / %.0f ms; target <= 1.2)%s\n",
                large.rows, openRatio, large.windowMs, large.curlMs, missed(openRatio, 1.2));
    std::printf(
        "ZONE MEMORY ratio (peak memory the shown zone adds / its JSON): %.2f (%.1f MiB / %.1f MiB; target <= 3)%s\n",
        memoryRatio, large.addedPeakMiB, large.jsonMiB, missed(memoryRatio, 3));
    std::printf(
        "MAIN THREAD STALL ratio (longest stall while the zone loads and fills / 100 ms): %.2f (%.0f ms; target <= "
        "1)%s\n",
        large.longestStallMs / 100.0, large.longestStallMs, missed(large.longestStallMs / 100.0, 1));
    std::printf("FIND KEYSTROKE at %d rows: slowest key %.0f ms; one found record saved in %.0f ms\n", large.rows,
                large.slowestKeyMs, large.saveMs);
    const double connectRatio = tree.connectMs / tree.curlMs;
    const double switchRatio = tree.switchMs / tree.curlMs;
    std::printf(
        "CONNECT ratio (click -> %d zones in the tree / curl download of the zone list): %.3f (%.0f ms / %.0f ms; "
        "target <= 1.2)%s\n",
        perGroup + 1, connectRatio, tree.connectMs, tree.curlMs, missed(connectRatio, 1.2));
    std::printf(
        "GROUP SWITCH ratio (Enter in Group ID -> %d zones in the tree / curl download of the zone list): %.3f (%.0f "
        "ms / %.0f ms; target <= 1.2)%s\n",
        perGroup, switchRatio, tree.switchMs, tree.curlMs, missed(switchRatio, 1.2));
    std::printf("  longest main-thread stall while the tree fills: %.0f ms\n", tree.longestStallMs);
    return exitCode;
}
