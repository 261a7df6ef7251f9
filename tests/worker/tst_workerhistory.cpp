/*
 * Changes the TTL of one record through the worker, then takes the change back and applies it
 * again, and checks the result on the fake server, in the notes the view received and in the log.
 * Each test calls start() itself, because one of them has to alter the environment before the
 * thread runs. The usual path is connectAndShowZone(), then saveTtl(), then change() with the
 * entry id from the Applied note, so a test that undoes something must first wait for that note.
 */
#include "FakeMainView.h"
#include "fakes/FakeComponent.h"
#include "journal/ChangeJournal.h"
#include "support/PrivateSettings.h"
#include "worker/TDnsThread.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds; the longest a wait may take before the test fails.
constexpr int Wait = 15000;

}  // namespace

// The journal of applied changes through the worker against the fake component: each write journaled with its words
// and told to the window, undo and redo written back through the save's rules, the user asked about RRsets changed
// since, and a journal that cannot be written never stopping a change.
class TestWorkerHistory : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveIsJournaledAndToldToTheWindow();
    void undoWritesTheBeforeBackAndRedoTheAfter();
    void changedSinceAsksAndWritesOnlyWhatIsChosen_data();
    void changedSinceAsksAndWritesOnlyWhatIsChosen();
    void unwritableJournalStopsNoChange();

private:
    void start();
    bool connectAndShowZone();
    bool saveTtl(const QString& ttl);
    bool change(ChangeRequest::Action action, qint64 entry, const QString& logStart);
    int wwwTtl() const;
    QList<JournalNote> notesOf(JournalNote::Event event) const;

    std::unique_ptr<FakeMainView> m_view;
    std::shared_ptr<FakeComponent> m_fake;
    std::unique_ptr<TDnsThread> m_thread;
};

void TestWorkerHistory::init() {
    // The journal is a file that outlives the fake and the view, so entries of an earlier test
    // would otherwise still be there.
    PrivateSettings::clearJournal();
    m_fake = FakeComponent::install();
    m_fake->addZone(u"a.test"_s);
    m_fake->addSoaAndNs(u"a.test"_s);
    m_fake->addRecord(u"a.test"_s, u"www.a.test"_s, u"A"_s, 3600, {}, {u"192.0.2.1"_s});
    m_fake->addRecord(u"a.test"_s, u"mail.a.test"_s, u"A"_s, 3600, {}, {u"192.0.2.25"_s});
    m_view = std::make_unique<FakeMainView>();
}

void TestWorkerHistory::start() {
    m_thread = std::make_unique<TDnsThread>(*m_view, true);
    // In place before Start(), since the worker runs from then on. The hook turns a zone click in
    // the view into a read of that zone, which is how the zone is shown anew after an undo.
    m_view->onZoneClick = [this] { m_thread->RequestZoneSelect(); };
    m_thread->Start();
}

void TestWorkerHistory::cleanup() {
    // The worker must be gone before the view and the fake it uses are freed.
    m_thread.reset();
    m_view.reset();
    FakeComponent::uninstall();
    m_fake.reset();
}

bool TestWorkerHistory::connectAndShowZone() {
    m_thread->RequestConnect(u"127.0.0.1"_s, u"8081"_s, u"secret"_s);
    if (!QTest::qWaitFor([&] { return m_view->statusConnect == u"   Connected   "_s; }, Wait)) {
        return false;
    }
    m_view->selectedNode = 0;
    // Emptied so that a non-empty list proves the zone has been read for this request.
    m_view->rows.clear();
    m_thread->RequestZoneSelect();
    return QTest::qWaitFor([&] { return !m_view->rows.isEmpty(); }, Wait);
}

// Goes the way of a user: select the row, wait until the fields are filled, change only the TTL,
// save. Returns false as soon as a step fails or takes longer than Wait, and needs the zone to be
// shown already.
bool TestWorkerHistory::saveTtl(const QString& ttl) {
    if (!m_view->selectRow(u"www.a.test"_s, u"A"_s)) {
        return false;
    }
    // With an old value left in the field the wait below would end at once, and the worker could
    // then overwrite the new TTL with the one it reads.
    m_view->recordTtl.clear();
    m_thread->RequestRecordSelect();
    if (!QTest::qWaitFor([&] { return !m_view->recordTtl.isEmpty(); }, Wait)) {
        return false;
    }
    m_view->recordTtl = ttl;
    // The line is counted, not just looked for, because a test may save twice: the second save has
    // to wait until the count goes from 1 to 2.
    const qsizetype saved = m_view->log.count(u"Record has been saved."_s);
    m_thread->RequestSaveRecord();
    return QTest::qWaitFor([&] { return m_view->log.count(u"Record has been saved."_s) > saved; }, Wait);
}

// Queues an undo or redo and waits for a log line with the given start, be it success or refusal.
// The log is emptied first, so the same line from an earlier call cannot end the wait.
bool TestWorkerHistory::change(ChangeRequest::Action action, qint64 entry, const QString& logStart) {
    m_view->log.clear();
    m_thread->QueueChange(ChangeRequest{action, entry});
    return QTest::qWaitFor(
        [&] {
            return std::any_of(m_view->log.begin(), m_view->log.end(),
                               [&](const QString& line) { return line.startsWith(logStart); });
        },
        Wait);
}

// Reads from the fake server and not from the view; 0 means the record is missing. The first match
// speaks for the RRset, whose records share one TTL in these tests.
int TestWorkerHistory::wwwTtl() const {
    for (const FakeRecordContent& record : m_fake->records(u"a.test"_s)) {
        if (record.name == u"www.a.test"_s && record.type == u"A"_s) {
            return record.ttl;
        }
    }
    return 0;
}

QList<JournalNote> TestWorkerHistory::notesOf(JournalNote::Event event) const {
    QList<JournalNote> notes;
    for (const JournalNote& note : m_view->journalNotes) {
        if (note.event == event) {
            notes << note;
        }
    }
    return notes;
}

void TestWorkerHistory::saveIsJournaledAndToldToTheWindow() {
    start();
    QVERIFY(connectAndShowZone());
    QVERIFY(saveTtl(u"600"_s));
    // The note may arrive after the log line that saveTtl() waits for, so it is awaited
    // separately.
    QTRY_COMPARE_WITH_TIMEOUT(notesOf(JournalNote::Event::Applied).size(), 1, Wait);
    const JournalNote note = notesOf(JournalNote::Event::Applied).first();
    QCOMPARE(note.words, u"Save record www.a.test A"_s);
    QVERIFY(note.canTakeBack);

    // Opens the journal by its path, apart from the worker, and so checks what has really been
    // written to the file.
    ChangeJournal journal(PrivateSettings::journalPath());
    QVERIFY2(journal.open(), qPrintable(journal.lastError()));
    const std::optional<JournalEntry> entry = journal.entry(note.id);
    QVERIFY(entry.has_value());
    QCOMPARE(entry->server, u"127.0.0.1"_s);
    QCOMPARE(entry->port, 8081);
    QCOMPARE(entry->change.zone, u"a.test"_s);
    // The entry may list other RRsets as well, so the loop looks for this one, and the flag fails
    // the test if it is absent.
    bool www = false;
    for (const api::RRsetChange& rrset : entry->change.rrsets) {
        if (rrset.name == u"www.a.test"_s && rrset.type == u"A"_s) {
            www = true;
            QCOMPARE(rrset.before.ttl, 3600);
            QCOMPARE(rrset.after.ttl, 600);
        }
    }
    QVERIFY(www);
}

void TestWorkerHistory::undoWritesTheBeforeBackAndRedoTheAfter() {
    start();
    QVERIFY(connectAndShowZone());
    QVERIFY(saveTtl(u"600"_s));
    QTRY_COMPARE_WITH_TIMEOUT(notesOf(JournalNote::Event::Applied).size(), 1, Wait);
    const qint64 saved = notesOf(JournalNote::Event::Applied).first().id;

    QVERIFY(change(ChangeRequest::Action::Undo, saved, u"Change undone: "_s));
    QCOMPARE(m_view->log.last(), u"Change undone: Save record www.a.test A"_s);
    QCOMPARE(wwwTtl(), 3600);
    QCOMPARE(notesOf(JournalNote::Event::Undone).size(), 1);
    // An undo is told in a note that points back to the entry it reversed, here the save.
    QCOMPARE(notesOf(JournalNote::Event::Undone).first().takesBack, saved);
    // The zone shown follows the server: it is read again.
    QTRY_VERIFY_WITH_TIMEOUT(m_view->zoneClicks > 0, Wait);

    // Redo names the entry of the save again, not that of the undo. The TTL goes from 3600 back to
    // 600, and the same entry can then be undone once more.
    QVERIFY(change(ChangeRequest::Action::Redo, saved, u"Change redone: "_s));
    QCOMPARE(wwwTtl(), 600);
    // Taking back twice what was taken back once is refused with its reason.
    QVERIFY(change(ChangeRequest::Action::Undo, saved, u"Change undone: "_s));
    QVERIFY(change(ChangeRequest::Action::Undo, saved, u"Error undo: "_s));
    QVERIFY(m_view->log.last().contains(u"has been taken back already"_s));
    // Still the value of the undo before: the refused one has written nothing.
    QCOMPARE(wwwTtl(), 3600);
}

void TestWorkerHistory::changedSinceAsksAndWritesOnlyWhatIsChosen_data() {
    QTest::addColumn<bool>("writeAnyway");
    QTest::newRow("cancelled") << false;
    QTest::newRow("written anyway") << true;
}

void TestWorkerHistory::changedSinceAsksAndWritesOnlyWhatIsChosen() {
    QFETCH(bool, writeAnyway);
    start();
    QVERIFY(connectAndShowZone());
    QVERIFY(saveTtl(u"600"_s));
    QTRY_COMPARE_WITH_TIMEOUT(notesOf(JournalNote::Event::Applied).size(), 1, Wait);
    const qint64 saved = notesOf(JournalNote::Event::Applied).first().id;
    // Another writer changes the RRset since.
    m_fake->addRecord(u"a.test"_s, u"www.a.test"_s, u"A"_s, 600, {}, {u"192.0.2.77"_s});
    // Stands for the user's answer to the question about conflicts. Returning the conflicts means
    // writing over them; an empty choice names none and so cancels. It is set before the undo is
    // queued, because the worker asks while serving it.
    m_view->overwriteAnswer = [writeAnyway](const api::RRsetWriteResult& refused) {
        return writeAnyway ? api::OverwriteChoice{refused.conflicts, refused.settingConflicts} : api::OverwriteChoice{};
    };
    QVERIFY(
        change(ChangeRequest::Action::Undo, saved, writeAnyway ? u"Change undone: "_s : u"Nothing written for undo"_s));
    QCOMPARE(m_view->overwriteChoicesShown.size(), 1);
    const std::vector<api::RRsetConflict>& shown = m_view->overwriteChoicesShown.first().conflicts;
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(shown.front().name, u"www.a.test"_s);
    QCOMPARE(shown.front().found.records.size(), size_t(2));
    if (writeAnyway) {
        QCOMPARE(wwwTtl(), 3600);
        int www = 0;
        for (const FakeRecordContent& record : m_fake->records(u"a.test"_s)) {
            www += record.name == u"www.a.test"_s ? 1 : 0;
        }
        QCOMPARE(www, 1);  // exactly the change's "before": the other writer's record went with it
    } else {
        // After a cancel the saved TTL stays, and no note claims an undo.
        QCOMPARE(wwwTtl(), 600);
        QCOMPARE(notesOf(JournalNote::Event::Undone).size(), 0);
    }
}

// A journal that cannot be opened: the save still happens, and the log says so once.
void TestWorkerHistory::unwritableJournalStopsNoChange() {
    QTemporaryDir dir;
    // A plain file sits where the journal's path needs a directory, so file/journal.sqlite cannot
    // be created. Unlike missing permissions, this also stops a user with full rights.
    QFile blocker(dir.filePath(u"file"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The variable holds for the whole process, so its value is kept and put back after the saves.
    const QByteArray previous = qgetenv("VARNEL_JOURNAL");
    qputenv("VARNEL_JOURNAL", dir.filePath(u"file/journal.sqlite"_s).toLocal8Bit());
    start();
    QVERIFY(connectAndShowZone());
    QVERIFY(saveTtl(u"600"_s));
    // The second save gives the worker another occasion to complain, which it must not use.
    QVERIFY(saveTtl(u"700"_s));
    qputenv("VARNEL_JOURNAL", previous);
    QCOMPARE(wwwTtl(), 700);
    // The log has not been emptied since the start, so this counts over the connecting and both
    // saves.
    int said = 0;
    for (const QString& line : m_view->log) {
        said += line.startsWith(u"The journal of changes cannot be opened ("_s) ? 1 : 0;
    }
    QCOMPARE(said, 1);
    // Without an entry in the journal there is nothing to take back, so the window is told of
    // none.
    QVERIFY(m_view->journalNotes.isEmpty());
}

QTEST_MAIN(TestWorkerHistory)
#include "tst_workerhistory.moc"
