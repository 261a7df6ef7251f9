// The main window against a zone of 100,000 records: the time from a click on the zone node to the filled record
// list, and from a press of "&Save" on one record to its log line, each against a plain download of the same zone
// by the curl tool; each keystroke in the find box and each header click against the time a user waits for them
// without noticing; and the client's peak memory for the zone.
//
//   bench_window_zone [records=100000] [rounds=5]
//
// Each round runs the window and the download back to back, in alternating order, and the medians are compared,
// so that a busy machine slows both alike. The window is the real one with its worker and component; a thin
// subclass only notes the time of the view calls that the worker makes.

#include "BenchSupport.h"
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
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

#ifndef VARNEL_BUILD_TYPE
#define VARNEL_BUILD_TYPE ""
#endif

namespace {

using bench::curlDownloadMs;
using bench::curlPatchMs;
using bench::median;
using bench::statusMiB;
using bench::waitUntil;
using bench::writeHeaderFile;
using bench::zoneText;

const QString SavedLine = u"Record has been saved."_s;

// Notes when the worker's view calls arrive; everything else is the window as the program runs it.
class TimedFrmMain : public TFrmMain {
public:
    explicit TimedFrmMain(const QElapsedTimer& clock) : m_clock(clock) {}

    // Times of the last round, in ms on the benchmark's clock; -1 until seen.
    struct Marks {
        double pickedUp = -1;     // the zone tree's selection read: the worker has begun serving a zone select
        double editsRead = -1;    // the record boxes read: the worker has begun serving a record save
        double rowsArrived = -1;  // setRecordRows called: the zone is loaded and its rows are built
        double rowsFilled = -1;   // setRecordRows returned: the list's model holds the rows
        double saved = -1;        // "Record has been saved." logged
    };

    void arm() { m_marks = Marks{}; }
    const Marks& marks() const { return m_marks; }

    int selectedZoneNode() const override {
        if (m_marks.pickedUp < 0) {
            m_marks.pickedUp = now();
        }
        return TFrmMain::selectedZoneNode();
    }

    void setRecordRows(const RecordRowList& rows) override {
        const double arrived = now();
        TFrmMain::setRecordRows(rows);
        if (!rows.rows().isEmpty()) {
            m_marks.rowsArrived = arrived;
            m_marks.rowsFilled = now();
        }
    }

    // Only the worker's save reads the record boxes; the button's handler looks at the selection only.
    RecordEdits recordEdits() const override {
        if (m_marks.editsRead < 0) {
            m_marks.editsRead = now();
        }
        return TFrmMain::recordEdits();
    }

    void LogMsg(const QString& message) override {
        TFrmMain::LogMsg(message);
        if (message == SavedLine) {
            m_marks.saved = now();
        }
    }

private:
    double now() const { return static_cast<double>(m_clock.nsecsElapsed()) / 1e6; }

    const QElapsedTimer& m_clock;
    mutable Marks m_marks;
};

struct LoadRound {
    double total = 0;     // click to list laid out and drawn
    double served = 0;    // worker picked the request up to list laid out and drawn
    double passWait = 0;  // click to the worker picking the request up (the loop's pause)
    double loadAndBuild = 0;
    double fill = 0;
    double layoutAndPaint = 0;
    int resets = 0;
    int insertions = 0;
};

// Milliseconds after a pass has ended, in the order the rounds use them.
constexpr std::array<int, 5> PhaseSteps{100, 20, 180, 60, 140};

class WindowBench {
public:
    WindowBench(PdnsServer& server, QString zone, int records)
        : m_server(server), m_zone(std::move(zone)), m_records(records), m_frm(m_clock), m_driver(m_frm) {
        m_clock.start();
        QAbstractItemModel* model = m_driver.records();
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] { ++m_resets; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [this] { ++m_insertions; });
    }

    ~WindowBench() { m_frm.stopWorker(); }

    bool connect() {
        m_frm.show();
        m_driver.connectTo(m_server);
        if (!waitUntil([this] { return control<QPushButton>(m_frm, "btnConnDisconnect")->isEnabled(); }, 60000)) {
            std::fprintf(stderr, "no connection: %s\n",
                         qPrintable(control<QPlainTextEdit>(m_frm, "memLog")->toPlainText()));
            return false;
        }
        return m_driver.zoneNodes().contains(m_zone);
    }

    bool loadZone(LoadRound* round) {
        m_frm.setRecordRows({});  // every round fills an empty list, as the first look at a zone does
        QCoreApplication::processEvents();
        m_resets = 0;
        m_insertions = 0;
        waitForPhase(m_loadRounds++);
        m_frm.arm();
        const double clicked = now();
        m_driver.clickZone(m_zone);
        if (!waitUntil([this] { return m_frm.marks().rowsFilled >= 0; })) {
            std::fprintf(stderr, "the list was not filled: %s\n",
                         qPrintable(control<QPlainTextEdit>(m_frm, "memLog")->toPlainText()));
            return false;
        }
        // The view lays its rows out on its next pass through the event loop; have it done and drawn now.
        control<RecordListView>(m_frm, "lvRecords")->indexAt(QPoint(1, 1));
        control<RecordListView>(m_frm, "lvRecords")->viewport()->repaint();
        const double shown = now();
        const auto& marks = m_frm.marks();
        round->total = shown - clicked;
        round->served = shown - marks.pickedUp;
        round->passWait = marks.pickedUp - clicked;
        round->loadAndBuild = marks.rowsArrived - marks.pickedUp;
        round->fill = marks.rowsFilled - marks.rowsArrived;
        round->layoutAndPaint = shown - marks.rowsFilled;
        round->resets = m_resets;
        round->insertions = m_insertions;
        return m_driver.recordCount() == m_records;
    }

    // Selects the record's row, types a new TTL and presses "&Save"; times the press to the log line.
    bool saveRecord(int row, int ttl, double* total, double* served) {
        m_frm.setFieldRows({});
        m_driver.clickRecordRow(row);
        if (!waitUntil([this] { return control<QTableWidget>(m_frm, "vleRecData")->rowCount() > 0; }, 60000)) {
            return false;
        }
        MainWindowDriver::setText(control<QLineEdit>(m_frm, "edtRecTTL"), QString::number(ttl));
        waitForPhase(m_saveRounds++);
        m_frm.arm();
        const double pressed = now();
        m_driver.click(control<QPushButton>(m_frm, "btnRecordSave"));
        if (!waitUntil([this] { return m_frm.marks().saved >= 0; })) {
            std::fprintf(stderr, "no save: %s\n", qPrintable(control<QPlainTextEdit>(m_frm, "memLog")->toPlainText()));
            return false;
        }
        *total = m_frm.marks().saved - pressed;
        *served = m_frm.marks().saved - m_frm.marks().editsRead;
        return true;
    }

    // Types text into the find box one key at a time, then takes it back with Backspace; the time of each key
    // from its press to the list laid out and drawn, in ms.
    std::vector<double> typeIntoFindBox(const QString& text) {
        std::vector<double> times;
        control<QLineEdit>(m_frm, "edtRecFilter")->setFocus();
        for (const QChar key : text) {
            times.push_back(
                timeShown([&] { QTest::keyClicks(control<QLineEdit>(m_frm, "edtRecFilter"), QString(key)); }));
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            times.push_back(
                timeShown([&] { QTest::keyClick(control<QLineEdit>(m_frm, "edtRecFilter"), Qt::Key_Backspace); }));
        }
        return times;
    }

    // A click on the header of column, from the press to the sorted list laid out and drawn, in ms.
    double clickHeader(int column) {
        QHeaderView* header = control<RecordListView>(m_frm, "lvRecords")->header();
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        return timeShown([&] { QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre); });
    }

    const MainWindowDriver& driver() const { return m_driver; }

private:
    double now() const { return static_cast<double>(m_clock.nsecsElapsed()) / 1e6; }

    double timeShown(const std::function<void()>& action) {
        QCoreApplication::processEvents();
        const double start = now();
        action();
        control<RecordListView>(m_frm, "lvRecords")->indexAt(QPoint(1, 1));
        control<RecordListView>(m_frm, "lvRecords")->viewport()->repaint();
        return now() - start;
    }

    // The worker looks at its requests once per pass and pauses 200 ms between passes. A user's click lands
    // anywhere in that cycle; the rounds spread theirs evenly over it, so that the median round waits as long
    // as a user does on average (about 100 ms).
    void waitForPhase(int round) {
        const quint64 pass = m_frm.dnsThread().passCount();
        QElapsedTimer timer;
        timer.start();
        while (m_frm.dnsThread().passCount() == pass && timer.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        QTest::qWait(PhaseSteps[static_cast<size_t>(round) % PhaseSteps.size()]);
    }

    PdnsServer& m_server;
    QString m_zone;
    int m_records;
    QElapsedTimer m_clock;
    TimedFrmMain m_frm;
    MainWindowDriver m_driver;
    int m_resets = 0;
    int m_insertions = 0;
    int m_loadRounds = 0;
    int m_saveRounds = 0;
};

struct SaveSeries {
    bool ok = false;
    double curlMs = 0;
    double saveMs = 0;
    double servedMs = 0;
};

// Saves the record of row rounds times with TTLs firstTtl, firstTtl + 1, ..., each beside a bare PATCH of the same
// RRset (name, one address) by curl.
SaveSeries saveSeries(WindowBench& bench, const PdnsServer& server, const QString& zone, int row, int firstTtl,
                      int rounds, const QString& name, const QString& address, const QString& headers) {
    std::vector<double> curlTimes;
    std::vector<double> saveTimes;
    std::vector<double> servedTimes;
    auto patch = [&](int round) {
        return curlPatchMs(server, zone, name + u'.', u"A"_s, firstTtl + 500 + round, {address}, headers);
    };
    for (int round = 0; round < rounds; ++round) {
        double total = 0;
        double served = 0;
        if (round % 2 == 1) {
            curlTimes.push_back(patch(round));
        }
        if (!bench.saveRecord(row, firstTtl + round, &total, &served)) {
            return {};
        }
        if (round % 2 == 0) {
            curlTimes.push_back(patch(round));
        }
        saveTimes.push_back(total);
        servedTimes.push_back(served);
        std::printf("save %d: curl PATCH %.0f ms | window %.0f ms (%.0f ms after the worker picked it up)\n", round + 1,
                    curlTimes.back(), total, served);
    }
    return {true, median(curlTimes), median(saveTimes), median(servedTimes)};
}

// The target holds where both sides pay the server's rectify of the zone, as every save on a default server does.
void printSaveRatio(const char* title, const SaveSeries& series, bool withTarget) {
    const double ratio = series.servedMs / series.curlMs;
    std::printf("%s (worker's save -> \"%s\" / curl PATCH of the same RRset change): %.3f (%.0f ms / %.0f ms%s)%s\n",
                title, qPrintable(SavedLine), ratio, series.servedMs, series.curlMs,
                withTarget ? "; target <= 1.2" : "", withTarget && ratio > 1.2 ? "  MISSED" : "");
    std::printf("  with the wait for the worker's next pass (press -> line): %.3f (%.0f ms)\n",
                series.saveMs / series.curlMs, series.saveMs);
}

// Switches the server's rectify after API changes off for the zone, through the API, so that the running server
// applies it at once.
bool switchOffApiRectify(const PdnsServer& server, const QString& zone, const QString& headers) {
    QProcess curl;
    curl.start(u"curl"_s, {u"-s"_s, u"-f"_s, u"-X"_s, u"PUT"_s, u"-H"_s, u'@' + headers, u"-H"_s,
                           u"Content-Type: application/json"_s, u"--data-binary"_s, u"{\"api_rectify\":false}"_s,
                           server.apiBaseUrl() + u"/zones/"_s + zone + u'.'});
    curl.waitForFinished(60000);
    if (curl.exitCode() != 0) {
        std::printf("note: the server refused to switch rectify off for the zone (curl exit code %d)\n",
                    curl.exitCode());
        return false;
    }
    return true;
}

void printBuildNote() {
    const QByteArray type(VARNEL_BUILD_TYPE);
    std::printf("build type: %s\n", type.isEmpty() ? "(none given)" : type.constData());
    if (type != "Release") {
        std::printf(
            "note: not a Release build; configure with -DCMAKE_BUILD_TYPE=Release for numbers worth comparing\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    platform::LargeBlocks::returnToSystem();  // as the client does at start
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int records = args.size() > 1 ? std::max(10, args[1].toInt()) : 100000;
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    printBuildNote();

    PdnsServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "pdns_server did not start: %s\n", qPrintable(error));
        return 1;
    }
    const QString zone = u"big.bench.test"_s;
    QElapsedTimer loadTimer;
    loadTimer.start();
    if (!server.loadZone(zone, zoneText(zone, records), u"0"_s, &error)) {
        std::fprintf(stderr, "Loading %s failed: %s\n", qPrintable(zone), qPrintable(error));
        return 1;
    }
    std::printf("loaded %s, %d records, in %.1f s\n", qPrintable(zone), records, loadTimer.elapsed() / 1000.0);
    QTemporaryDir scratch;
    const QString download = scratch.path() + u"/zone.json"_s;
    const QString headers = writeHeaderFile(server, scratch.path());

    component::registerPowerDnsComponent();
    int exitCode = 0;
    {
        WindowBench bench(server, zone, records);
        if (!bench.connect()) {
            std::fprintf(stderr, "the window did not connect or does not list %s\n", qPrintable(zone));
            return 1;
        }
        curlDownloadMs(server, zone, download, headers);  // warm the server's caches for both sides
        const double hwmBefore = statusMiB("VmHWM");
        const double rssBefore = statusMiB("VmRSS");

        std::vector<double> curlTimes;
        std::vector<double> loadTimes;
        std::vector<double> loadServed;
        std::vector<double> passWaits;
        std::vector<double> loadAndBuild;
        std::vector<double> fills;
        std::vector<double> paints;
        double hwmAfterFirst = 0;
        for (int round = 0; round < rounds; ++round) {
            LoadRound load;
            if (round % 2 == 1) {
                curlTimes.push_back(curlDownloadMs(server, zone, download, headers));
            }
            if (!bench.loadZone(&load)) {
                return 1;
            }
            if (round % 2 == 0) {
                curlTimes.push_back(curlDownloadMs(server, zone, download, headers));
            }
            if (round == 0) {
                hwmAfterFirst = statusMiB("VmHWM");
            }
            loadTimes.push_back(load.total);
            loadServed.push_back(load.served);
            passWaits.push_back(load.passWait);
            loadAndBuild.push_back(load.loadAndBuild);
            fills.push_back(load.fill);
            paints.push_back(load.layoutAndPaint);
            std::printf(
                "round %d: curl %.0f ms | window %.0f ms = wait for the pass %.0f + load and rows %.0f + fill %.1f "
                "+ layout and paint %.1f | %d model reset(s), %d row insertion(s)\n",
                round + 1, curlTimes.back(), load.total, load.passWait, load.loadAndBuild, load.fill,
                load.layoutAndPaint, load.resets, load.insertions);
            if (load.resets != 1 || load.insertions != 0) {
                std::printf("  the list was NOT filled in one model reset\n");
                exitCode = 1;
            }
        }
        const double hwmAfterLoads = statusMiB("VmHWM");
        const double rssAfterLoads = statusMiB("VmRSS");

        // An A record from the middle of the zone (every fifth generated host has one).
        const QString saved = u"h"_s + QString::number(std::max(5, records / 10 * 5)) + u'.' + zone;
        const int row = bench.driver().findRecord(saved, u"A"_s);
        if (row < 0) {
            std::fprintf(stderr, "record %s A not listed\n", qPrintable(saved));
            return 1;
        }
        const QString address = server.dig(saved, u"A"_s).value(0);
        const SaveSeries withRectify = saveSeries(bench, server, zone, row, 1000, rounds, saved, address, headers);
        // The server rebuilds its lookup data of the whole zone after every change through its API ("rectify"),
        // which for this unsigned zone without delegations changes nothing; switched off, what remains is the
        // client's own part of a save.
        const bool switchedOff = switchOffApiRectify(server, zone, headers);
        const SaveSeries withoutRectify =
            switchedOff ? saveSeries(bench, server, zone, row, 2000, rounds, saved, address, headers)
                        : SaveSeries{true};
        // The last PATCH of a series may have been curl's: one more save by the window is what the server must hold.
        const int lastTtl = 4242;
        double lastTotal = 0;
        double lastServed = 0;
        if (!bench.saveRecord(row, lastTtl, &lastTotal, &lastServed)) {
            exitCode = 1;
        }
        const QStringList all = server.digAxfrOrList(zone);
        const QString expected = saved + u". "_s + QString::number(lastTtl) + u" IN A"_s;
        const bool savedOnServer = std::any_of(all.cbegin(), all.cend(),
                                               [&expected](const QString& line) { return line.startsWith(expected); });
        std::printf("server check: %s A with TTL %d %s\n", qPrintable(saved), lastTtl,
                    savedOnServer ? "stored" : "NOT stored");
        if (!savedOnServer || !withRectify.ok || !withoutRectify.ok) {
            exitCode = 1;
        }
        const double hwmEnd = statusMiB("VmHWM");

        // Finding and sorting work on the rows the list holds; the server takes no part.
        const QString typed = u"h1234"_s;
        const std::vector<double> keys = bench.typeIntoFindBox(typed);
        const double slowestKey = *std::max_element(keys.cbegin(), keys.cend());
        QStringList keyTimes;
        for (const double key : keys) {
            keyTimes.append(QString::number(key, 'f', 1));
        }
        const std::array<std::pair<const char*, int>, 5> clicks{{{"name ascending", RecordListModel::NameColumn},
                                                                 {"name descending", RecordListModel::NameColumn},
                                                                 {"server order", RecordListModel::NameColumn},
                                                                 {"data ascending", RecordListModel::DataColumn},
                                                                 {"type ascending", RecordListModel::TypeColumn}}};
        double slowestSort = 0;
        QStringList sortTimes;
        for (const auto& [what, column] : clicks) {
            const double ms = bench.clickHeader(column);
            slowestSort = std::max(slowestSort, ms);
            sortTimes.append(QString::fromLatin1(what) + u' ' + QString::number(ms, 'f', 0) + u" ms"_s);
        }
        if (bench.driver().recordCount() != records) {
            std::fprintf(stderr, "the list holds %d rows after finding and sorting\n", bench.driver().recordCount());
            exitCode = 1;
        }

        const double curlMs = median(curlTimes);
        const double loadMs = median(loadTimes);
        std::printf("\nzone download by curl: %lld bytes of JSON\n", static_cast<long long>(QFile(download).size()));
        std::printf(
            "medians of %d rounds (ms): curl %.0f; window: wait for the pass %.0f, load and rows %.0f, "
            "fill %.1f, layout and paint %.1f\n",
            rounds, curlMs, median(passWaits), median(loadAndBuild), median(fills), median(paints));
        std::printf("list filled in one model reset in every round: %s\n", exitCode == 0 ? "yes" : "NO");
        std::printf(
            "ZONE SELECT ratio (click -> %d rows shown / curl download): %.3f (%.0f ms / %.0f ms; target <= "
            "1.2)%s\n",
            records, loadMs / curlMs, loadMs, curlMs, loadMs / curlMs <= 1.2 ? "" : "  MISSED");
        std::printf("  without the wait for the worker's next pass: %.3f (%.0f ms)\n", median(loadServed) / curlMs,
                    median(loadServed));
        printSaveRatio("RECORD SAVE ratio", withRectify, true);
        if (switchedOff) {
            printSaveRatio("  with the server's rectify switched off for the zone (API-RECTIFY 0), save ratio",
                           withoutRectify, false);
        }
        std::printf(
            "FIND KEYSTROKE ratio (slowest key -> list shown / 100 ms budget): %.3f (typing \"%s\" and taking it "
            "back, ms per key: %s; target <= 1)%s\n",
            slowestKey / 100.0, qPrintable(typed), qPrintable(keyTimes.join(u", "_s)),
            slowestKey <= 100.0 ? "" : "  MISSED");
        std::printf("SORT ratio (slowest header click -> list shown / 300 ms budget): %.3f (%s; target <= 1)%s\n",
                    slowestSort / 300.0, qPrintable(sortTimes.join(u", "_s)), slowestSort <= 300.0 ? "" : "  MISSED");
        std::printf(
            "PEAK MEMORY (VmHWM): %.1f MiB before the zone load, %.1f MiB after the first load, %.1f MiB "
            "after %d loads, %.1f MiB at the end; the zone added %.1f MiB to the peak\n",
            hwmBefore, hwmAfterFirst, hwmAfterLoads, rounds, hwmEnd, hwmAfterFirst - hwmBefore);
        std::printf("resident memory (VmRSS): %.1f MiB before, %.1f MiB with the zone shown\n", rssBefore,
                    rssAfterLoads);
    }
    component::unregisterPowerDnsComponent();
    return exitCode;
}
