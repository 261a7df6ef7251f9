/*
 * Checks zones, records, batches, DNSSEC, search and change reports by running each data row
 * twice, once on a fake connection and once on a client of a started server. A data slot adds its
 * rows through forBoth, which puts the partner's name in the "backend" column, and connection()
 * reads that column back while the row runs. A typical test makes a zone, changes it through one
 * zone object, then reads it again with a new GetZone and compares the result as plain text lines.
 * Expected texts are templates in which {z} is filled in by expand once the row's zone name is
 * known. The server, the connections and the fake live for the whole run, so rows are kept apart
 * by the counter in freshZone, not by a clean-up.
 */
#include "ComponentTestSupport.h"

#include "api/ApiError.h"
#include "fakes/FakeComponent.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace componenttest;

// What the client may rely on from the component, in one table held against both partners it meets: the fake that
// stands in for the component in most tests, and the PowerDNS component on a real pdns_server. Every row states its
// outcome once and runs on each ("fake: ..." and "server: ..."); a fake that drifts from the server fails here.
// Rows go through the api interfaces only, each on zones of its own.
class TestComponentContract : public QObject {
    Q_OBJECT

private slots:
    // QTest finds its work by slot name: initTestCase runs once before the tests, and a slot
    // ending in _data fills the table for the slot of the same name without that ending. Renaming
    // one of a pair without the other leaves the test without its rows, and the first QFETCH then
    // fails.
    void initTestCase();

    void zonesAreListedByGroupInNameOrder_data();
    void zonesAreListedByGroupInNameOrder();
    void newZoneHoldsItsSoaNsAndRecordsInOrder_data();
    void newZoneHoldsItsSoaNsAndRecordsInOrder();
    void savedChangesAreWhatTheServerHolds_data();
    void savedChangesAreWhatTheServerHolds();
    void batchesAreWhatTheServerHolds_data();
    void batchesAreWhatTheServerHolds();
    void refusalsLeaveTheServerAsItWas_data();
    void refusalsLeaveTheServerAsItWas();
    void dnssecChangesAreWhatTheServerHolds_data();
    void dnssecChangesAreWhatTheServerHolds();
    void dnssecRefusalsLeaveTheServerAsItWas_data();
    void dnssecRefusalsLeaveTheServerAsItWas();
    void searchFindsTheSameRecords_data();
    void searchFindsTheSameRecords();
    void writesAreToldAlike_data();
    void writesAreToldAlike();
    void rrsetWritesLandAlike_data();
    void rrsetWritesLandAlike();

private:
    // The row's partner, and a second client of the same server.
    std::shared_ptr<api::_Connection> connection() const;
    std::shared_ptr<api::_Connection> otherClient() const;
    QString freshZone(const QString& stem);
    // A zone made through the interfaces, in the group listed before, with these records ("name type f1|f2"; {z}
    // stands for the zone).
    void makeZone(const QString& zone, qint32 group, const QStringList& records) const;
    QStringList listed(qint32 group, const QStringList& among) const;
    // A zone's DNSSEC in one line, with what the zone list and a zone object tell of it.
    QString describeDnssec(const QString& zone) const;
    void makeSecondaryZone(const QString& zone);

    // Declared ahead of the connections so that it is destroyed after them: members go in reverse
    // order, and the clients are released while the server object still exists.
    PdnsServer m_server;
    // Stands for both clients in the fake rows: connection() and otherClient() hand out this same
    // object.
    std::shared_ptr<FakeComponent> m_fake;
    std::shared_ptr<api::_Connection> m_real;
    // A separate connection to m_server, so that a change made through it reaches m_real only by
    // way of the server.
    std::shared_ptr<api::_Connection> m_realOther;
    // Counts up over the whole run and is not reset between rows, which is what makes the names
    // from freshZone unique.
    int m_zonesMade = 0;
};

namespace {

// The value of the "backend" column that selects the fake. It must stay equal to the first name in
// forBoth's list, because a row whose backend differs from it runs on the server.
const QString Fake = u"fake"_s;

// Adds the row once for each partner, with the same outcome for both.
template <typename... Values>
void forBoth(const QString& name, const Values&... values) {
    // Two rows per call, tagged for example "fake: remove" and "server: remove". The tag is what
    // QTest prints and what selects a single row on the command line.
    for (const QString& backend : {u"fake"_s, u"server"_s}) {
        QTestData& row = QTest::newRow(qPrintable(backend + u": "_s + name));
        // The partner goes in first, so each table must declare its "backend" column before the
        // others. The fold then appends the values from left to right in column order. QTestData
        // checks each value against its column's type, which is why callers write qint32(0) or
        // QStringList() instead of a bare 0 or {}.
        row << backend;
        (row << ... << values);
    }
}

// Takes the list by value, so the shared templates such as StartLines keep their {z} for the next
// row. Each occurrence in a line is replaced: with zone "new-4.test", "{z} NS 3600 ns1.{z}"
// becomes "new-4.test NS 3600 ns1.new-4.test".
QStringList expand(QStringList lines, const QString& zone) {
    for (QString& line : lines) {
        line.replace(u"{z}"_s, zone);
    }
    return lines;
}

// Gives the data fields of a record in their order: "10|mx.{z}" becomes "10" and "mx.{z}". Text
// without a bar comes back as one field, as for an address.
QStringList splitFields(const QString& text) {
    return text.split(u'|');
}

// "name type ttl f1|f2", then " off" for a record out of service and " #comment"; the SOA serial shows as S.
QStringList linesOf(const std::shared_ptr<api::_Zone>& zone) {
    // The order of the records is kept as the zone gives it, without sorting here, so comparing
    // these lines checks the order as well as the content.
    const auto records = zone->get_Records();
    QStringList lines;
    for (qint32 i = 0; i < records->get_Count(); ++i) {
        const auto record = records->get_Item(i);
        QStringList fields = fieldsOf(record);
        // The serial is the third field of the SOA and changes with each save that writes, so a
        // fixed expected line could not name it. Tests that care about it compare serialOf
        // instead. The size check keeps the index valid for an SOA with fewer fields.
        if (record->get_Type() == u"SOA"_s && fields.size() > 2) {
            fields[2] = u"S"_s;
        }
        // The arg overload with several strings fills the places in one pass, so a "%1" inside a
        // record's own data is left as it is. It takes strings only, hence the conversion of the
        // TTL.
        QString line = u"%1 %2 %3 %4"_s.arg(record->get_Name(), record->get_Type(), QString::number(record->get_Ttl()),
                                            fields.join(u'|'));
        if (record->get_Disabled() != 0) {
            line += u" off"_s;
        }
        if (!record->get_Comments().isEmpty()) {
            line += u" #"_s + record->get_Comments();
        }
        lines << line;
    }
    return lines;
}

// Joins the zone's five settings in the order the tables use. An empty comment still keeps its
// place: "ns1.{z}|hostmaster@{z}||3600|3600".
QString settingsOf(const std::shared_ptr<api::_Zone>& zone) {
    return QStringList{zone->get_NameServer(), zone->get_Hostmaster(), zone->get_Comments(),
                       QString::number(zone->get_DefaultTtl()), QString::number(zone->get_MinimumTtl())}
        .join(u'|');
}

// Reads the serial from the first SOA record in the zone object, so it tells the state that object
// holds, which may be older than the server's.
qint64 serialOf(const std::shared_ptr<api::_Zone>& zone) {
    const auto records = zone->get_Records();
    for (qint32 i = 0; i < records->get_Count(); ++i) {
        if (records->get_Item(i)->get_Type() == u"SOA"_s) {
            return records->get_Item(i)->get_Data()->get_Value(2).toLongLong();
        }
    }
    // Below any real serial, so a zone without an SOA fails a check for a serial above 0.
    return -1;
}

// Finds a record by name, type and the first of its data fields, which is enough to tell the two A
// records of the start zone apart. It throws when there is none, so that a mistake in a row stops
// there and does not pass a negative index to get_Item.
std::shared_ptr<api::_Record> recordOf(const std::shared_ptr<api::_Zone>& zone, const QString& name,
                                       const QString& type, const QString& firstField) {
    const qint32 index = indexOf(zone, name, type, firstField);
    if (index < 0) {
        throw std::runtime_error("the row's record is not in the zone");
    }
    return zone->get_Records()->get_Item(index);
}

// The zone every change row starts from.
const QStringList StartRecords = {u"www.{z} A 192.0.2.10"_s, u"www.{z} A 192.0.2.11"_s, u"{z} MX 10|mx.{z}"_s};
// What linesOf gives for a zone made from StartRecords. The SOA and NS come from NewZone, the TTLs
// of 3600 are not given by StartRecords, and MX stands before NS because the records of one name
// are ordered by type. Later rows refer to these lines by their exact text, so a change in
// spelling here must be made there too.
const QStringList StartLines = {u"{z} SOA 3600 ns1.{z}|hostmaster@{z}|S|10800|3600|604800|3600"_s,
                                u"{z} MX 3600 10|mx.{z}"_s, u"{z} NS 3600 ns1.{z}"_s, u"www.{z} A 3600 192.0.2.10"_s,
                                u"www.{z} A 3600 192.0.2.11"_s};

// The start lines with some replaced (an empty replacement drops the line).
QStringList startLinesWith(const QStringList& replaced, const QStringList& by) {
    QStringList lines = StartLines;
    for (qsizetype i = 0; i < replaced.size(); ++i) {
        // The position is looked up in StartLines, not in the copy being edited. With {www10,
        // www11} replaced by {www11, www20}, the copy holds www11 twice after the first step;
        // searching the copy would hit the first of them again, while StartLines still gives the
        // second slot. Each replaced line must be a start line, since indexOf gives -1 otherwise.
        // A missing partner in "by" yields an empty string and so drops the line.
        lines[StartLines.indexOf(replaced[i])] = by.value(i);
    }
    lines.removeAll(QString());
    return lines;
}

}  // namespace

// Runs once for all rows. When the server does not start, the check returns before a client is
// made, and QTest then runs none of the tests, the fake rows included.
void TestComponentContract::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    m_real = connectTo(m_server);
    m_realOther = connectTo(m_server);
    m_fake = std::make_shared<FakeComponent>();
}

// QFETCH reads from the row that is running, so this works in any helper called by a test, but not
// in initTestCase or a _data slot, where there is no current row with a "backend" column. Calls
// within one row give the same object, which lets a test fetch the connection again instead of
// passing it on.
std::shared_ptr<api::_Connection> TestComponentContract::connection() const {
    QFETCH(QString, backend);
    // The cast brings both branches to the one type that the conditional needs.
    return backend == Fake ? std::static_pointer_cast<api::_Connection>(m_fake) : m_real;
}

// On the fake, this is the same object that connection() returns, so another client's change is
// simulated by a second zone object alone. Anything kept per connection, such as the list of
// applied changes, is then shared by both clients; tests that use it have to allow for that.
std::shared_ptr<api::_Connection> TestComponentContract::otherClient() const {
    QFETCH(QString, backend);
    return backend == Fake ? std::static_pointer_cast<api::_Connection>(m_fake) : m_realOther;
}

// Gives a name that no other row has used: the stem "change" with 11 zones made so far becomes
// "change-12.test". The fake and the server row of one test get different numbers too.
QString TestComponentContract::freshZone(const QString& stem) {
    return u"%1-%2.test"_s.arg(stem).arg(++m_zonesMade);
}

// Creates the zone with its name server and hostmaster, adds the records, and sends it all in one
// UpdateZone; before that call the server has no such zone. The write is also told by
// TakeAppliedChanges, so tests of that list empty it after calling this.
void TestComponentContract::makeZone(const QString& zone, qint32 group, const QStringList& records) const {
    const auto partner = connection();
    partner->GetZoneList(group);  // a new zone joins the group listed last
    const auto created = partner->NewZone(zone, u"ns1."_s + zone, u"hostmaster@"_s + zone);
    for (const QString& line : expand(records, zone)) {
        // The third section runs to the end of the line, so data with spaces in it stays whole.
        // The line carries no TTL, unlike the ones from linesOf.
        created->get_Records()->Add(line.section(u' ', 0, 0), line.section(u' ', 1, 1),
                                    sixFrom(splitFields(line.section(u' ', 2))));
    }
    partner->UpdateZone(created, api::UpdateAllChanges);
}

// Names the zones of a group in listing order, but only those in "among", since zones made by
// earlier rows are still in the list.
QStringList TestComponentContract::listed(qint32 group, const QStringList& among) const {
    const auto list = connection()->GetZoneList(group);
    QStringList names;
    for (qint32 i = 0; i < list->get_Count(); ++i) {
        const auto item = list->get_Item(i);
        if (among.contains(item->get_Name())) {
            names << item->get_Name();
            if (item->get_Secondary() != 0 || !item->get_PrimaryIp().isEmpty()) {
                // An additional entry after the name, so a zone listed as secondary or with a
                // primary address makes the comparison fail and shows why. The zones checked here
                // are made as primaries.
                names << u"(secondary)"_s;
            }
        }
    }
    return names;
}

// The zones are made out of order on purpose of the check: an implementation that lists them as
// created would give zeta, alpha, mid and fail.
void TestComponentContract::zonesAreListedByGroupInNameOrder_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<qint32>("group");
    QTest::addColumn<QStringList>("made");    // stems, in the order made
    QTest::addColumn<QStringList>("listed");  // the same stems as listed
    forBoth(u"group 0"_s, qint32(0), QStringList{u"zeta"_s, u"alpha"_s, u"mid"_s},
            QStringList{u"alpha"_s, u"mid"_s, u"zeta"_s});
    forBoth(u"a group of its own"_s, qint32(17), QStringList{u"b"_s, u"a"_s}, QStringList{u"a"_s, u"b"_s});
}

void TestComponentContract::zonesAreListedByGroupInNameOrder() {
    QFETCH(qint32, group);
    QFETCH(QStringList, made);
    QFETCH(QStringList, listed);
    // One number for the row, so that the names sort by their stems.
    const QString suffix = freshZone(QString());
    auto name = [&suffix](const QString& stem) { return stem + suffix; };
    QStringList names;
    for (const QString& stem : made) {
        makeZone(name(stem), group, {});
        names << name(stem);
    }
    QStringList expected;
    for (const QString& stem : listed) {
        expected << name(stem);
    }
    // The fetched column "listed" hides the method of that name, hence the explicit "this".
    QCOMPARE(this->listed(group, names), expected);
    // The neighbouring group must show none of them, which would not hold if the group number were
    // ignored in the listing.
    QCOMPARE(this->listed(group + 1, names), QStringList());
}

void TestComponentContract::newZoneHoldsItsSoaNsAndRecordsInOrder_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("typed");  // how the zone's name is given to NewZone; {z} is the name
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("lines");
    const QString soa = u"{z} SOA 3600 ns1.{z}|hostmaster@{z}|S|10800|3600|604800|3600"_s;
    const QString ns = u"{z} NS 3600 ns1.{z}"_s;
    // With nothing added, the zone still holds two records: both come from the arguments given to
    // NewZone.
    forBoth(u"SOA and apex NS"_s, u"{z}"_s, QStringList(), QStringList{soa, ns});
    // The final dot is DNS notation for a complete name. The test reads the zone back under the
    // name without the dot, so both spellings must lead to the same zone.
    forBoth(u"name with a final dot"_s, u"{z}."_s, QStringList(), QStringList{soa, ns});
    // The apex SOA first, then names from the top label down, a parent before its children, and by type.
    forBoth(u"records in DNS order"_s, u"{z}"_s,
            QStringList{u"www.{z} A 192.0.2.80"_s, u"{z} MX 10|mail.{z}"_s, u"a.b.{z} A 192.0.2.1"_s,
                        u"b.{z} A 192.0.2.2"_s, u"mail.{z} A 192.0.2.25"_s, u"b.{z} AAAA 2001:db8::2"_s},
            QStringList{soa, u"{z} MX 3600 10|mail.{z}"_s, ns, u"b.{z} A 3600 192.0.2.2"_s,
                        u"b.{z} AAAA 3600 2001:db8::2"_s, u"a.b.{z} A 3600 192.0.2.1"_s,
                        u"mail.{z} A 3600 192.0.2.25"_s, u"www.{z} A 3600 192.0.2.80"_s});
}

// Follows a new zone from NewZone to the listing and the read. It does not use makeZone, because
// it needs the created object to watch its write attempts and to pass the name as typed.
void TestComponentContract::newZoneHoldsItsSoaNsAndRecordsInOrder() {
    QFETCH(QString, typed);
    QFETCH(QStringList, added);
    QFETCH(QStringList, lines);
    const QString zone = freshZone(u"new"_s);
    const auto partner = connection();
    // Puts the new zone into group 0, where it is looked for below. Without this call it would
    // join whatever group an earlier row listed last.
    partner->GetZoneList(0);
    const auto created =
        partner->NewZone(QString(typed).replace(u"{z}"_s, zone), u"ns1."_s + zone, u"hostmaster@"_s + zone);
    // NewZone only prepares the zone: no write is counted until UpdateZone, which then counts one
    // for the zone and its records together.
    QCOMPARE(created->get_WriteAttempts(), 0);
    for (const QString& line : expand(added, zone)) {
        created->get_Records()->Add(line.section(u' ', 0, 0), line.section(u' ', 1, 1),
                                    sixFrom(splitFields(line.section(u' ', 2))));
    }
    partner->UpdateZone(created, api::UpdateAllChanges);
    QCOMPARE(created->get_WriteAttempts(), 1);

    QCOMPARE(listed(0, {zone}), QStringList{zone});
    // A new object read from the partner, so the checks below see what was stored and not what
    // "created" still holds in memory.
    const auto read = partner->GetZone(zone);
    QCOMPARE(read->get_Name(), zone);
    QCOMPARE(settingsOf(read), u"ns1.%1|hostmaster@%1||3600|3600"_s.arg(zone));
    QCOMPARE(linesOf(read), expand(lines, zone));
    QVERIFY(serialOf(read) > 0);
    // The same order on every read of the unchanged zone.
    QCOMPARE(linesOf(partner->GetZone(zone)), linesOf(read));
}

void TestComponentContract::savedChangesAreWhatTheServerHolds_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("lines");  // the zone read after the save
    QTest::addColumn<QString>("settings");   // name server|hostmaster|comment|default TTL|minimum TTL
    QTest::addColumn<qint32>("attempts");    // what the save reports
    const QString settings = u"ns1.{z}|hostmaster@{z}||3600|3600"_s;
    const QString www10 = u"www.{z} A 3600 192.0.2.10"_s;
    const QString www11 = u"www.{z} A 3600 192.0.2.11"_s;

    // Zero attempts means that UpdateZone found nothing to send. The serial check at the end of
    // the test relies on this number too.
    forBoth(u"nothing changed"_s, u"nothing"_s, StartLines, settings, qint32(0));
    // One slot has to hold two lines here, because the RRset grows from two records to three and
    // startLinesWith replaces one for one. The pair is joined by a newline, and joining and
    // splitting the whole list turns it into separate lines. The new record is added without a TTL
    // or comment, yet is expected with 60 and "web", those of its RRset.
    forBoth(u"add: joins the RRset and takes its TTL and comment"_s, u"add to RRset"_s,
            startLinesWith({www10, www11}, {u"www.{z} A 60 192.0.2.10 #web"_s,
                                            u"www.{z} A 60 192.0.2.11 #web\nwww.{z} A 60 192.0.2.12 #web"_s})
                .join(u'\n')
                .split(u'\n'),
            settings, qint32(1));
    forBoth(u"add: a new name"_s, u"add new name"_s, StartLines + QStringList{u"zz.{z} A 3600 192.0.2.99"_s}, settings,
            qint32(1));
    forBoth(u"data of one record"_s, u"set values"_s,
            startLinesWith({www10, www11}, {www11, u"www.{z} A 3600 192.0.2.20"_s}), settings, qint32(1));
    forBoth(u"TTL: applies to the RRset"_s, u"ttl"_s,
            startLinesWith({www10, www11}, {u"www.{z} A 120 192.0.2.10"_s, u"www.{z} A 120 192.0.2.11"_s}), settings,
            qint32(1));
    forBoth(u"comment: applies to the RRset"_s, u"comment"_s,
            startLinesWith({www10, www11}, {u"www.{z} A 3600 192.0.2.10 #web"_s, u"www.{z} A 3600 192.0.2.11 #web"_s}),
            settings, qint32(1));
    forBoth(u"remove"_s, u"remove"_s, startLinesWith({www10}, {QString()}), settings, qint32(1));
    forBoth(u"remove a record that is not there"_s, u"remove missing"_s, StartLines, settings, qint32(0));
    forBoth(u"out of service"_s, u"disable"_s, startLinesWith({www11}, {u"www.{z} A 3600 192.0.2.11 off"_s}), settings,
            qint32(1));
    // The end state equals the start, so the lines alone would also pass if nothing had happened.
    // The check on get_Disabled in the test shows that the record was out of service in between.
    forBoth(u"back into service"_s, u"enable"_s, StartLines, settings, qint32(1));
    // The name server, hostmaster and minimum TTL appear in the SOA line as well. The default TTL
    // of 7200 shows only in the settings: existing records keep 3600, and the NS record still
    // names ns1.
    forBoth(u"zone settings, the SOA's fields among them"_s, u"settings"_s,
            startLinesWith({StartLines.first()}, {u"{z} SOA 3600 ns2.{z}|dns@{z}|S|10800|3600|604800|900"_s}),
            u"ns2.{z}|dns@{z}|zone note|7200|900"_s, qint32(1));
    // Another client changed a different RRset between this one's read and save: both changes stay.
    forBoth(u"another client's change elsewhere stays"_s, u"other client"_s,
            startLinesWith({u"{z} MX 3600 10|mx.{z}"_s, www10, www11},
                           {u"{z} MX 3600 20|mx2.{z}"_s, u"www.{z} A 120 192.0.2.10"_s, u"www.{z} A 120 192.0.2.11"_s}),
            settings, qint32(1));
}

void TestComponentContract::savedChangesAreWhatTheServerHolds() {
    QFETCH(QString, change);
    QFETCH(QStringList, lines);
    QFETCH(QString, settings);
    QFETCH(qint32, attempts);
    const QString z = freshZone(u"change"_s);
    makeZone(z, 0, StartRecords);
    const auto partner = connection();
    auto zone = partner->GetZone(z);
    // Taken before any change, and for rows that save twice before the first save, so it is the
    // lower bound for the final serial.
    const qint64 serialBefore = serialOf(zone);
    const QString www = u"www."_s + z;

    if (change == u"add to RRset"_s) {
        recordOf(zone, www, u"A"_s, u"192.0.2.10"_s)->put_Ttl(60);
        recordOf(zone, www, u"A"_s, u"192.0.2.10"_s)->put_Comments(u"web"_s);
        partner->UpdateZone(zone, api::UpdateAllChanges);
        // The zone is read again so that the addition meets an RRset that already has its TTL and
        // comment on the server. The new object also starts its own count, which is why the row
        // expects one attempt and not two.
        zone = partner->GetZone(z);
        zone->get_Records()->Add(www, u"A"_s, sixFrom({u"192.0.2.12"_s}));
    } else if (change == u"add new name"_s) {
        zone->get_Records()->Add(u"zz."_s + z, u"A"_s, sixFrom({u"192.0.2.99"_s}));
    } else if (change == u"set values"_s) {
        recordOf(zone, www, u"A"_s, u"192.0.2.10"_s)->get_Data()->SetValues(sevenFrom({u"192.0.2.20"_s}));
    } else if (change == u"ttl"_s) {
        // Set on one of the two A records only, while the row expects 120 on both, since a TTL
        // belongs to the RRset.
        recordOf(zone, www, u"A"_s, u"192.0.2.10"_s)->put_Ttl(120);
    } else if (change == u"comment"_s) {
        recordOf(zone, www, u"A"_s, u"192.0.2.11"_s)->put_Comments(u"web"_s);
    } else if (change == u"remove"_s) {
        zone->get_Records()->Remove(www, u"A"_s, sixFrom({u"192.0.2.10"_s}));
    } else if (change == u"remove missing"_s) {
        zone->get_Records()->Remove(www, u"A"_s, sixFrom({u"192.0.2.99"_s}));
    } else if (change == u"disable"_s) {
        recordOf(zone, www, u"A"_s, u"192.0.2.11"_s)->put_Disabled(1);
    } else if (change == u"enable"_s) {
        recordOf(zone, www, u"A"_s, u"192.0.2.11"_s)->put_Disabled(1);
        partner->UpdateZone(zone, api::UpdateAllChanges);
        // Starts from the stored state, so that putting the record back into service is a change
        // of its own. The attempts checked at the end belong to this second object.
        zone = partner->GetZone(z);
        QVERIFY(recordOf(zone, www, u"A"_s, u"192.0.2.11"_s)->get_Disabled() != 0);
        recordOf(zone, www, u"A"_s, u"192.0.2.11"_s)->put_Disabled(0);
    } else if (change == u"settings"_s) {
        zone->put_NameServer(u"ns2."_s + z);
        zone->put_Hostmaster(u"dns@"_s + z);
        zone->put_Comments(u"zone note"_s);
        zone->put_DefaultTtl(7200);
        zone->put_MinimumTtl(900);
    } else if (change == u"other client"_s) {
        linesOf(zone);  // the client shows the zone: its records are read now
        const auto other = otherClient()->GetZone(z);
        recordOf(other, z, u"MX"_s, u"10"_s)->get_Data()->SetValues(sevenFrom({u"20"_s, u"mx2."_s + z}));
        otherClient()->UpdateZone(other, api::UpdateAllChanges);
        recordOf(zone, www, u"A"_s, u"192.0.2.10"_s)->put_Ttl(120);
    } else {
        // Catches a row whose change has no branch here, which would otherwise run as if nothing
        // were to be changed.
        QVERIFY(change == u"nothing"_s);
    }
    partner->UpdateZone(zone, api::UpdateAllChanges);
    // Asked of the object that was saved, not of the one read afterwards, because the count
    // belongs to the zone object.
    QCOMPARE(zone->get_WriteAttempts(), attempts);

    const auto read = partner->GetZone(z);
    QCOMPARE(linesOf(read), expand(lines, z));
    QCOMPARE(settingsOf(read), expand({settings}, z).first());
    // Every save that writes leaves the serial higher; one that writes nothing leaves it.
    QCOMPARE(serialOf(read) > serialBefore, attempts > 0);
}

void TestComponentContract::batchesAreWhatTheServerHolds_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("action");         // api::RecordBatch::Action
    QTest::addColumn<QStringList>("lines");  // the zone read after the batch
    QTest::addColumn<QString>("conflict");   // words of the Conflict the batch meets; empty when it is applied
    const QString www10 = u"www.{z} A 3600 192.0.2.10"_s;
    const QString www11 = u"www.{z} A 3600 192.0.2.11"_s;
    const QString mx = u"{z} MX 3600 10|mx.{z}"_s;
    using Action = api::RecordBatch::Action;

    forBoth(u"batch: TTL of records of two RRsets"_s, static_cast<int>(Action::SetTtl),
            startLinesWith({mx, www10, www11},
                           {u"{z} MX 600 10|mx.{z}"_s, u"www.{z} A 600 192.0.2.10"_s, u"www.{z} A 600 192.0.2.11"_s}),
            QString());
    forBoth(u"batch: removal of a whole RRset and part of one"_s, static_cast<int>(Action::Remove),
            startLinesWith({mx, www10}, {QString(), QString()}), QString());
    forBoth(u"batch: out of service"_s, static_cast<int>(Action::Disable),
            startLinesWith({mx, www10}, {mx + u" off"_s, www10 + u" off"_s}), QString());
    // Another client changed one of the RRsets after the preview: nothing of the batch is applied.
    forBoth(u"batch: conflict"_s, static_cast<int>(Action::Remove),
            startLinesWith({www10, www11}, {u"www.{z} A 120 192.0.2.10"_s, u"www.{z} A 120 192.0.2.11"_s}),
            u"www.{z} A"_s);
}

// Previews a batch over two RRsets and applies it from that preview. In the conflict row another
// client saves between the two steps, so the preview's view of one RRset is out of date when it is
// applied.
void TestComponentContract::batchesAreWhatTheServerHolds() {
    QFETCH(int, action);
    QFETCH(QStringList, lines);
    QFETCH(QString, conflict);
    const QString z = freshZone(u"batch"_s);
    makeZone(z, 0, StartRecords);
    const auto partner = connection();
    const auto zone = partner->GetZone(z);
    const qint64 serialBefore = serialOf(zone);
    api::RecordBatch batch;
    batch.action = static_cast<api::RecordBatch::Action>(action);
    // Set for every row, but it counts only for SetTtl: the records in the other rows keep 3600.
    batch.ttl = 600;
    // A record is referred to by name, type and complete data, so the MX needs both its preference
    // and its exchange.
    batch.records = {api::RecordRef{z, u"MX"_s, sevenFrom({u"10"_s, u"mx."_s + z})},
                     api::RecordRef{u"www."_s + z, u"A"_s, sevenFrom({u"192.0.2.10"_s})}};
    const api::BatchPreview preview = zone->PreviewBatch(batch);
    // One change per RRset, here the MX and the www A.
    QCOMPARE(preview.changes.size(), size_t(2));
    if (!conflict.isEmpty()) {
        const auto other = otherClient()->GetZone(z);
        recordOf(other, u"www."_s + z, u"A"_s, u"192.0.2.11"_s)->put_Ttl(120);
        otherClient()->UpdateZone(other, api::UpdateAllChanges);
        try {
            zone->ApplyBatch(preview);
            QFAIL("the batch was applied over another client's change");
        } catch (const api::ApiError& error) {
            QCOMPARE(error.outcome(), api::ApiError::Outcome::Conflict);
            QVERIFY2(error.message().contains(expand({conflict}, z).first()), qPrintable(error.message()));
            // The MX was not changed by the other client, so the message must not blame it. The
            // lines read below show that its removal was held back as well.
            QVERIFY2(!error.message().contains(u" MX"_s), qPrintable(error.message()));
        }
    } else {
        zone->ApplyBatch(preview);
        QCOMPARE(zone->get_WriteAttempts(), 1);
    }
    const auto read = partner->GetZone(z);
    QCOMPARE(linesOf(read), expand(lines, z));
    // Holds in the conflict row too, where the rise comes from the other client's save.
    QVERIFY(serialOf(read) > serialBefore);
}

void TestComponentContract::refusalsLeaveTheServerAsItWas_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("failingCall");
    QTest::addColumn<int>("outcome");    // api::ApiError::Outcome
    QTest::addColumn<QString>("words");  // the start of the message; {z} is the zone
    // Used for refusals in which the call itself fails before anything is saved, such as a missing
    // zone or an SOA that must stay; a write that is turned down has the outcome Refused or
    // Conflict.
    const int notSaved = static_cast<int>(api::ApiError::Outcome::NotSaved);
    forBoth(u"reading a zone that does not exist"_s, u"get missing"_s, u"GetZone"_s, notSaved,
            u"The zone missing-{z} does not exist on the server."_s);
    forBoth(u"deleting a zone that does not exist"_s, u"delete missing"_s, u"DeleteZone"_s, notSaved,
            u"The zone missing-{z} does not exist on the server."_s);
    forBoth(u"creating a zone that exists"_s, u"duplicate"_s, u"UpdateZone"_s,
            static_cast<int>(api::ApiError::Outcome::Refused), u"The zone {z} already exists on the server"_s);
    forBoth(u"a name outside the zone"_s, u"outside"_s, u"UpdateZone"_s,
            static_cast<int>(api::ApiError::Outcome::Refused), u"The server refused the request: "_s);
    forBoth(u"removing the SOA"_s, u"remove soa"_s, u"Remove"_s, notSaved,
            u"The SOA record of the zone {z} cannot be removed."_s);
    forBoth(u"the SOA out of service"_s, u"disable soa"_s, u"put_Disabled"_s, notSaved,
            u"The SOA record of the zone {z} cannot be taken out of service."_s);
    // Another client changed the record between this one's read and save: the change stays pending.
    forBoth(u"a record changed elsewhere"_s, u"conflict"_s, u"UpdateZone"_s,
            static_cast<int>(api::ApiError::Outcome::Conflict),
            u"The record www.{z} (A) has been changed or removed on the server since the zone was read."_s);
}

// Makes one call that must fail, then checks which call it was, its message and outcome, and that
// a new read gives the expected zone.
void TestComponentContract::refusalsLeaveTheServerAsItWas() {
    QFETCH(QString, refused);
    QFETCH(QString, failingCall);
    QFETCH(int, outcome);
    QFETCH(QString, words);
    const QString z = freshZone(u"refused"_s);
    makeZone(z, 0, StartRecords);
    const auto partner = connection();
    auto zone = partner->GetZone(z);
    QStringList expectedAfter = expand(StartLines, z);

    QString failedAt;
    // Notes the name of the call that threw and passes the error on to the outer handler. An
    // ApiError from a preparing step outside "attempt" leaves failedAt empty, so it cannot pass
    // for the expected refusal.
    auto attempt = [&failedAt](const QString& call, const std::function<void()>& step) {
        try {
            step();
        } catch (const api::ApiError&) {
            failedAt = call;
            throw;
        }
    };
    try {
        if (refused == u"get missing"_s) {
            attempt(u"GetZone"_s, [&] { partner->GetZone(u"missing-"_s + z); });
        } else if (refused == u"delete missing"_s) {
            attempt(u"DeleteZone"_s, [&] { partner->DeleteZone(u"missing-"_s + z); });
        } else if (refused == u"duplicate"_s) {
            const auto again = partner->NewZone(z, u"ns9."_s + z, u"hostmaster@"_s + z);
            attempt(u"UpdateZone"_s, [&] { partner->UpdateZone(again, api::UpdateAllChanges); });
        } else if (refused == u"outside"_s) {
            // Wrapped although it should succeed: the row expects the refusal at UpdateZone, and
            // an Add that refused the name early would be reported as "Add" and fail the
            // comparison.
            attempt(u"Add"_s,
                    [&] { zone->get_Records()->Add(u"www.elsewhere.test"_s, u"A"_s, sixFrom({u"192.0.2.1"_s})); });
            attempt(u"UpdateZone"_s, [&] { partner->UpdateZone(zone, api::UpdateAllChanges); });
        } else if (refused == u"remove soa"_s) {
            attempt(u"Remove"_s, [&] {
                // Item 0 is the SOA, because a zone's records start with it. Its own fields are
                // passed back so that the removal names exactly the record that exists.
                zone->get_Records()->Remove(z, u"SOA"_s, sixFrom(fieldsOf(zone->get_Records()->get_Item(0))));
            });
        } else if (refused == u"disable soa"_s) {
            attempt(u"put_Disabled"_s, [&] { zone->get_Records()->get_Item(0)->put_Disabled(1); });
        } else if (refused == u"conflict"_s) {
            linesOf(zone);  // the client shows the zone: its records are read now
            const auto other = otherClient()->GetZone(z);
            recordOf(other, u"www."_s + z, u"A"_s, u"192.0.2.10"_s)
                ->get_Data()
                ->SetValues(sevenFrom({u"192.0.2.30"_s}));
            otherClient()->UpdateZone(other, api::UpdateAllChanges);
            expectedAfter = startLinesWith({u"www.{z} A 3600 192.0.2.10"_s, u"www.{z} A 3600 192.0.2.11"_s},
                                           {u"www.{z} A 3600 192.0.2.11"_s, u"www.{z} A 3600 192.0.2.30"_s});
            // startLinesWith gives templates again, unlike the initial value above, so {z} has to
            // be filled in here before the comparison.
            expectedAfter = expand(expectedAfter, z);
            recordOf(zone, u"www."_s + z, u"A"_s, u"192.0.2.10"_s)->get_Data()->SetValues(sevenFrom({u"192.0.2.20"_s}));
            attempt(u"UpdateZone"_s, [&] { partner->UpdateZone(zone, api::UpdateAllChanges); });
        } else {
            QFAIL("unknown row");
        }
        // Reached only when no call threw; without it a row whose refusal has gone missing would
        // pass.
        QFAIL("Nothing was refused");
    } catch (const api::ApiError& error) {
        QCOMPARE(failedAt, failingCall);
        QVERIFY2(error.message().startsWith(words.replace(u"{z}"_s, z)), qPrintable(error.message()));
        QCOMPARE(static_cast<int>(error.outcome()), outcome);
    }
    QCOMPARE(linesOf(partner->GetZone(z)), expectedAfter);
    if (refused == u"conflict"_s) {
        // The refused change stays in the zone object, to be seen and made anew.
        QVERIFY(indexOf(zone, u"www."_s + z, u"A"_s, u"192.0.2.20"_s) >= 0);
    }
}

namespace {

// "CSK 13 active published ds3": the role, the algorithm, the flags, and how many DS texts of the server's form.
QString describeKey(const api::CryptoKey& key) {
    // A DS text is a key tag, an algorithm, a digest type and the digest. Only digest types 1, 2
    // and 4 with lower-case hex count, so "12345 13 2 ab01" matches and the same text with "AB01"
    // does not.
    static const QRegularExpression dsForm(u"^\\d+ \\d+ [124] [0-9a-f]+$"_s);
    const QString role = key.role == api::KeyRole::Ksk ? u"KSK"_s : key.role == api::KeyRole::Zsk ? u"ZSK"_s : u"CSK"_s;
    qsizetype wellFormed = 0;
    for (const QString& ds : key.ds) {
        wellFormed += dsForm.match(ds).hasMatch() ? 1 : 0;
    }
    // The DNSKEY text must start with flags, protocol and algorithm: "256 3 13 " for a ZSK of
    // algorithm 13, "257 3 13 " for a KSK or CSK.
    const bool dnskeyFits = key.dnskey.startsWith((key.role == api::KeyRole::Zsk ? u"256 3 "_s : u"257 3 "_s) +
                                                  QString::number(key.algorithm) + u' ');
    // A DNSKEY that does not fit is added to the text, so the comparison fails and prints the key.
    // One that fits adds nothing and keeps the expected strings short.
    return u"%1 %2 %3 %4 ds%5%6"_s.arg(role, QString::number(key.algorithm), key.active ? u"active"_s : u"inactive"_s,
                                       key.published ? u"published"_s : u"unpublished"_s, QString::number(wellFormed),
                                       dnskeyFits ? QString() : u" (DNSKEY "_s + key.dnskey + u')');
}

// Sets only the fields the rows vary. No key size is among them, which the row about RSA without a
// size depends on.
api::SigningPlan planOf(bool splitKeys, const QString& algorithm, const QString& nsec3param, bool narrow) {
    api::SigningPlan plan;
    plan.splitKeys = splitKeys;
    plan.algorithm = algorithm;
    plan.nsec3param = nsec3param;
    plan.nsec3narrow = narrow;
    return plan;
}

}  // namespace

// Joins six parts with bars: signed or not, the NSEC3 parameters, narrow mode, the keys, the zone
// list's view and the zone object's view. Empty parts keep their bars, so an unsigned zone without
// keys reads "unsigned||||listed unsigned|zone unsigned". Each part is asked for anew, so the
// three views are compared as they are at the time of the call.
QString TestComponentContract::describeDnssec(const QString& zone) const {
    const api::ZoneDnssec state = connection()->GetZoneDnssec(zone)->get_State();
    QStringList keys;
    for (const api::CryptoKey& key : state.keys) {
        keys << describeKey(key);
    }
    QString listedAs;
    // Only group 0 is searched. A zone made in another group would leave this part empty, so the
    // DNSSEC tests make theirs in group 0.
    const auto list = connection()->GetZoneList(0);
    for (qint32 i = 0; i < list->get_Count(); ++i) {
        if (list->get_Item(i)->get_Name() == zone) {
            listedAs = list->get_Item(i)->get_Dnssec() != 0 ? u"listed signed"_s : u"listed unsigned"_s;
        }
    }
    const auto read = connection()->GetZone(zone);
    const QString zoneAs = (read->get_Dnssec() != 0 ? u"zone signed "_s : u"zone unsigned "_s) + read->get_Nsec3Param();
    // The zone's part ends in a space when there are no NSEC3 parameters, which trimmed() removes.
    return QStringList{state.isSigned ? u"signed"_s : u"unsigned"_s,
                       state.nsec3param,
                       state.nsec3narrow ? u"narrow"_s : QString(),
                       keys.join(u", "_s),
                       listedAs,
                       zoneAs.trimmed()}
        .join(u'|');
}

// Set up on the fake or the server directly, not through the connection that the row tests. The
// primary's address only marks the zone as secondary; no records are given.
void TestComponentContract::makeSecondaryZone(const QString& zone) {
    QFETCH(QString, backend);
    if (backend == Fake) {
        m_fake->addZone(zone, 0, true, u"127.0.0.9"_s);
        return;
    }
    QString error;
    QVERIFY2(m_server.createSecondaryZone(zone, u"127.0.0.9"_s, {}, &error), qPrintable(error));
}

void TestComponentContract::dnssecChangesAreWhatTheServerHolds_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("after");  // describeDnssec
    const QString csk = u"CSK 13 active published ds3"_s;
    // The two empty parts after "signed" are the NSEC3 parameters and narrow mode: without
    // parameters the zone uses NSEC.
    const QString signedCsk = u"signed|||"_s + csk + u"|listed signed|zone signed"_s;
    forBoth(u"sign: one CSK, NSEC"_s, u"sign csk"_s, signedCsk);
    forBoth(u"sign: KSK and ZSK, NSEC3 in narrow mode"_s, u"sign split"_s,
            u"signed|1 0 0 -|narrow|KSK 13 active published ds3, ZSK 13 active published ds0|listed signed|zone "
            "signed 1 0 0 -"_s);
    // The server tells a key's role from the keys beside it: a CSK with a ZSK of its algorithm is a KSK.
    forBoth(u"add a ZSK beside a CSK"_s, u"add zsk"_s,
            u"signed|||KSK 13 active published ds3, ZSK 13 active published ds0|listed signed|zone signed"_s);
    // Signed means having an active key: the key is still there and published, but the zone, its
    // list entry and its state all turn to unsigned. Unpublishing, in the next row, leaves the
    // zone signed.
    forBoth(u"deactivate the only key"_s, u"deactivate"_s,
            u"unsigned|||CSK 13 inactive published ds3|listed unsigned|zone unsigned"_s);
    forBoth(u"unpublish"_s, u"unpublish"_s, u"signed|||CSK 13 active unpublished ds3|listed signed|zone signed"_s);
    forBoth(u"remove the ZSK: the KSK is a CSK again"_s, u"remove zsk"_s, signedCsk);
    // The test passes the salt as "AB" and the row expects "ab", so the partner must give it back
    // in lower case.
    forBoth(u"switch to NSEC3"_s, u"nsec3"_s, u"signed|1 0 1 ab||"_s + csk + u"|listed signed|zone signed 1 0 1 ab"_s);
    forBoth(u"rectify"_s, u"rectify"_s, signedCsk);
    forBoth(u"unsign"_s, u"unsign"_s, u"unsigned||||listed unsigned|zone unsigned"_s);
}

// Signs the zone first in every row, then makes the row's change. The two plain signing rows match
// no branch below and are checked as Sign left them.
void TestComponentContract::dnssecChangesAreWhatTheServerHolds() {
    QFETCH(QString, change);
    QFETCH(QString, after);
    const QString z = freshZone(u"dnssec"_s);
    makeZone(z, 0, StartRecords);
    QCOMPARE(describeDnssec(z), u"unsigned||||listed unsigned|zone unsigned"_s);
    const auto dnssec = connection()->GetZoneDnssec(z);
    QCOMPARE(dnssec->get_Name(), z);
    const bool split = change == u"sign split"_s || change == u"remove zsk"_s;
    // Only the split signing row asks for NSEC3 and narrow mode. The row that removes the ZSK
    // needs split keys as well, but with NSEC, so that it ends in the same state as a zone signed
    // with one CSK.
    const api::ZoneDnssec state = dnssec->Sign(planOf(
        split, u"ECDSAP256SHA256"_s, change == u"sign split"_s ? u"1 0 0 -"_s : QString(), change == u"sign split"_s));
    // Sign must return the state as it is after signing, because its keys are handed to the calls
    // below.
    QCOMPARE(state, dnssec->get_State());
    api::NewCryptoKey zsk;
    zsk.role = api::KeyRole::Zsk;
    zsk.algorithm = u"ECDSAP256SHA256"_s;
    if (change == u"add zsk"_s) {
        const api::CryptoKey added = dnssec->AddKey(zsk);
        // A new key is expected at the end of the list.
        QCOMPARE(added, dnssec->get_State().keys.back());
    } else if (change == u"deactivate"_s) {
        // The last two arguments are the active and the published flag: 0, 1 takes the key out of
        // use but leaves it published, and 1, 0 does the reverse.
        dnssec->SetKeyFlags(state.keys.front(), 0, 1);
    } else if (change == u"unpublish"_s) {
        dnssec->SetKeyFlags(state.keys.front(), 1, 0);
    } else if (change == u"remove zsk"_s) {
        // With split keys the KSK is first and the ZSK last.
        dnssec->RemoveKey(state.keys.back());
    } else if (change == u"nsec3"_s) {
        dnssec->SetNsec(state, u"1 0 1 AB"_s, 0);
    } else if (change == u"rectify"_s) {
        dnssec->Rectify();
    } else if (change == u"unsign"_s) {
        dnssec->Unsign(state);
    }
    QCOMPARE(describeDnssec(z), after);
}

void TestComponentContract::dnssecRefusalsLeaveTheServerAsItWas_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("outcome");    // api::ApiError::Outcome
    QTest::addColumn<QString>("words");  // the start of the message; {z} is the zone, {k} the first key
    const int refusedOutcome = static_cast<int>(api::ApiError::Outcome::Refused);
    const int conflict = static_cast<int>(api::ApiError::Outcome::Conflict);
    forBoth(u"signing a signed zone"_s, u"sign twice"_s, refusedOutcome, u"The zone {z} holds DNSSEC keys already"_s);
    // The test passes "NO-SUCH-ALGORITHM"; the words need to match only the start of the message.
    forBoth(u"an unknown algorithm"_s, u"unknown algorithm"_s, refusedOutcome,
            u"The server refused the request: Unknown algorithm: NO-SUCH"_s);
    forBoth(u"RSA without a size"_s, u"rsa without bits"_s, refusedOutcome,
            u"The server refused the request: Creating an algorithm 8 (RSASHA256) key requires the size"_s);
    forBoth(u"NSEC3 iterations above the server's limit"_s, u"iterations"_s, refusedOutcome,
            u"The server refused the request: NSEC3PARAMs provided for zone '{z}.' are invalid."_s);
    forBoth(u"malformed NSEC3 parameters"_s, u"malformed nsec3"_s, refusedOutcome,
            u"\"1 0\" are no NSEC3 parameters for the zone {z}"_s);
    forBoth(u"a private key that cannot be read"_s, u"bad private key"_s, refusedOutcome,
            u"The server refused the request: Key could not be parsed"_s);
    forBoth(u"a key changed by another client"_s, u"key conflict"_s, conflict,
            u"The DNSSEC key {k} of the zone {z} has been changed or removed on the server since it was read."_s);
    forBoth(u"unsigning from a view another client changed"_s, u"unsign conflict"_s, conflict,
            u"The DNSSEC of the zone {z} has been changed on the server since it was read."_s);
    forBoth(u"a secondary zone"_s, u"secondary"_s, refusedOutcome, u"The zone {z} is a secondary zone"_s);
    forBoth(u"a zone that does not exist"_s, u"missing"_s, static_cast<int>(api::ApiError::Outcome::NotSaved),
            u"The zone missing-{z} does not exist on the server."_s);
}

// Makes one DNSSEC call that must be refused and checks that the state is still the one noted
// before it. For the conflict rows that state includes the other client's change.
void TestComponentContract::dnssecRefusalsLeaveTheServerAsItWas() {
    QFETCH(QString, refused);
    QFETCH(int, outcome);
    QFETCH(QString, words);
    const QString z = freshZone(u"dnssec-refused"_s);
    if (refused == u"secondary"_s) {
        makeSecondaryZone(z);
    } else {
        makeZone(z, 0, StartRecords);
    }
    const auto partner = connection();
    const auto dnssec = partner->GetZoneDnssec(z);
    api::ZoneDnssec seen = dnssec->get_State();
    // The conflict rows need a signed zone with a view in "seen" that another client can then make
    // out of date. The suffix covers both "key conflict" and "unsign conflict".
    if (refused == u"sign twice"_s || refused.endsWith(u"conflict"_s)) {
        seen = dnssec->Sign(planOf(false, u"ECDSAP256SHA256"_s, QString(), false));
    }
    // Only the key conflict row has {k} in its words, and its zone is signed. The 0 keeps front()
    // from being called on an empty list in the other rows.
    const qint32 firstKey = seen.keys.empty() ? 0 : seen.keys.front().id;
    // Left empty for the two rows that are not compared with it at the end.
    QString before = refused == u"missing"_s || refused == u"secondary"_s ? QString() : describeDnssec(z);
    api::NewCryptoKey key;
    key.algorithm = u"ECDSAP256SHA256"_s;
    try {
        if (refused == u"sign twice"_s || refused == u"secondary"_s) {
            dnssec->Sign(planOf(true, u"ECDSAP256SHA256"_s, QString(), false));
        } else if (refused == u"unknown algorithm"_s) {
            dnssec->Sign(planOf(false, u"NO-SUCH-ALGORITHM"_s, QString(), false));
        } else if (refused == u"rsa without bits"_s) {
            dnssec->Sign(planOf(true, u"RSASHA256"_s, QString(), false));
        } else if (refused == u"iterations"_s) {
            dnssec->Sign(planOf(true, u"ECDSAP256SHA256"_s, u"1 0 500 -"_s, false));
        } else if (refused == u"malformed nsec3"_s) {
            dnssec->Sign(planOf(false, u"ECDSAP256SHA256"_s, u"1 0"_s, false));
        } else if (refused == u"bad private key"_s) {
            key.privateKey = u"Private-key-format: v1.2\nnothing of a key\n"_s;
            dnssec->AddKey(key);
        } else if (refused == u"key conflict"_s) {
            // Deactivates the key behind this client's back. The call below still passes the key
            // as first seen, and that older view is what gives the conflict away.
            otherClient()->GetZoneDnssec(z)->SetKeyFlags(seen.keys.front(), 0, 1);
            // Noted again after the other client's change, because the refusal must keep that
            // change and not return to the earlier state.
            before = describeDnssec(z);
            dnssec->SetKeyFlags(seen.keys.front(), 1, 0);
        } else if (refused == u"unsign conflict"_s) {
            // One more key makes "seen" out of date. If Unsign went ahead, it would remove a key
            // this client has not been shown.
            otherClient()->GetZoneDnssec(z)->AddKey(key);
            before = describeDnssec(z);
            dnssec->Unsign(seen);
        } else if (refused == u"missing"_s) {
            partner->GetZoneDnssec(u"missing-"_s + z);
        } else {
            QFAIL("unknown row");
        }
        QFAIL("Nothing was refused");
    } catch (const api::ApiError& error) {
        const QString start = words.replace(u"{z}"_s, z).replace(u"{k}"_s, QString::number(firstKey));
        QVERIFY2(error.message().startsWith(start), qPrintable(error.message()));
        QCOMPARE(static_cast<int>(error.outcome()), outcome);
    }
    if (refused == u"secondary"_s) {
        // Shows that the refused Sign left no key behind, and that the state itself tells the zone
        // is secondary.
        const api::ZoneDnssec state = dnssec->get_State();
        QVERIFY(state.secondary && state.keys.empty());
    } else if (refused != u"missing"_s) {
        // Also finds a Sign that stopped half way: had the row with too many NSEC3 iterations left
        // its new keys in place, they would show in this line.
        QCOMPARE(describeDnssec(z), before);
    }
}

void TestComponentContract::searchFindsTheSameRecords_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("query");     // {z} is the row's zone
    QTest::addColumn<qint32>("group");      // of the search; the zone is made in group 23; -1: every group
    QTest::addColumn<QStringList>("hits");  // "name type", sorted
    const QStringList www{u"www.{z} A"_s, u"www.{z} A"_s};
    forBoth(u"exact name, every group"_s, u"www.{z}"_s, qint32(-1), www);
    forBoth(u"name in capitals"_s, u"WWW.{z}"_s, qint32(23), www);
    // Names in data match too: the MX's exchange and the apex NS.
    forBoth(u"wildcard, the zone's group"_s, u"*.{z}"_s, qint32(23),
            QStringList{u"www.{z} A"_s, u"www.{z} A"_s, u"{z} MX"_s, u"{z} NS"_s});
    // The same query as in the row before finds nothing here, so only the group can have kept the
    // hits out.
    forBoth(u"wildcard, another group"_s, u"*.{z}"_s, qint32(24), QStringList{});
}

// Makes the zone in group 23, searches as the row says and compares the hits as sorted "name type"
// texts, since their order is not part of what is checked.
void TestComponentContract::searchFindsTheSameRecords() {
    QFETCH(QString, query);
    QFETCH(qint32, group);
    QFETCH(QStringList, hits);
    const QString zone = freshZone(u"search"_s);
    makeZone(zone, 23, StartRecords);
    api::SearchQuery search;
    search.text = expand({query}, zone).first();
    // For -1 the group is left unset, which stands for a search in every group; the number itself
    // is not passed on.
    if (group >= 0) {
        search.groupId = group;
    }
    const api::SearchResult result = connection()->Search(search);
    QStringList found;
    for (const api::SearchHit& hit : result.hits) {
        // Zone names differ from row to row, so a hit from another zone would mean that the query
        // matched too much.
        QCOMPARE(hit.zone, zone);
        found << hit.name + u' ' + hit.type;
    }
    found.sort();
    QStringList expected = expand(hits, zone);
    expected.sort();
    QCOMPARE(found, expected);
    // The result must be complete; a search cut short could miss records and still look plausible.
    QVERIFY(!result.cut);
}

// ---- The journal's side: what each write tells, and RRsets written to given states ------------------------------

namespace {

// An applied change without the records' texts, which each partner spells its own way: the kind, then per RRset
// "name type ttl/records -> ttl/records" (- where absent), then the settings "kind: before -> after".
QStringList outlineOf(const api::AppliedChange& change) {
    // An RRset shows as TTL and record count, "3600/2", and an absent one as "-". A record added
    // under a new name thus reads "- -> 3600/1".
    const auto side = [](const api::RRsetState& state) {
        return state.exists ? u"%1/%2"_s.arg(state.ttl).arg(state.records.size()) : u"-"_s;
    };
    QStringList lines;
    for (const api::RRsetChange& rrset : change.rrsets) {
        lines << u"%1 %2 %3 -> %4"_s.arg(rrset.name, rrset.type, side(rrset.before), side(rrset.after));
    }
    for (const api::SettingChange& setting : change.settings) {
        lines << u"%1: %2 -> %3"_s.arg(setting.kind, setting.before, setting.after);
    }
    const QStringList kinds = {u"records"_s, u"zone made"_s, u"zone deleted"_s, u"dnssec"_s};
    // The texts are picked by the numeric value of the kind, so their order must follow the
    // enum's. A value beyond the list gives an empty first line and fails the comparison.
    lines.prepend(kinds.value(static_cast<int>(change.kind)));
    return lines;
}

// Turns a change into the writes that take it back: each expects the state the change left and
// restores the one before it. A TTL save told as 3600/2 -> 120/2 becomes a write that expects
// 120/2 and leaves 3600/2. Overwriting is off, so an RRset that someone has changed since is a
// conflict.
std::vector<api::RRsetWrite> inverseOf(const api::AppliedChange& change) {
    std::vector<api::RRsetWrite> writes;
    for (const api::RRsetChange& rrset : change.rrsets) {
        writes.push_back({rrset.name, rrset.type, rrset.after, rrset.before, false});
    }
    return writes;
}

}  // namespace

void TestComponentContract::writesAreToldAlike_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QStringList>("outline");  // outlineOf the one change told

    // Only the www RRset is told. The serial rises with this save as well, but the SOA is not
    // listed for that.
    forBoth(u"told: a TTL saved"_s, u"ttl"_s, QStringList{u"records"_s, u"www.{z} A 3600/2 -> 120/2"_s});
    forBoth(u"told: a record added and one removed"_s, u"add remove"_s,
            QStringList{u"records"_s, u"new.{z} A - -> 3600/1"_s, u"www.{z} A 3600/2 -> 3600/1"_s});
    // The SOA reads 3600/1 on both sides because only its name server changed, and the outline
    // shows no data. The two spaces after the setting's name surround an empty value: the setting
    // was not there before.
    forBoth(u"told: the zone's settings"_s, u"settings"_s,
            QStringList{u"records"_s, u"{z} SOA 3600/1 -> 3600/1"_s, u"X-VARNEL-COMMENT:  -> note"_s,
                        u"X-VARNEL-DEFAULT-TTL:  -> 7200"_s});
    forBoth(u"told: a batch"_s, u"batch"_s,
            QStringList{u"records"_s, u"{z} MX 3600/1 -> 600/1"_s, u"www.{z} A 3600/2 -> 600/2"_s});
    forBoth(u"told: a zone deleted"_s, u"delete"_s,
            QStringList{u"zone deleted"_s, u"www.{z} A 3600/2 -> -"_s, u"{z} MX 3600/1 -> -"_s, u"{z} NS 3600/1 -> -"_s,
                        u"{z} SOA 3600/1 -> -"_s});
}

// Makes one write, takes the list of applied changes and compares its outline with the row's.
// Several edits in one save must arrive as a single change.
void TestComponentContract::writesAreToldAlike() {
    QFETCH(QString, write);
    QFETCH(QStringList, outline);
    const QString z = freshZone(u"told"_s);
    makeZone(z, 0, StartRecords);
    const auto partner = connection();
    // Empties the list of the change that made the zone, so that exactly one change is left to be
    // told below.
    partner->TakeAppliedChanges();
    const auto zone = partner->GetZone(z);
    const QString www = u"www."_s + z;
    if (write == u"ttl"_s) {
        recordOf(zone, www, u"A"_s, u"192.0.2.10"_s)->put_Ttl(120);
        partner->UpdateZone(zone, api::UpdateAllChanges);
    } else if (write == u"add remove"_s) {
        zone->get_Records()->Add(u"new."_s + z, u"A"_s, sixFrom({u"192.0.2.30"_s}));
        zone->get_Records()->Remove(www, u"A"_s, sixFrom({u"192.0.2.10"_s}));
        partner->UpdateZone(zone, api::UpdateAllChanges);
    } else if (write == u"settings"_s) {
        zone->put_NameServer(u"ns2."_s + z);
        zone->put_Comments(u"note"_s);
        zone->put_DefaultTtl(7200);
        partner->UpdateZone(zone, api::UpdateAllChanges);
    } else if (write == u"batch"_s) {
        api::RecordBatch batch;
        batch.action = api::RecordBatch::Action::SetTtl;
        batch.ttl = 600;
        batch.records = {api::RecordRef{z, u"MX"_s, sevenFrom({u"10"_s, u"mx."_s + z})},
                         api::RecordRef{www, u"A"_s, sevenFrom({u"192.0.2.10"_s})}};
        zone->ApplyBatch(zone->PreviewBatch(batch));
    } else {
        QVERIFY(write == u"delete"_s);
        partner->DeleteZone(z);
    }
    const std::vector<api::AppliedChange> told = partner->TakeAppliedChanges();
    QCOMPARE(told.size(), size_t(1));
    QCOMPARE(told.front().zone, z);
    // Sorted whole: the partners' names sort alike only once the zone's name is in them.
    QStringList actual = outlineOf(told.front());
    QStringList expected = expand(outline, z);
    actual.sort();
    expected.sort();
    QCOMPARE(actual, expected);
    // Taking the changes also removes them: a second call has nothing to give.
    QVERIFY(partner->TakeAppliedChanges().empty());
}

void TestComponentContract::rrsetWritesLandAlike_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QStringList>("conflicts");  // "name type"
    QTest::addColumn<QStringList>("lines");      // the zone read after the write
    const QString www10 = u"www.{z} A 3600 192.0.2.10"_s;
    const QString www11 = u"www.{z} A 3600 192.0.2.11"_s;

    // The last column is what the zone must hold at the end, whether or not the write went
    // through. A refused write leaves the state from just before it, as with the TTL of 60 in the
    // next row.
    forBoth(u"write: a save taken back"_s, u"undo"_s, true, QStringList(), StartLines);
    forBoth(u"write: refused over another client's change"_s, u"conflict"_s, false, QStringList{u"www.{z} A"_s},
            startLinesWith({www10, www11}, {u"www.{z} A 60 192.0.2.10"_s, u"www.{z} A 60 192.0.2.11"_s}));
    forBoth(u"write: overwriting another client's change"_s, u"overwrite"_s, true, QStringList(), StartLines);
    forBoth(u"write: a deleted zone made again"_s, u"recreate"_s, true, QStringList(), StartLines);
    forBoth(u"write: a zone not deleted while it holds more"_s, u"delete more"_s, false, QStringList{u"zz.{z} A"_s},
            StartLines + QStringList{u"zz.{z} A 3600 192.0.2.99"_s});
}

// Brings the zone into the row's state, hands a list of writes to WriteRRsets and checks the
// result, the conflicts, the zone, the serial and what was told. The writes come from undoing a
// change that was told, except in the delete row, which builds them itself.
void TestComponentContract::rrsetWritesLandAlike() {
    QFETCH(QString, write);
    QFETCH(bool, written);
    QFETCH(QStringList, conflicts);
    QFETCH(QStringList, lines);
    const QString z = freshZone(u"write"_s);
    makeZone(z, 0, StartRecords);
    const auto partner = connection();
    partner->TakeAppliedChanges();
    const QString www = u"www."_s + z;
    std::vector<api::RRsetWrite> writes;
    auto fate = api::_Connection::ZoneFate::Keep;
    if (write == u"recreate"_s) {
        partner->DeleteZone(z);
        // The deletion was told as every RRset going to "-", so its inverse expects them absent
        // and writes them as they were. The zone itself is gone, hence the fate Create.
        writes = inverseOf(partner->TakeAppliedChanges().front());
        fate = api::_Connection::ZoneFate::Create;
    } else if (write == u"delete more"_s) {
        // Every RRset as it was made, then one added that the delete does not expect.
        const std::vector<std::pair<QString, QString>> made = {
            {z, u"SOA"_s}, {z, u"NS"_s}, {z, u"MX"_s}, {www, u"A"_s}};
        // The states come back in the order of "made", which the loop relies on when it pairs them
        // by index.
        const std::vector<api::RRsetState> states = partner->ReadRRsets(z, made);
        for (size_t i = 0; i < made.size(); ++i) {
            // Expects the RRset as just read and leaves it absent, given by the empty state.
            writes.push_back({made[i].first, made[i].second, states[i], {}, false});
        }
        auto zone = partner->GetZone(z);
        zone->get_Records()->Add(u"zz."_s + z, u"A"_s, sixFrom({u"192.0.2.99"_s}));
        // This save also raises the serial after the SOA's state was read. The row still names
        // only zz as a conflict, so a different serial alone must not count as a change of the
        // SOA.
        partner->UpdateZone(zone, api::UpdateAllChanges);
        partner->TakeAppliedChanges();
        fate = api::_Connection::ZoneFate::Delete;
    } else {
        auto zone = partner->GetZone(z);
        recordOf(zone, www, u"A"_s, u"192.0.2.10"_s)->put_Ttl(120);
        partner->UpdateZone(zone, api::UpdateAllChanges);
        writes = inverseOf(partner->TakeAppliedChanges().front());
        if (write != u"undo"_s) {
            const auto other = otherClient()->GetZone(z);
            recordOf(other, www, u"A"_s, u"192.0.2.10"_s)->put_Ttl(60);
            otherClient()->UpdateZone(other, api::UpdateAllChanges);
            // On the fake the other client is this same object, so its save is in this list too.
            // Without emptying it, the count at the end would be one too high in the fake rows.
            partner->TakeAppliedChanges();
            // The conflict and overwrite rows differ in this flag alone. The front entry is the
            // www A RRset, the only one the TTL save changed.
            writes.front().overwrite = write == u"overwrite"_s;
        }
    }
    // In the recreate row the zone does not exist at this point, so GetZone would throw; any
    // serial of the new zone is above -1.
    const qint64 serialBefore = write == u"recreate"_s ? -1 : serialOf(partner->GetZone(z));
    const api::RRsetWriteResult result = partner->WriteRRsets(z, writes, {}, fate);
    QCOMPARE(result.written, written);
    QStringList named;
    for (const api::RRsetConflict& conflict : result.conflicts) {
        named << conflict.name + u' ' + conflict.type;
    }
    QCOMPARE(named, expand(conflicts, z));
    const auto read = partner->GetZone(z);
    QCOMPARE(linesOf(read), expand(lines, z));
    // Checks both directions: a write that went through raises the serial, and a refused one
    // leaves it as it was.
    QCOMPARE(serialOf(read) > serialBefore, written);
    // A refused write tells nothing, so no change that did not happen is reported.
    QCOMPARE(partner->TakeAppliedChanges().size(), written ? size_t(1) : size_t(0));
}

// Runs the slots under a QCoreApplication, without a display. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestComponentContract)
#include "tst_componentcontract.moc"
