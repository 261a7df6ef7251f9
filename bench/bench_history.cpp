// The History window on a large journal:
//   - from creating the window to its first rows shown, on a journal of 100,000 entries (made once, in a temporary
//     file), and the main thread's longest stall while it opens;
//   - the longest stall while a slow typist types filters into it (each key restarts the list): a common text, a
//     rare one that only old entries hold, and one that nothing holds (the whole journal looked through);
//   - one append, durable, to that journal.
//   bench_history [entries=100000] [rounds=3]
#include "BenchSupport.h"
#include "StallWatch.h"

#include "app/history/FrmHistory.h"
#include "journal/ChangeJournal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using Kind = api::AppliedChange::Kind;

double elapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

const char* missed(double ratio, double target) {
    return ratio <= target ? "" : "  MISSED";
}

api::RRsetState rrset(qint32 ttl, const QStringList& contents) {
    api::RRsetState state;
    state.exists = true;
    state.ttl = ttl;
    for (const QString& content : contents) {
        state.records.push_back({content, false});
    }
    return state;
}

// Entry i as a busy administrator's journal mixes them: mostly one or two RRsets changed, now and then a zone made
// or deleted with its few RRsets, a setting, a DNSSEC step.
JournalEntry entry(int i) {
    const QString n = QString::number(i);
    const QString zone = u"z%1.bench.test"_s.arg(i % 500);
    JournalEntry made;
    made.server = u"127.0.0.1"_s;
    made.port = 8081;
    made.windowId = u"bench"_s;
    made.change.zone = zone;
    made.change.when = QDateTime::currentDateTime().addSecs(i - 200000);
    const QString address = u"10.%1.%2.%3"_s.arg((i >> 16) & 255).arg((i >> 8) & 255).arg(i & 255);
    switch (i % 20) {
        case 0:
            made.change.kind = Kind::ZoneCreated;
            made.words = u"Created zone "_s + zone;
            made.change.rrsets = {
                {zone,
                 u"SOA"_s,
                 {},
                 rrset(3600, {u"ns1."_s + zone + u". hostmaster."_s + zone + u". 1 10800 3600 604800 3600"_s})},
                {zone, u"NS"_s, {}, rrset(3600, {u"ns1."_s + zone + u'.', u"ns2."_s + zone + u'.'})},
                {u"www."_s + zone, u"A"_s, {}, rrset(3600, {address})}};
            break;
        case 1:
            made.change.kind = Kind::Dnssec;
            made.words = u"Signed zone "_s + zone;
            made.change.dnssecWords = made.words;
            break;
        case 2:
            made.change.kind = Kind::Records;
            made.words = u"Changed the zone's comment"_s;
            made.change.settings = {{u"X-VARNEL-COMMENT"_s, u"before "_s + n, u"after "_s + n}};
            break;
        default:
            made.change.kind = Kind::Records;
            made.words = u"Changed host"_s + n + u'.' + zone + u" A"_s;
            made.change.rrsets = {
                {u"host"_s + n + u'.' + zone, u"A"_s, rrset(300, {address}), rrset(600, {address, u"192.0.2.1"_s})}};
            if (i % 3 == 0) {
                made.change.rrsets.push_back({u"host"_s + n + u'.' + zone,
                                              u"TXT"_s,
                                              {},
                                              rrset(300, {u"\"v=spf1 ip4:"_s + address + u" -all\""_s})});
            }
            break;
    }
    return made;
}

bool makeJournal(const QString& path, int entries) {
    ChangeJournal journal(path);
    if (!journal.open()) {
        std::fprintf(stderr, "journal: %s\n", qPrintable(journal.lastError()));
        return false;
    }
    constexpr int Chunk = 10000;
    for (int first = 0; first < entries; first += Chunk) {
        std::vector<JournalEntry> chunk;
        for (int i = first; i < std::min(entries, first + Chunk); ++i) {
            chunk.push_back(entry(i));
        }
        if (!journal.appendAll(chunk)) {
            std::fprintf(stderr, "journal: %s\n", qPrintable(journal.lastError()));
            return false;
        }
    }
    return true;
}

struct OpenResult {
    double firstRowsMs = 0;
    double stallMs = 0;
    int rows = 0;
};

// From creating the window to its first rows drawn, all of it on the main thread.
OpenResult openWindow(const QString& path) {
    bench::StallWatch stalls;
    stalls.start();
    QElapsedTimer timer;
    timer.start();
    FrmHistory window(path, {});
    window.openWindow();
    auto* table = window.findChild<QTableView*>(u"tblHistory"_s);
    table->viewport()->repaint();
    OpenResult result;
    result.firstRowsMs = elapsedMs(timer);
    QApplication::processEvents();
    result.stallMs = stalls.stop();
    result.rows = table->model()->rowCount();
    return result;
}

// A slow typist: every key waits out the filter's delay, so each one restarts the list. The longest stall, and
// how many rows the last text lists.
std::pair<double, int> typeFilter(FrmHistory& window, const QString& text) {
    auto* filter = window.findChild<QLineEdit*>(u"edtHistoryFilter"_s);
    auto* table = window.findChild<QTableView*>(u"tblHistory"_s);
    filter->clear();
    QTest::qWait(FrmHistory::FilterDelayMs + 100);
    bench::StallWatch stalls;
    stalls.start();
    for (const QChar c : text) {
        QTest::keyClick(filter, c.toLatin1());
        QTest::qWait(FrmHistory::FilterDelayMs + 100);
        table->viewport()->repaint();
    }
    const double stall = stalls.stop();
    return {stall, table->model()->rowCount()};
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int entries = args.size() > 1 ? std::max(1, args[1].toInt()) : 100000;
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;

    QTemporaryDir scratch;
    const QString path = scratch.filePath(u"journal.sqlite"_s);
    QElapsedTimer making;
    making.start();
    if (!makeJournal(path, entries)) {
        return 1;
    }
    std::printf("journal of %d entries made in %.0f ms\n", entries, elapsedMs(making));

    std::vector<double> openTimes;
    double openStall = 0;
    int firstRows = 0;
    for (int round = 0; round < rounds; ++round) {
        const OpenResult opened = openWindow(path);
        openTimes.push_back(opened.firstRowsMs);
        openStall = std::max(openStall, opened.stallMs);
        firstRows = opened.rows;
        std::printf("round %d: first %d rows shown in %.1f ms, longest stall %.1f ms\n", round + 1, opened.rows,
                    opened.firstRowsMs, opened.stallMs);
    }

    double typingStall = 0;
    {
        FrmHistory window(path, {});
        window.openWindow();
        QApplication::processEvents();
        for (const QString& text : {u"z42.bench"_s, u"host1007."_s, u"no such text"_s}) {
            for (int round = 0; round < rounds; ++round) {
                const auto [stall, rows] = typeFilter(window, text);
                typingStall = std::max(typingStall, stall);
                std::printf("filter \"%s\" typed: %d rows, longest stall %.1f ms\n", qPrintable(text), rows, stall);
            }
        }
    }

    std::vector<double> appendTimes;
    {
        ChangeJournal journal(path);
        if (!journal.open()) {
            std::fprintf(stderr, "journal: %s\n", qPrintable(journal.lastError()));
            return 1;
        }
        for (int round = 0; round < std::max(rounds, 20); ++round) {
            const JournalEntry appended = entry(entries + round);
            QElapsedTimer timer;
            timer.start();
            if (!journal.append(appended)) {
                std::fprintf(stderr, "append: %s\n", qPrintable(journal.lastError()));
                return 1;
            }
            appendTimes.push_back(elapsedMs(timer));
        }
    }

    const double stall = std::max(openStall, typingStall);
    std::printf("HISTORY OPEN first rows: %.1f ms (median of %d; %d rows of %d entries)\n", bench::median(openTimes),
                rounds, firstRows, entries);
    std::printf(
        "HISTORY stall ratio (longest stall / 100 ms): %.2f (opening %.0f ms, typing a filter %.0f ms; %d entries; "
        "target <= 1.0)%s\n",
        stall / 100.0, openStall, typingStall, entries, missed(stall / 100.0, 1.0));
    std::printf("HISTORY APPEND one durable entry on %d entries: %.2f ms (median of %zu, longest %.2f ms)\n", entries,
                bench::median(appendTimes), appendTimes.size(),
                *std::max_element(appendTimes.begin(), appendTimes.end()));
    return 0;
}
