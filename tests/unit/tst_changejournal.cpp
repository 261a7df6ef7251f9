/*
 * Tests ChangeJournal against real database files. Small builders make changes and entries with
 * fixed values; a test appends them, reads them back by id, by page or by zone, and compares whole
 * entries or just the order of ids. Each run of a test gets a fresh temporary folder from init(),
 * so ids and files never carry over. Several tests step outside the class to set up their case: a
 * forked process that gets killed, a second thread, the file's permissions, or the sqlite3 program
 * editing the database directly.
 */
#include "journal/ChangeJournal.h"
#include "journal/JournalCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <csignal>
#include <thread>

using namespace Qt::StringLiterals;

// Lets a whole AppliedChange be a column of test data, fetched again in entryIsReadBackWhole(). It
// has to stand outside any namespace, because it specialises a Qt template.
Q_DECLARE_METATYPE(api::AppliedChange)

namespace {

// The result exists even with no records, unlike {}, which the tests use for an RRset that is not
// there.
api::RRsetState rrset(qint32 ttl, std::vector<api::RRsetState::Record> records, const QString& comment = {}) {
    api::RRsetState state;
    state.exists = true;
    state.ttl = ttl;
    state.records = std::move(records);
    state.comment = comment;
    return state;
}

api::AppliedChange change(api::AppliedChange::Kind kind, const QString& zone, std::vector<api::RRsetChange> rrsets,
                          std::vector<api::SettingChange> settings = {}, const QString& dnssecWords = {}) {
    api::AppliedChange made;
    made.kind = kind;
    made.zone = zone;
    // The time is fixed, in UTC and has 345 milliseconds, so comparing it after a read also shows
    // whether the fraction and the zone survive storage.
    made.when = QDateTime(QDate(2026, 12, 18), QTime(10, 31, 2, 345), Qt::UTC);
    made.rrsets = std::move(rrsets);
    made.settings = std::move(settings);
    made.dnssecWords = dnssecWords;
    return made;
}

// Leaves id, takesBack and the marks at their defaults; the id is known only once append() returns
// it. The default server and port are the ones recentOfZoneIsNewestFirst() asks for.
JournalEntry entryOf(const api::AppliedChange& applied, const QString& words, const QString& server = u"127.0.0.1"_s,
                     qint32 port = 8081) {
    JournalEntry entry;
    entry.server = server;
    entry.port = port;
    entry.words = words;
    entry.windowId = u"window-1"_s;
    entry.change = applied;
    return entry;
}

void compareEntries(const JournalEntry& actual, const JournalEntry& expected) {
    QCOMPARE(actual.id, expected.id);
    QCOMPARE(actual.server, expected.server);
    QCOMPARE(actual.port, expected.port);
    QCOMPARE(actual.words, expected.words);
    QCOMPARE(actual.windowId, expected.windowId);
    QCOMPARE(actual.takesBack, expected.takesBack);
    QCOMPARE(actual.state, expected.state);
    QCOMPARE(actual.undoneBy, expected.undoneBy);
    QCOMPARE(actual.overwrittenAt, expected.overwrittenAt);
    QCOMPARE(actual.change.kind, expected.change.kind);
    QCOMPARE(actual.change.zone, expected.change.zone);
    QCOMPARE(actual.change.when, expected.change.when);
    QCOMPARE(actual.change.settings, expected.change.settings);
    QCOMPARE(actual.change.dnssecWords, expected.change.dnssecWords);
    // Must come before the loop: a failed QCOMPARE returns from this function, so the loop never
    // reads past the end of a shorter list.
    QCOMPARE(actual.change.rrsets.size(), expected.change.rrsets.size());
    for (size_t i = 0; i < expected.change.rrsets.size(); ++i) {
        QCOMPARE(actual.change.rrsets[i].name, expected.change.rrsets[i].name);
        QCOMPARE(actual.change.rrsets[i].type, expected.change.rrsets[i].type);
        QVERIFY(actual.change.rrsets[i].before == expected.change.rrsets[i].before);
        QVERIFY(actual.change.rrsets[i].after == expected.change.rrsets[i].after);
    }
}

// Keeps the order of the entries, so comparing the result checks the sorting as well as the
// selection.
std::vector<qint64> idsOf(const std::vector<JournalEntry>& entries) {
    std::vector<qint64> ids;
    for (const JournalEntry& entry : entries) {
        ids.push_back(entry.id);
    }
    return ids;
}

// Makes a file one that no one may write, root included (root passes over the mode bits alone); false where the
// system does not let this process do that.
bool makeUnwritable(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // For any other user the mode bits set above are enough.
    if (::geteuid() != 0) {
        return true;
    }
    // execute() returns a negative number when the program cannot be started, so a system without
    // chattr gives false too, as does a file system that refuses the flag.
    return QProcess::execute(u"chattr"_s, {u"+i"_s, path}) == 0;
}

// Undoes makeUnwritable(), also after it has failed halfway. The immutable flag goes first,
// because the mode of a file cannot be changed while it is set.
void makeWritable(const QString& path) {
    if (::geteuid() == 0) {
        QProcess::execute(u"chattr"_s, {u"-i"_s, path});
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

// The journal's database on its own: every field of an entry kept, paging and the filter, the marks, two
// connections on one file in two threads, and the failures answered in words.
class TestChangeJournal : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test and before every row of a test with data, so each row
    // starts without a journal.
    void init();

    void entryIsReadBackWhole_data();
    void entryIsReadBackWhole();
    void entriesOutliveTheConnection();
    void entrySurvivesAKilledClient();
    void filterFindsTheText_data();
    void filterFindsTheText();
    void filterByServer();
    void pagesFollowEachOther();
    void marksChangeTheState();
    void recentOfZoneIsNewestFirst();
    void readerSeesWhatAnotherThreadWrites();
    void folderThatCannotBeMadeFails();
    void garbageFileFails();
    void readOnlyFileFails();
    void newerJournalIsLeftAlone();
    void unreadableChangeIsStillListed();

private:
    // The folder "sub" does not exist at first, so each test that opens this path also relies on
    // open() to make it.
    QString journalPath() const { return m_folder->filePath(u"sub/journal.sqlite"_s); }
    // The filter's fixture: five entries in rising ids.
    std::vector<qint64> appendFilterFixture(ChangeJournal& journal);

    // Deletes its folder with all files when init() puts a new one in its place.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestChangeJournal::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestChangeJournal::entryIsReadBackWhole_data() {
    using Kind = api::AppliedChange::Kind;
    QTest::addColumn<api::AppliedChange>("applied");
    QTest::addColumn<QString>("words");

    // Covers the three shapes of an RRset change in one entry: changed, removed (no state after)
    // and added (no state before), along with a disabled record, a line break in a comment and
    // quotes in a record.
    QTest::newRow("records changed")
        << change(Kind::Records, u"a.test"_s,
                  {{u"www.a.test"_s, u"A"_s, rrset(300, {{u"192.0.2.1"_s, false}}),
                    rrset(600, {{u"192.0.2.1"_s, false}, {u"192.0.2.2"_s, true}}, u"web\nsecond line"_s)},
                   {u"old.a.test"_s, u"TXT"_s, rrset(300, {{u"\"gone\""_s, false}}), {}},
                   {u"new.a.test"_s, u"MX"_s, {}, rrset(3600, {{u"10 mail.a.test."_s, false}})}})
        << u"Changed www.a.test A"_s;
    // The state before exists with TTL 0 and nothing in it, the state after does not exist.
    // Storage has to keep the two apart.
    QTest::newRow("empty comment vs absent")
        << change(Kind::Records, u"a.test"_s, {{u"e.a.test"_s, u"A"_s, rrset(0, {}, {}), {}}})
        << u"An RRset that exists with nothing"_s;
    QTest::newRow("zone created") << change(Kind::ZoneCreated, u"new.test"_s,
                                            {{u"new.test"_s,
                                              u"SOA"_s,
                                              {},
                                              rrset(3600, {{u"ns1.new.test. hostmaster.new.test. 1 10800 3600 "
                                                            "604800 3600"_s,
                                                            false}})},
                                             {u"new.test"_s, u"NS"_s, {}, rrset(3600, {{u"ns1.new.test."_s, false}})}},
                                            {{u"X-VARNEL-COMMENT"_s, {}, u"made for a test"_s}})
                                  << u"Created zone new.test"_s;
    QTest::newRow("zone deleted") << change(Kind::ZoneDeleted, u"old.test"_s,
                                            {{u"old.test"_s, u"NS"_s, rrset(3600, {{u"ns1.old.test."_s, false}}), {}}})
                                  << u"Deleted zone old.test"_s;
    // Carries neither records nor settings, only words, so both lists must come back empty.
    QTest::newRow("dnssec words") << change(Kind::Dnssec, u"a.test"_s, {}, {}, u"Signed zone a.test with ECDSA"_s)
                                  << u"Signed a.test"_s;
    // One setting is taken away and one is added, so each side of a setting is empty once.
    QTest::newRow("settings") << change(Kind::Records, u"a.test"_s, {},
                                        {{u"X-VARNEL-COMMENT"_s, u"before"_s, {}}, {u"X-VARNEL-TTL"_s, {}, u"600"_s}})
                              << u"Zone settings"_s;
    QTest::newRow("unicode names")
        << change(Kind::Records, u"bücher.test"_s,
                  {{u"straße.bücher.test"_s, u"TXT"_s, {}, rrset(60, {{u"\"grüße ☃\""_s, false}}, u"kommentar ✓"_s)}})
        << u"Hinzugefügt: straße ✓"_s;
}

void TestChangeJournal::entryIsReadBackWhole() {
    QFETCH(api::AppliedChange, applied);
    QFETCH(QString, words);
    ChangeJournal journal(journalPath());
    QVERIFY2(journal.open(), qPrintable(journal.lastError()));
    JournalEntry written = entryOf(applied, words, u"192.0.2.53"_s, 8443);
    // Set to something other than the default so that losing the field would show. No entry 7
    // exists in this new journal, and append() has to accept that.
    written.takesBack = 7;
    const std::optional<qint64> id = journal.append(written);
    QVERIFY2(id.has_value(), qPrintable(journal.lastError()));
    // The written entry had no id yet; without this the comparison of ids would fail.
    written.id = *id;

    const std::optional<JournalEntry> read = journal.entry(*id);
    QVERIFY(read.has_value());
    compareEntries(*read, written);
    // Reads the same entry by the other route, since a list and a single lookup must give the same
    // fields.
    const std::vector<JournalEntry> page = journal.page({}, 0, 10);
    QCOMPARE(page.size(), size_t{1});
    compareEntries(page.front(), written);
    QVERIFY(!journal.entry(*id + 1).has_value());
}

void TestChangeJournal::entriesOutliveTheConnection() {
    qint64 first = 0;
    {
        ChangeJournal journal(journalPath());
        QVERIFY(journal.open());
        first = journal.append(entryOf(change(api::AppliedChange::Kind::Records, u"a.test"_s, {}), u"one"_s)).value();
    }
    // The first connection was closed at the end of the block above, so what is read here can only
    // come from the file.
    ChangeJournal again(journalPath());
    QVERIFY2(again.open(), qPrintable(again.lastError()));
    QCOMPARE(again.entry(first)->words, u"one"_s);
    const qint64 second =
        again.append(entryOf(change(api::AppliedChange::Kind::Records, u"a.test"_s, {}), u"two"_s)).value();
    // Ids must go on rising after a reopen, because the order of pages rests on them.
    QVERIFY(second > first);
    QCOMPARE(idsOf(again.page({}, 0, 10)), (std::vector<qint64>{second, first}));
}

// The child opens its own connection and the parent opens one only after the child is dead, so no
// SQLite connection crosses the fork. The child uses no QVERIFY, which would return into a second
// copy of the test run.
void TestChangeJournal::entrySurvivesAKilledClient() {
    const QString path = journalPath();
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The client: it appends and is killed at once, with no chance to close anything.
        ChangeJournal journal(path);
        const bool written =
            journal.open() &&
            journal.append(entryOf(change(api::AppliedChange::Kind::Records, u"a.test"_s, {}), u"kept"_s));
        // _exit() ends the child without destructors or exit handlers. Code 3 stands for a failed
        // write and 4 for a kill that did not take effect, and both make WIFSIGNALED false in the
        // parent.
        if (!written) {
            ::_exit(3);
        }
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Shows that the child got past its write and died by the signal, so an empty journal below
    // would mean a lost entry and not a failed append.
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGKILL);
    ChangeJournal journal(path);
    QVERIFY2(journal.open(), qPrintable(journal.lastError()));
    const std::vector<JournalEntry> entries = journal.page({}, 0, 10);
    QCOMPARE(entries.size(), size_t{1});
    QCOMPARE(entries.front().words, u"kept"_s);
}

std::vector<qint64> TestChangeJournal::appendFilterFixture(ChangeJournal& journal) {
    using Kind = api::AppliedChange::Kind;
    const std::vector<JournalEntry> entries{
        entryOf(change(Kind::Records, u"alpha.test"_s, {{u"www.alpha.test"_s, u"A"_s, {}, rrset(60, {})}}),
                u"Added record www"_s),
        entryOf(change(Kind::Records, u"beta.test"_s, {{u"mail.beta.test"_s, u"MX"_s, rrset(60, {}), rrset(300, {})}}),
                u"Changed TTL to 300"_s),
        entryOf(change(Kind::Records, u"Gamma.Test"_s, {{u"_sip._tcp.gamma.test"_s, u"SRV"_s, rrset(60, {}), {}}}),
                u"Removed 100% of old"_s),
        entryOf(change(Kind::Records, u"beta.test"_s, {}, {{u"X-VARNEL-COMMENT"_s, {}, u"note"_s}}),
                u"Zone comment set"_s),
        entryOf(change(Kind::Dnssec, u"alpha.test"_s, {}, {}, u"Signed zone alpha.test"_s), u"Signed"_s),
    };
    std::vector<qint64> ids;
    for (const JournalEntry& entry : entries) {
        // A failed append leaves 0 in its place, so the positions still match the entries 1 to 5.
        ids.push_back(journal.append(entry).value_or(0));
    }
    return ids;
}

void TestChangeJournal::filterFindsTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");  // the fixture's entries, 1 to 5, newest first

    QTest::newRow("empty: all") << QString() << QList<int>{5, 4, 3, 2, 1};
    QTest::newRow("zone") << u"beta.test"_s << QList<int>{4, 2};
    QTest::newRow("zone in any case") << u"GAMMA.test"_s << QList<int>{3};
    QTest::newRow("a name") << u"www.alpha"_s << QList<int>{1};
    // Entry 3 is found through "_sip._tcp.gamma.test SRV": name and type are searched as one text
    // with a blank between them, in any case.
    QTest::newRow("a type") << u" srv"_s << QList<int>{3};
    QTest::newRow("name and type") << u"mail.beta.test mx"_s << QList<int>{2};
    QTest::newRow("words") << u"ttl to"_s << QList<int>{2};
    QTest::newRow("words in any case") << u"ADDED RECORD"_s << QList<int>{1};
    QTest::newRow("setting") << u"x-varnel"_s << QList<int>{4};
    // The words of entry 5 are only "Signed", so the match has to come from its dnssecWords.
    QTest::newRow("dnssec words") << u"signed zone"_s << QList<int>{5};
    // As an SQL wildcard this would match all five entries; taken literally it is found only in
    // "Removed 100% of old".
    QTest::newRow("percent taken literally") << u"%"_s << QList<int>{3};
    QTest::newRow("percent inside") << u"100% of"_s << QList<int>{3};
    QTest::newRow("underscore taken literally") << u"_"_s << QList<int>{3};
    // With the underscore as a wildcard, "a_t" would match the "a.t" in "alpha.test" and the other
    // zones.
    QTest::newRow("underscore is no wildcard") << u"a_t"_s << QList<int>{};
    QTest::newRow("backslash") << u"\\"_s << QList<int>{};
    QTest::newRow("quote") << u"'"_s << QList<int>{};
    // Very short texts have to work as well: "mx" is found as the type in entry 2, "w" in the
    // "www" of entry 1.
    QTest::newRow("two characters") << u"mx"_s << QList<int>{2};
    QTest::newRow("one character") << u"w"_s << QList<int>{1};
    QTest::newRow("quote in the text") << u"\"signed"_s << QList<int>{};
    // Entry 1 has the zone "alpha.test" and a name starting with "www", but a match must not run
    // from one part into the next.
    QTest::newRow("not across parts") << u"test www"_s << QList<int>{};
    QTest::newRow("nothing") << u"nowhere"_s << QList<int>{};
}

void TestChangeJournal::filterFindsTheText() {
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    ChangeJournal journal(journalPath());
    QVERIFY(journal.open());
    const std::vector<qint64> ids = appendFilterFixture(journal);
    std::vector<qint64> wanted;
    for (const int number : expected) {
        // The rows count entries from 1 while ids counts from 0, so 3 stands for ids[2].
        wanted.push_back(ids[static_cast<size_t>(number - 1)]);
    }
    JournalFilter filter;
    filter.text = text;
    QCOMPARE(idsOf(journal.page(filter, 0, 100)), wanted);
    // page() gives an empty list on failure too, so only this tells "nothing found" from a query
    // that went wrong.
    QVERIFY(journal.lastError().isEmpty());
}

void TestChangeJournal::filterByServer() {
    ChangeJournal journal(journalPath());
    QVERIFY(journal.open());
    const auto records = change(api::AppliedChange::Kind::Records, u"a.test"_s, {});
    const qint64 one = journal.append(entryOf(records, u"one"_s, u"127.0.0.1"_s, 8081)).value();
    journal.append(entryOf(records, u"other port"_s, u"127.0.0.1"_s, 8082));
    journal.append(entryOf(records, u"other server"_s, u"127.0.0.2"_s, 8081));
    const qint64 four = journal.append(entryOf(records, u"four"_s, u"127.0.0.1"_s, 8081)).value();
    JournalFilter filter;
    filter.server = u"127.0.0.1"_s;
    filter.port = 8081;
    // Both the server and the port have to match: each of the two entries left out differs in just
    // one of them.
    QCOMPARE(idsOf(journal.page(filter, 0, 10)), (std::vector<qint64>{four, one}));
    // The text narrows the server filter instead of replacing it, so "one" drops out and "four"
    // stays.
    filter.text = u"four"_s;
    QCOMPARE(idsOf(journal.page(filter, 0, 10)), (std::vector<qint64>{four}));
}

void TestChangeJournal::pagesFollowEachOther() {
    ChangeJournal journal(journalPath());
    QVERIFY(journal.open());
    std::vector<JournalEntry> entries;
    for (int i = 0; i < 25; ++i) {
        entries.push_back(
            entryOf(change(api::AppliedChange::Kind::Records, u"z%1.test"_s.arg(i % 2), {}), u"entry %1"_s.arg(i)));
    }
    QVERIFY2(journal.appendAll(entries), qPrintable(journal.lastError()));

    std::vector<qint64> all;
    // 0 asks for the newest page; after that, the last id of a page is the bound for the next,
    // which holds only smaller ids.
    qint64 before = 0;
    std::vector<size_t> sizes;
    for (;;) {
        const std::vector<JournalEntry> page = journal.page({}, before, 10);
        if (page.empty()) {
            break;
        }
        sizes.push_back(page.size());
        for (const JournalEntry& entry : page) {
            // Checks the order across page borders as well, and ends the loop should a page ever
            // repeat.
            QVERIFY(all.empty() || entry.id < all.back());
            all.push_back(entry.id);
        }
        before = page.back().id;
    }
    // 25 entries in pages of 10 give 10, 10 and 5; the empty page after them ends the loop and is
    // not counted.
    QCOMPARE(sizes, (std::vector<size_t>{10, 10, 5}));
    QCOMPARE(all.size(), size_t{25});

    JournalFilter filter;
    filter.text = u"z1.test"_s;
    const std::vector<JournalEntry> first = journal.page(filter, 0, 5);
    const std::vector<JournalEntry> second = journal.page(filter, first.back().id, 100);
    // i % 2 is 1 for 1, 3, up to 23, which makes 12 entries of z1.test: 5 on the first page and 7
    // on the second. Paging has to count matches, not rows passed over.
    QCOMPARE(first.size() + second.size(), size_t{12});
    QVERIFY(second.front().id < first.back().id);
}

void TestChangeJournal::marksChangeTheState() {
    ChangeJournal journal(journalPath());
    QVERIFY(journal.open());
    const auto records = change(api::AppliedChange::Kind::Records, u"a.test"_s, {});
    const qint64 id = journal.append(entryOf(records, u"change"_s)).value();
    const qint64 undo = journal.append(entryOf(records, u"undo"_s)).value();

    QVERIFY(journal.markUndone(id, undo));
    QCOMPARE(journal.entry(id)->state, JournalEntry::State::Undone);
    QCOMPARE(journal.entry(id)->undoneBy, undo);

    // Going back to Applied also has to clear undoneBy, just as it clears overwrittenAt further
    // down; otherwise a stale mark would stay with the entry.
    QVERIFY(journal.markApplied(id));
    QCOMPARE(journal.entry(id)->state, JournalEntry::State::Applied);
    QCOMPARE(journal.entry(id)->undoneBy, qint64{0});

    const QDateTime at(QDate(2026, 12, 18), QTime(10, 31, 2), Qt::UTC);
    QVERIFY(journal.markOverwritten(id, at));
    QCOMPARE(journal.entry(id)->state, JournalEntry::State::Overwritten);
    QCOMPARE(journal.entry(id)->overwrittenAt, at);
    // Marking one entry must leave the other one alone, even though it was named as the undo.
    QCOMPARE(journal.entry(undo)->state, JournalEntry::State::Applied);

    QVERIFY(journal.markApplied(id));
    QVERIFY(!journal.entry(id)->overwrittenAt.isValid());

    // No entry has this id, and a mark that changes nothing has to report false rather than
    // success.
    QVERIFY(!journal.markUndone(undo + 100, undo));
    QVERIFY(!journal.markApplied(undo + 100));
    QVERIFY(!journal.markOverwritten(undo + 100, at));
}

void TestChangeJournal::recentOfZoneIsNewestFirst() {
    ChangeJournal journal(journalPath());
    QVERIFY(journal.open());
    const auto ofZone = [](const QString& zone) { return change(api::AppliedChange::Kind::Records, zone, {}); };
    const qint64 first = journal.append(entryOf(ofZone(u"a.test"_s), u"1"_s)).value();
    journal.append(entryOf(ofZone(u"b.test"_s), u"2"_s));
    // The zone is written in another case and still belongs to a.test, while the entries with
    // another server or port do not.
    const qint64 third = journal.append(entryOf(ofZone(u"A.Test"_s), u"3"_s)).value();
    journal.append(entryOf(ofZone(u"a.test"_s), u"other server"_s, u"127.0.0.2"_s));
    journal.append(entryOf(ofZone(u"a.test"_s), u"other port"_s, u"127.0.0.1"_s, 9000));
    const qint64 sixth = journal.append(entryOf(ofZone(u"a.test"_s), u"6"_s)).value();

    QCOMPARE(idsOf(journal.recentOfZone(u"127.0.0.1"_s, 8081, u"a.test"_s, 10)),
             (std::vector<qint64>{sixth, third, first}));
    // The limit cuts off the oldest entries: of sixth, third and first, the first goes.
    QCOMPARE(idsOf(journal.recentOfZone(u"127.0.0.1"_s, 8081, u"a.test"_s, 2)), (std::vector<qint64>{sixth, third}));
    QVERIFY(journal.recentOfZone(u"127.0.0.1"_s, 8081, u"c.test"_s, 10).empty());
}

// A writer thread and this one each open their own ChangeJournal on the same file. The reader
// polls while the writer appends, and checks that every finished append is visible at once.
void TestChangeJournal::readerSeesWhatAnotherThreadWrites() {
    constexpr int Entries = 60;
    const QString path = journalPath();
    std::atomic<int> written{0};
    std::atomic<bool> failed{false};
    QString writerError;  // written by the writer before it sets failed, read after the join
    std::thread writer([&] {
        ChangeJournal journal(path);
        if (!journal.open()) {
            writerError = journal.lastError();
            failed = true;
            return;
        }
        for (int i = 0; i < Entries; ++i) {
            if (!journal.append(
                    entryOf(change(api::AppliedChange::Kind::Records, u"a.test"_s, {}), u"entry %1"_s.arg(i)))) {
                writerError = journal.lastError();
                failed = true;
                return;
            }
            // Counted only after append() has returned, so the count never runs ahead of what is
            // stored.
            ++written;
        }
    });
    ChangeJournal reader(path);
    // The result is kept and checked after the join: a QVERIFY that returned here would destroy a
    // running std::thread, which ends the whole program.
    bool opened = reader.open();
    QString openError = reader.lastError();
    // Both may make the database at once: whichever comes second waits for the first.
    size_t seen = 0;
    bool ordered = true;
    while (opened && written < Entries && !failed) {
        // Read before the page is fetched, so it is a lower bound: with 12 counted, the page may
        // show 12 or more entries, but not 11.
        const size_t before = static_cast<size_t>(written.load());
        const std::vector<JournalEntry> page = reader.page({}, 0, Entries);
        seen = page.size();
        // Pages come newest first, so read backwards the ids have to rise.
        ordered = ordered && seen >= before &&
                  std::is_sorted(page.rbegin(), page.rend(), [](auto& a, auto& b) { return a.id < b.id; });
    }
    writer.join();
    QVERIFY2(opened, qPrintable(openError));
    QVERIFY2(!failed, qPrintable(writerError));
    QVERIFY(ordered);
    QVERIFY(reader.lastError().isEmpty());
    // The limit is twice the number written, so that surplus entries would show up too.
    QCOMPARE(reader.page({}, 0, Entries * 2).size(), size_t{Entries});
    Q_UNUSED(seen);
}

void TestChangeJournal::folderThatCannotBeMadeFails() {
    // A plain file where the folder should be: no one can make a folder inside it, root included.
    QFile blocker(m_folder->filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ChangeJournal journal(m_folder->filePath(u"blocker/journal/journal.sqlite"_s));
    QVERIFY(!journal.open());
    QVERIFY(!journal.isOpen());
    QVERIFY2(journal.lastError().contains(u"folder"_s), qPrintable(journal.lastError()));
    // A journal that failed to open must still answer calls, with an empty result instead of a
    // crash.
    QVERIFY(!journal.append(entryOf(change(api::AppliedChange::Kind::Records, u"a.test"_s, {}), u"x"_s)));
    QVERIFY(journal.page({}, 0, 10).empty());
}

void TestChangeJournal::garbageFileFails() {
    // open() has not run yet, so the folder for the file has to be made here.
    QDir().mkpath(QFileInfo(journalPath()).absolutePath());
    QFile file(journalPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file must not be empty, as SQLite takes an empty file for a new database and would open
    // it.
    file.write(QByteArray("this is no database, only text that fills more than the header of one. ").repeated(100));
    file.close();
    ChangeJournal journal(journalPath());
    QVERIFY(!journal.open());
    QVERIFY2(journal.lastError().contains(u"damaged"_s), qPrintable(journal.lastError()));
    QVERIFY(!journal.append(entryOf(change(api::AppliedChange::Kind::Records, u"a.test"_s, {}), u"x"_s)));
    QVERIFY(!journal.markApplied(1));
    QVERIFY(!journal.entry(1));
    QVERIFY(journal.recentOfZone(u"127.0.0.1"_s, 8081, u"a.test"_s, 5).empty());
}

void TestChangeJournal::readOnlyFileFails() {
    {
        ChangeJournal journal(journalPath());
        QVERIFY(journal.open());
        QVERIFY(journal.append(entryOf(change(api::AppliedChange::Kind::Records, u"a.test"_s, {}), u"x"_s)));
    }
    if (!makeUnwritable(journalPath())) {
        // The mode bits may have changed even though the flag could not be set, so they are put
        // back before the test is skipped.
        makeWritable(journalPath());
        QSKIP("This system does not let the test make a file that root cannot write");
    }
    ChangeJournal journal(journalPath());
    const bool opened = journal.open();
    const QString error = journal.lastError();
    // Comes before the checks, since a failing QVERIFY returns at once and would leave behind a
    // file that the temporary folder cannot delete.
    makeWritable(journalPath());
    QVERIFY(!opened);
    QVERIFY2(error.contains(u"read-only"_s), qPrintable(error));
}

void TestChangeJournal::newerJournalIsLeftAlone() {
    {
        ChangeJournal journal(journalPath());
        QVERIFY(journal.open());
    }
    // user_version is a number SQLite keeps for the application's use. Setting it to 99 from
    // outside, with the journal closed, poses as a later schema; the test needs the sqlite3
    // program on the path.
    QProcess sqlite;
    sqlite.start(u"sqlite3"_s, {journalPath(), u"PRAGMA user_version = 99;"_s});
    QVERIFY(sqlite.waitForFinished(30000));
    QCOMPARE(sqlite.exitCode(), 0);
    ChangeJournal journal(journalPath());
    QVERIFY(!journal.open());
    QVERIFY2(journal.lastError().contains(u"newer"_s), qPrintable(journal.lastError()));
}

void TestChangeJournal::unreadableChangeIsStillListed() {
    std::vector<qint64> ids;
    {
        ChangeJournal journal(journalPath());
        QVERIFY(journal.open());
        for (const QString& words : {u"one"_s, u"two"_s, u"three"_s}) {
            ids.push_back(journal
                              .append(entryOf(change(api::AppliedChange::Kind::Records, u"a.test"_s,
                                                     {{u"www.a.test"_s, u"A"_s, {}, rrset(60, {})}}),
                                              words))
                              .value());
        }
    }
    QProcess sqlite;
    // Replaces only the stored change of the middle entry and leaves its other columns alone, so
    // the neighbours on both sides show whether one bad row spoils the list.
    sqlite.start(u"sqlite3"_s,
                 {journalPath(),
                  u"UPDATE entries SET change = '{\"k\":\"from a later version\"}' WHERE id = %1;"_s.arg(ids[1])});
    QVERIFY(sqlite.waitForFinished(30000));
    QCOMPARE(sqlite.exitCode(), 0);
    ChangeJournal journal(journalPath());
    QVERIFY(journal.open());
    const std::vector<JournalEntry> entries = journal.page({}, 0, 3);
    QCOMPARE(idsOf(entries), (std::vector<qint64>{ids[2], ids[1], ids[0]}));
    // The words are still there although the change cannot be read, and the change itself comes
    // back without RRsets. Index 1 is the middle entry in either order.
    QCOMPARE(entries[1].words, u"two"_s);
    QVERIFY(entries[1].change.rrsets.empty());
    QCOMPARE(entries[0].change.rrsets.size(), size_t{1});
}

QTEST_GUILESS_MAIN(TestChangeJournal)
#include "tst_changejournal.moc"
