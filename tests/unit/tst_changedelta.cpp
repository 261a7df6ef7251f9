/*
 * Tests ChangeDelta, the difference between two states of an RRset, through tables of short texts.
 * state() turns each text into an RRsetState and change() pairs two of them; a ChangeDelta built
 * from the pair is then asked whether a later state still holds it, is stripped of what a later
 * change took over, or is applied again onto another state. Qt Test calls each test once for every
 * row of the _data slot of the same name, so a new case needs only a new row.
 */
#include "journal/ChangeDelta.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// "ttl|rec1,rec2!|comment": records with "!" are out of service; "-" is an RRset the server does not hold.
api::RRsetState state(const QString& text) {
    // Gives a default-built state, which is not the same as an RRset that exists without records,
    // written "300|".
    if (text == u"-"_s) {
        return {};
    }
    const QStringList parts = text.split(u'|');
    api::RRsetState result;
    result.exists = true;
    result.ttl = parts.value(0).toInt();
    for (const QString& record : parts.value(1).split(u',', Qt::SkipEmptyParts)) {
        const bool off = record.endsWith(u'!');
        result.records.push_back({off ? record.chopped(1) : record, off});
    }
    result.comment = parts.value(2);
    return result;
}

// The name is the same for every change, so two deltas built here always concern the same name.
api::RRsetChange change(const QString& before, const QString& after, const QString& type = u"A"_s) {
    return api::RRsetChange{u"www.a.test"_s, type, state(before), state(after)};
}

}  // namespace

// What one change did to one RRset, element by element: whether a later state still shows it, what a later change of
// the same user takes over, and the change made again onto what the server holds by then.
class TestChangeDelta : public QObject {
    Q_OBJECT

private slots:
    void heldBy_data();
    void heldBy();
    void laterChangeOfTheUserIsNotAnOverwrite_data();
    void laterChangeOfTheUserIsNotAnOverwrite();
    void reappliedOnto_data();
    void reappliedOnto();
};

void TestChangeDelta::heldBy_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("held");

    QTest::newRow("add kept, other's record beside")
        << u"A"_s << u"300|1.1.1.1"_s << u"300|1.1.1.1,2.2.2.2"_s << u"300|1.1.1.1,2.2.2.2,3.3.3.3"_s << true;
    QTest::newRow("add dropped by another writer")
        << u"A"_s << u"300|1.1.1.1"_s << u"300|1.1.1.1,2.2.2.2"_s << u"300|1.1.1.1,3.3.3.3"_s << false;
    QTest::newRow("removal undone by another writer")
        << u"A"_s << u"300|1.1.1.1,2.2.2.2"_s << u"300|1.1.1.1"_s << u"300|1.1.1.1,2.2.2.2"_s << false;
    QTest::newRow("removal of the RRset held") << u"A"_s << u"300|1.1.1.1"_s << u"-"_s << u"-"_s << true;
    QTest::newRow("RRset removed, another writer added a new record")
        << u"A"_s << u"300|1.1.1.1"_s << u"-"_s << u"60|9.9.9.9"_s << true;
    QTest::newRow("TTL set by us, changed by another")
        << u"A"_s << u"300|1.1.1.1"_s << u"60|1.1.1.1"_s << u"300|1.1.1.1"_s << false;
    // The TTL is 300 both before and after, so it is no element of this change and may become 60
    // without a loss.
    QTest::newRow("TTL untouched by us, changed by another")
        << u"A"_s << u"300|1.1.1.1"_s << u"300|1.1.1.1,2.2.2.2"_s << u"60|1.1.1.1,2.2.2.2"_s << true;
    QTest::newRow("disabled by us, enabled by another")
        << u"A"_s << u"300|1.1.1.1"_s << u"300|1.1.1.1!"_s << u"300|1.1.1.1"_s << false;
    QTest::newRow("comment set by us, changed by another")
        << u"A"_s << u"300|1.1.1.1|old"_s << u"300|1.1.1.1|ours"_s << u"300|1.1.1.1|theirs"_s << false;
    // The change moved the serial from 1 to 2 and the server is at 7, yet nothing else differs:
    // the serial alone must not count as an element.
    QTest::newRow("SOA serial moved on: no change of ours gone")
        << u"SOA"_s << u"3600|ns.a.test. h.a.test. 1 10800 3600 604800 3600"_s
        << u"3600|ns.a.test. h.a.test. 2 10800 3600 604800 3600"_s
        << u"3600|ns.a.test. h.a.test. 7 10800 3600 604800 3600"_s << true;
    // Here the last field went from 3600 to 60 and is back at 3600, which is a real loss beside
    // the serial.
    QTest::newRow("SOA field set by us, changed by another")
        << u"SOA"_s << u"3600|ns.a.test. h.a.test. 1 10800 3600 604800 3600"_s
        << u"3600|ns.a.test. h.a.test. 2 10800 3600 604800 60"_s
        << u"3600|ns.a.test. h.a.test. 3 10800 3600 604800 3600"_s << false;
}

void TestChangeDelta::heldBy() {
    QFETCH(QString, type);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, now);
    QFETCH(bool, held);
    QCOMPARE(ChangeDelta(change(before, after, type)).heldBy(state(now)), held);
}

void TestChangeDelta::laterChangeOfTheUserIsNotAnOverwrite_data() {
    QTest::addColumn<QString>("ours");         // "before>after"
    QTest::addColumn<QString>("laterOfOurs");  // "before>after"
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("held");

    QTest::newRow("we added, later we removed it")
        << u"300|1.1.1.1>300|1.1.1.1,2.2.2.2"_s << u"300|1.1.1.1,2.2.2.2>300|1.1.1.1"_s << u"300|1.1.1.1"_s << true;
    QTest::newRow("we added two, later we removed one; the other gone")
        << u"300|1.1.1.1>300|1.1.1.1,2.2.2.2,3.3.3.3"_s << u"300|1.1.1.1,2.2.2.2,3.3.3.3>300|1.1.1.1,3.3.3.3"_s
        << u"300|1.1.1.1"_s << false;
    QTest::newRow("we set the TTL, later we set it again")
        << u"300|1.1.1.1>60|1.1.1.1"_s << u"60|1.1.1.1>120|1.1.1.1"_s << u"120|1.1.1.1"_s << true;
    QTest::newRow("we added, later we added another: both must stay")
        << u"300|1.1.1.1>300|1.1.1.1,2.2.2.2"_s << u"300|1.1.1.1,2.2.2.2>300|1.1.1.1,2.2.2.2,3.3.3.3"_s
        << u"300|1.1.1.1,3.3.3.3"_s << false;
}

void TestChangeDelta::laterChangeOfTheUserIsNotAnOverwrite() {
    QFETCH(QString, ours);
    QFETCH(QString, laterOfOurs);
    QFETCH(QString, now);
    QFETCH(bool, held);
    ChangeDelta delta(change(ours.section(u'>', 0, 0), ours.section(u'>', 1)));
    // Changes delta in place, so it has to come before heldBy(): without it, the row where the TTL
    // goes from 60 to 120 would look like an overwrite.
    delta.withoutElementsOf(ChangeDelta(change(laterOfOurs.section(u'>', 0, 0), laterOfOurs.section(u'>', 1))));
    QCOMPARE(delta.heldBy(state(now)), held);
}

void TestChangeDelta::reappliedOnto_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("wanted");

    QTest::newRow("lost add comes back beside the other writer's")
        << u"300|1.1.1.1"_s << u"300|1.1.1.1,2.2.2.2"_s << u"300|1.1.1.1,3.3.3.3"_s << u"300|1.1.1.1,3.3.3.3,2.2.2.2"_s;
    QTest::newRow("undone removal removed again")
        << u"300|1.1.1.1,2.2.2.2"_s << u"300|1.1.1.1"_s << u"300|1.1.1.1,2.2.2.2,4.4.4.4"_s << u"300|1.1.1.1,4.4.4.4"_s;
    QTest::newRow("RRset gone: made again with our record") << u"-"_s << u"300|2.2.2.2"_s << u"-"_s << u"300|2.2.2.2"_s;
    QTest::newRow("our TTL and comment, their record")
        << u"300|1.1.1.1|a"_s << u"60|1.1.1.1|b"_s << u"300|1.1.1.1,5.5.5.5|a"_s << u"60|1.1.1.1,5.5.5.5|b"_s;
    // The record must be replaced, not added a second time beside its enabled form.
    QTest::newRow("our disabled form replaces the served one")
        << u"300|1.1.1.1"_s << u"300|1.1.1.1!"_s << u"300|1.1.1.1"_s << u"300|1.1.1.1!"_s;
    // Once no record is left the result has to be the absent RRset, not an existing one without
    // records.
    QTest::newRow("removing our last record removes the RRset")
        << u"300|1.1.1.1"_s << u"-"_s << u"300|1.1.1.1"_s << u"-"_s;
}

void TestChangeDelta::reappliedOnto() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, now);
    QFETCH(QString, wanted);
    const ChangeDelta delta(change(before, after));
    const api::RRsetState result = delta.reappliedOnto(state(now));
    QVERIFY2(result.sameAs(state(wanted)), qPrintable(u"records: %1"_s.arg(result.records.size())));
    // Ties the two operations together: whatever reappliedOnto() returns must count as holding the
    // change.
    QVERIFY(delta.heldBy(result));
}

QTEST_GUILESS_MAIN(TestChangeDelta)
#include "tst_changedelta.moc"
