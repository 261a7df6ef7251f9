#include "component/PowerDnsComponent.h"
#include "fixtures/PdnsServer.h"
#include "journal/ChangeDelta.h"
#include "journal/ChangeJournal.h"
#include "support/PrivateSettings.h"
#include "worker/FakeMainView.h"
#include "worker/TDnsThread.h"

#include <QFile>
#include <QSet>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Timeout = 60000;
constexpr int AddsPerClient = 25;
const QString Zone = u"race.test"_s;
const QString Name = u"multi.race.test"_s;

const QString ZoneText =
    uR"($TTL 3600
@      IN SOA ns1.race.test. hostmaster.race.test. 1 10800 3600 604800 3600
@      IN NS  ns1.race.test.
ns1    IN A   192.0.2.1
multi  IN A   10.0.0.1
)"_s;

// One client: its own worker with its own connection to the server, and the window as the worker sees it.
struct Client {
    FakeMainView view;
    std::unique_ptr<TDnsThread> thread;
};

}  // namespace

// Two clients add records to one RRset at the same time. The server has no conditional write, so a few adds are
// overwritten after they were confirmed; each such add is noticed and reported by the client that made it (and by no
// other), and applying it again brings it back. Against a private PowerDNS server on 127.0.0.1.
class TestE2eOverwrite : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void overwriteByAnotherWriterIsNoticedAndApplied();
    void concurrentAddsLostAreReportedAndApplied();

private:
    void connect(Client& client);
    QSet<QString> served() const;
    static qsizetype ended(const Client& client);

    PdnsServer m_server;
};

void TestE2eOverwrite::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    component::registerPowerDnsComponent();
}

void TestE2eOverwrite::cleanupTestCase() {
    component::unregisterPowerDnsComponent();
}

void TestE2eOverwrite::connect(Client& client) {
    client.thread = std::make_unique<TDnsThread>(client.view, false);
    client.view.onZoneClick = [&client] { client.thread->RequestZoneSelect(); };
    client.thread->RequestConnect(m_server.address(), QString::number(m_server.apiPort()), m_server.apiKey());
    QTRY_COMPARE_WITH_TIMEOUT(client.view.statusConnect, u"   Connected   "_s, Timeout);
    client.view.selectedNode = 0;
    client.thread->RequestZoneSelect();
    QTRY_VERIFY_WITH_TIMEOUT(!client.view.rows.isEmpty(), Timeout);
}

// The adds a client ended: confirmed, or refused with its reason (an add that met another's write meanwhile).
qsizetype TestE2eOverwrite::ended(const Client& client) {
    return client.view.log.filter(u"has been created"_s).size() + client.view.problems.size();
}

QSet<QString> TestE2eOverwrite::served() const {
    const QStringList answers = m_server.dig(Name, u"A"_s);
    return QSet<QString>(answers.begin(), answers.end());
}

// Another writer replaces the RRset from a read made before our add: the add is gone, not by our hand. It is noticed a
// few seconds later without the zone being read again, and applied again beside the other writer's record.
void TestE2eOverwrite::overwriteByAnotherWriterIsNoticedAndApplied() {
    QString error;
    QVERIFY2(m_server.loadZone(Zone, ZoneText, {}, &error), qPrintable(error));
    Client client;
    connect(client);
    TDataValues values;
    values[0] = u"10.9.9.9"_s;
    client.thread->QueueRecordCreate(u"multi"_s, u"A"_s, values);
    QTRY_COMPARE_WITH_TIMEOUT(client.view.log.filter(u"has been created"_s).size(), 1, Timeout);
    QCOMPARE(served(), (QSet<QString>{u"10.0.0.1"_s, u"10.9.9.9"_s}));
    bool replaced = false;
    const QString output = m_server.pdnsutil(
        {u"replace-rrset"_s, Zone, u"multi"_s, u"A"_s, u"3600"_s, u"10.0.0.1"_s, u"10.7.7.7"_s}, &replaced);
    QVERIFY2(replaced, qPrintable(output));
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(client.view.journalNotes.begin(), client.view.journalNotes.end(),
                    [](const JournalNote& note) { return note.event == JournalNote::Event::Overwritten; }),
        Timeout);
    QVERIFY(!client.view.log.filter(u"was overwritten on the server at"_s).isEmpty());
    qint64 overwritten = 0;
    for (const JournalNote& note : client.view.journalNotes) {
        if (note.event == JournalNote::Event::Overwritten) {
            overwritten = note.id;
        }
    }
    client.thread->QueueChange(ChangeRequest{ChangeRequest::Action::Reapply, overwritten});
    QTRY_COMPARE_WITH_TIMEOUT(served(), (QSet<QString>{u"10.0.0.1"_s, u"10.7.7.7"_s, u"10.9.9.9"_s}), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!client.view.log.filter(u"Change applied again: "_s).isEmpty(), Timeout);
}

void TestE2eOverwrite::concurrentAddsLostAreReportedAndApplied() {
    QString error;
    QVERIFY2(m_server.loadZone(Zone, ZoneText, {}, &error), qPrintable(error));
    PrivateSettings::clearJournal();
    Client clients[2];
    connect(clients[0]);
    connect(clients[1]);
    // Each adds its records one after the other, both at once.
    for (int i = 0; i < AddsPerClient; ++i) {
        for (int c = 0; c < 2; ++c) {
            TDataValues values;
            values[0] = u"10.%1.0.%2"_s.arg(c + 1).arg(i + 1);
            clients[c].thread->QueueRecordCreate(u"multi"_s, u"A"_s, values);
        }
        for (Client& client : clients) {
            QTRY_VERIFY2_WITH_TIMEOUT(ended(client) == i + 1, qPrintable(client.view.log.join(u'\n')), Timeout);
        }
    }
    // Every add was confirmed; the checks a few seconds later find those that are gone.
    QTest::qWait(static_cast<int>(OverwriteWatch::CheckDelay.count()) + 1500);
    const QSet<QString> onServer = served();

    ChangeJournal journal(PrivateSettings::journalPath());
    QVERIFY2(journal.open(), qPrintable(journal.lastError()));
    const std::vector<JournalEntry> entries = journal.page({}, 0, 1000);
    const qsizetype confirmed = clients[0].view.log.filter(u"has been created"_s).size() +
                                clients[1].view.log.filter(u"has been created"_s).size();
    QCOMPARE(qsizetype(entries.size()), confirmed);
    int lost = 0;
    std::vector<qint64> toApply[2];
    for (const JournalEntry& entry : entries) {
        QCOMPARE(entry.change.rrsets.size() >= 1, true);
        QString added;
        for (const api::RRsetChange& change : entry.change.rrsets) {
            if (change.type == u"A"_s) {
                for (const api::RRsetState::Record& record : change.after.records) {
                    const bool before = std::any_of(change.before.records.begin(), change.before.records.end(),
                                                    [&](const auto& r) { return r.content == record.content; });
                    if (!before) {
                        added = record.content;
                    }
                }
            }
        }
        QVERIFY(!added.isEmpty());
        const int maker = added.startsWith(u"10.1."_s) ? 0 : 1;
        const auto told = [&](const Client& client) {
            return std::any_of(client.view.journalNotes.begin(), client.view.journalNotes.end(),
                               [&](const JournalNote& note) {
                                   return note.event == JournalNote::Event::Overwritten && note.id == entry.id;
                               });
        };
        if (onServer.contains(added)) {
            QVERIFY2(entry.state == JournalEntry::State::Applied, qPrintable(added));
            QVERIFY(!told(clients[0]) && !told(clients[1]));
            continue;
        }
        ++lost;
        QVERIFY2(entry.state == JournalEntry::State::Overwritten, qPrintable(added));
        QVERIFY2(told(clients[maker]), qPrintable(added));
        QVERIFY(!told(clients[1 - maker]));
        toApply[maker].push_back(entry.id);
    }
    qInfo("%d of %lld confirmed adds were overwritten", lost, static_cast<long long>(confirmed));
    // Each client applies its own again, one client after the other: at the same time they would race again.
    for (int c = 0; c < 2; ++c) {
        for (const qint64 entry : toApply[c]) {
            clients[c].thread->QueueChange(ChangeRequest{ChangeRequest::Action::Reapply, entry});
        }
        QTRY_COMPARE_WITH_TIMEOUT(clients[c].view.log.filter(u"Change applied again: "_s).size(),
                                  qsizetype(toApply[c].size()), Timeout);
    }
    // Every confirmed add is served, beside the first record.
    QCOMPARE(qsizetype(served().size()), confirmed + 1);
}

QTEST_MAIN(TestE2eOverwrite)
#include "tst_e2e_overwrite.moc"
