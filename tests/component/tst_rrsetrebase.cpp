/*
 * Drives RRsetRebase with small cases written as plain strings. Helpers turn the strings into a
 * ServerRRset and into edits, and turn the resulting records back into strings for comparison. One
 * test applies edits to a freshly read set and expects either a conflict or the merged list. The
 * other applies the edits first, then asks whether a set read after the write still bears them
 * out, and in which spelling.
 */
#include "component/zone/RRsetRebase.h"

#include <QTest>

using namespace Qt::StringLiterals;
using component::RRsetRebase;
using component::ServerRRset;
using Edit = RRsetRebase::Edit;
using Kind = RRsetRebase::Edit::Kind;

// QTest keeps column values as meta-types, so addColumn and QFETCH need this declaration ahead of
// them, outside any namespace.
Q_DECLARE_METATYPE(std::vector<Edit>)

namespace {

// A record out of service is written with " off" after its content.
const QString Off = u" off"_s;

// An empty list stands for an RRset the server does not have, so found is false. The suffix
// becomes the disabled flag: "20 mx2.a.test. off" gives the content "20 mx2.a.test." with the flag
// set.
ServerRRset rrset(const QStringList& contents) {
    ServerRRset result;
    result.found = !contents.isEmpty();
    result.ttl = 300;
    for (const QString& content : contents) {
        const bool off = content.endsWith(Off);
        result.records.push_back({off ? content.chopped(Off.size()) : content, off});
    }
    return result;
}

// The inverse of rrset(). Comparing these strings checks content, order and service state at once;
// the TTL is not compared.
QStringList contents(const std::vector<ServerRRset::Record>& records) {
    QStringList result;
    for (const ServerRRset::Record& record : records) {
        result << record.content + (record.disabled ? Off : QString());
    }
    return result;
}

Edit add(const QString& content) {
    return {Kind::Add, {}, content, false, 0};
}

// The last member is left out here, while switchService() sets it to true. Without it the false
// before it does not put a record back in service, as the row about a change of data alone shows.
Edit change(const QString& from, const QString& to) {
    return {Kind::Change, from, to, false, 0};
}

Edit remove(const QString& content) {
    return {Kind::Remove, content, {}, false, 0};
}

// A change that takes the record out of service (off) or back into it, with its data changed from -> to.
Edit switchService(const QString& from, const QString& to, bool off) {
    // The final true makes the off value count. With from equal to to, only the service state
    // changes.
    return {Kind::Change, from, to, off, 0, true};
}

}  // namespace

// The user's changes applied to an RRset as the server holds it now, and the check after the write.
class TestRRsetRebase : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the server's list, the edits, the expected list and whether a conflict is
    // expected. Order matters: an added record goes to the end, a changed one keeps its place.
    // Conflict rows leave the result empty because it is not compared.
    void apply_data() {
        QTest::addColumn<QStringList>("fresh");
        QTest::addColumn<std::vector<Edit>>("edits");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<bool>("conflict");
        const QStringList two{u"10 mx1.a.test."_s, u"20 mx2.a.test."_s};
        QTest::newRow("add beside a record added elsewhere")
            << QStringList{u"10 mx1.a.test."_s, u"30 mx3.a.test."_s} << std::vector{add(u"20 mx2.a.test."_s)}
            << QStringList{u"10 mx1.a.test."_s, u"30 mx3.a.test."_s, u"20 mx2.a.test."_s} << false;
        // Host names ignore letter case, so MX2 matches the record that is there. No duplicate
        // appears and the server's spelling stays.
        QTest::newRow("add of what is there already, spelled otherwise")
            << two << std::vector{add(u"20 MX2.a.test."_s)} << two << false;
        QTest::newRow("change found by its data")
            << two << std::vector{change(u"20 mx2.a.test."_s, u"25 mx2.a.test."_s)}
            << QStringList{u"10 mx1.a.test."_s, u"25 mx2.a.test."_s} << false;
        // The old record is gone but the wanted one is present, so the change counts as done and
        // is no conflict.
        QTest::newRow("change there already") << QStringList{u"10 mx1.a.test."_s, u"25 mx2.a.test."_s}
                                              << std::vector{change(u"20 mx2.a.test."_s, u"25 mx2.a.test."_s)}
                                              << QStringList{u"10 mx1.a.test."_s, u"25 mx2.a.test."_s} << false;
        // The edit goes from 20 to 25, but the server now has 21. Neither text is found, so
        // applying it would overwrite someone else's change.
        QTest::newRow("change of a record changed elsewhere")
            << QStringList{u"10 mx1.a.test."_s, u"21 mx2.a.test."_s}
            << std::vector{change(u"20 mx2.a.test."_s, u"25 mx2.a.test."_s)} << QStringList() << true;
        // An RRset holds no duplicates, so the two records become one.
        QTest::newRow("change onto another record")
            << two << std::vector{change(u"20 mx2.a.test."_s, u"10 mx1.a.test."_s)} << QStringList{u"10 mx1.a.test."_s}
            << false;
        QTest::newRow("removal") << two << std::vector{remove(u"10 mx1.a.test."_s)} << QStringList{u"20 mx2.a.test."_s}
                                 << false;
        // The record to remove now reads 11 instead of 10. Unlike an add of something present, a
        // removal that finds no match is a conflict.
        QTest::newRow("removal of a record changed elsewhere")
            << QStringList{u"11 mx1.a.test."_s} << std::vector{remove(u"10 mx1.a.test."_s)} << QStringList() << true;
        // The new text stands for the same data as the old: it is still the one record, never dropped.
        QTest::newRow("change of letter case only")
            << two << std::vector{change(u"20 mx2.a.test."_s, u"20 MX2.a.test."_s)}
            << QStringList{u"10 mx1.a.test."_s, u"20 MX2.a.test."_s} << false;
        QTest::newRow("taken out of service")
            << two << std::vector{switchService(u"20 mx2.a.test."_s, u"20 mx2.a.test."_s, true)}
            << QStringList{u"10 mx1.a.test."_s, u"20 mx2.a.test. off"_s} << false;
        // Edits name a record by its data without the suffix, so one out of service is still
        // found. Here both its data and its state change.
        QTest::newRow("out of service, changed and back in service")
            << QStringList{u"10 mx1.a.test."_s, u"20 mx2.a.test. off"_s}
            << std::vector{switchService(u"20 mx2.a.test."_s, u"30 mx2.a.test."_s, false)}
            << QStringList{u"10 mx1.a.test."_s, u"30 mx2.a.test."_s} << false;
        QTest::newRow("a change of data alone leaves a record out of service so")
            << QStringList{u"10 mx1.a.test."_s, u"20 mx2.a.test. off"_s}
            << std::vector{change(u"20 mx2.a.test."_s, u"30 mx2.a.test."_s)}
            << QStringList{u"10 mx1.a.test."_s, u"30 mx2.a.test. off"_s} << false;
        QTest::newRow("removal of a record out of service")
            << QStringList{u"10 mx1.a.test."_s, u"20 mx2.a.test. off"_s} << std::vector{remove(u"20 mx2.a.test."_s)}
            << QStringList{u"10 mx1.a.test."_s} << false;
    }

    void apply() {
        QFETCH(QStringList, fresh);
        QFETCH(std::vector<Edit>, edits);
        QFETCH(bool, conflict);
        RRsetRebase rebase(u"MX"_s, rrset(fresh));
        // A value returned by apply() means a conflict; an empty result means that records() has
        // the merged list.
        QCOMPARE(rebase.apply(edits).has_value(), conflict);
        if (!conflict) {
            QTEST(contents(rebase.records()), "result");
        }
    }

    // The after column is the set read once the write is over. The spelling column is the server's
    // own text for the edited record, without the suffix, and is empty where the edit did not
    // hold.
    void holds_data() {
        QTest::addColumn<QString>("mnemonic");
        QTest::addColumn<QStringList>("fresh");
        QTest::addColumn<std::vector<Edit>>("edits");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("spelling");
        QTest::newRow("written as sent") << u"A"_s << QStringList{u"192.0.2.1"_s}
                                         << std::vector{change(u"192.0.2.1"_s, u"192.0.2.2"_s)}
                                         << QStringList{u"192.0.2.2"_s} << true << u"192.0.2.2"_s;
        QTest::newRow("a gateway answered, the server holds the old record")
            << u"A"_s << QStringList{u"192.0.2.1"_s} << std::vector{change(u"192.0.2.1"_s, u"192.0.2.2"_s)}
            << QStringList{u"192.0.2.1"_s} << false << QString();
        // Both texts are the same address, so the edit holds, and the server's shorter form is the
        // one reported.
        QTest::newRow("address in the server's own form")
            << u"AAAA"_s << QStringList{u"2001:db8::1"_s} << std::vector{change(u"2001:db8::1"_s, u"2001:DB8:0::2"_s)}
            << QStringList{u"2001:db8::2"_s} << true << u"2001:db8::2"_s;
        // "1 2" was sent and "01 2" came back. The set had one record before and has one after, so
        // it is taken as ours in another spelling.
        QTest::newRow("lone record respelled")
            << u"X-OWN"_s << QStringList{u"5 6"_s} << std::vector{change(u"5 6"_s, u"1 2"_s)} << QStringList{u"01 2"_s}
            << true << u"01 2"_s;
        // Extra records from others do no harm; only the edited one has to be there.
        QTest::newRow("a later write added a record")
            << u"A"_s << QStringList{u"192.0.2.1"_s} << std::vector{add(u"192.0.2.2"_s)}
            << QStringList{u"192.0.2.1"_s, u"192.0.2.2"_s, u"192.0.2.3"_s} << true << u"192.0.2.2"_s;
        QTest::newRow("add overwritten by another write")
            << u"A"_s << QStringList{u"192.0.2.1"_s} << std::vector{add(u"192.0.2.2"_s)}
            << QStringList{u"192.0.2.1"_s, u"192.0.2.3"_s} << false << QString();
        // The first record of a name, where the write failed and another writer's record came instead: not ours
        // spelled otherwise.
        QTest::newRow("first add failed, another writer's came")
            << u"A"_s << QStringList() << std::vector{add(u"192.0.2.2"_s)} << QStringList{u"192.0.2.3"_s} << false
            << QString();
        QTest::newRow("removal undone") << u"A"_s << QStringList{u"192.0.2.1"_s, u"192.0.2.2"_s}
                                        << std::vector{remove(u"192.0.2.2"_s)}
                                        << QStringList{u"192.0.2.1"_s, u"192.0.2.2"_s} << false << QString();
        QTest::newRow("taken out of service")
            << u"A"_s << QStringList{u"192.0.2.1"_s} << std::vector{switchService(u"192.0.2.1"_s, u"192.0.2.1"_s, true)}
            << QStringList{u"192.0.2.1 off"_s} << true << u"192.0.2.1"_s;
        // The data matches but the service state does not, so matching content alone is not
        // enough.
        QTest::newRow("still in service after the write")
            << u"A"_s << QStringList{u"192.0.2.1"_s} << std::vector{switchService(u"192.0.2.1"_s, u"192.0.2.1"_s, true)}
            << QStringList{u"192.0.2.1"_s} << false << QString();
        // The lone record passes as a respelling of "1 2", yet the edit wanted it in service, so
        // it does not hold.
        QTest::newRow("respelled, yet still out of service")
            << u"X-OWN"_s << QStringList{u"5 6 off"_s} << std::vector{switchService(u"5 6"_s, u"1 2"_s, false)}
            << QStringList{u"01 2 off"_s} << false << QString();
    }

    void holds() {
        QFETCH(QString, mnemonic);
        QFETCH(QStringList, fresh);
        QFETCH(std::vector<Edit>, edits);
        QFETCH(QStringList, after);
        RRsetRebase rebase(mnemonic, rrset(fresh));
        // holds() is asked about edits already applied to the same object, so a row that conflicts
        // here fails at once.
        QVERIFY(!rebase.apply(edits));
        std::vector<QString> spelling;
        QTEST(rebase.holds(edits, rrset(after), &spelling), "held");
        // Each row has a single edit, so the first entry belongs to it. An entry is expected even
        // when the edit did not hold.
        QTEST(spelling.front(), "spelling");
    }
};

QTEST_GUILESS_MAIN(TestRRsetRebase)
#include "tst_rrsetrebase.moc"
