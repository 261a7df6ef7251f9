/*
 * Feeds master file texts through the parser and the import plan and checks the changes or the
 * refusal that come out. One fixed text stands for the zone on the server, and each data row
 * supplies the file to import. Both pass through read() into record lists, ZoneImportPlan::make
 * compares them, and describe() flattens the changes into strings that a row can state as plain
 * text. A row expects either changes with an empty problem, or a problem with no changes at all.
 */
#include "component/zonefile/MasterFileReader.h"
#include "component/zonefile/ZoneImportPlan.h"

#include <QTest>

using namespace Qt::StringLiterals;
using component::MasterFileReader;
using component::ZoneImportPlan;
using Kind = ZoneImportPlan::Change::Kind;

// What a master file changes in a zone, RRset by RRset.
class TestZoneImportPlan : public QObject {
    Q_OBJECT

private slots:
    void changesAreExactlyTheDifferences_data();
    void changesAreExactlyTheDifferences();
    void fileThatCannotGoIntoTheZoneIsRefused_data();
    void fileThatCannotGoIntoTheZoneIsRefused();
};

namespace {

const QString Zone = u"example.com"_s;

// Rows build their file from this text by appending lines or by replacing exact pieces such as
// "www  IN A" (two blanks) or " 10 7200 ". Changing the spacing or numbers here makes such a
// replace match nothing, and the row would then compare the zone with itself.
const QString ServerText =
    uR"($TTL 3600
@    IN SOA ns1 hostmaster 10 7200 900 1209600 300
@    IN NS  ns1
ns1  IN A   192.0.2.1
www  IN A   192.0.2.2
mail IN MX  10 mx.example.net.
)"_s;

// A text that does not parse is a mistake in a row, not a case under test, so it ends the whole
// run with the parser's message instead of failing one row.
std::vector<MasterFileReader::Record> read(const QString& text) {
    const MasterFileReader::Result result = MasterFileReader::read(text.toUtf8(), Zone, 3600);
    if (!result.error.isEmpty()) {
        qFatal("%s", qPrintable(result.error));
    }
    return result.records;
}

// "+name type ttl contents", "~name type ttl contents -> ttl contents", "-name type" per change.
QStringList describe(const std::vector<ZoneImportPlan::Change>& changes) {
    QStringList lines;
    for (const ZoneImportPlan::Change& change : changes) {
        const auto side = [](const ZoneImportPlan::RRset& rrset) -> QString {
            return QString::number(rrset.ttl) + u' ' + rrset.contents.join(u" | "_s);
        };
        // Each kind reads only the side that exists for it: an addition has no server side and a
        // removal no file side. A replacement shows both, the server's first.
        switch (change.kind) {
            case Kind::Add:
                lines << u"+"_s + change.inFile.name + u' ' + change.inFile.type + u' ' + side(change.inFile);
                break;
            case Kind::Replace:
                lines << u"~"_s + change.inFile.name + u' ' + change.inFile.type + u' ' + side(change.onServer) +
                             u" -> "_s + side(change.inFile);
                break;
            case Kind::Remove:
                lines << u"-"_s + change.onServer.name + u' ' + change.onServer.type;
                break;
        }
    }
    return lines;
}

}  // namespace

void TestZoneImportPlan::changesAreExactlyTheDifferences_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("removeMissing");
    QTest::addColumn<QStringList>("changes");

    QTest::newRow("nothing differs") << ServerText << true << QStringList{};
    // Owner names and the MX target differ in case, and the lines run in reverse. With removal
    // switched on, a wrong match would show up as a change of some kind.
    QTest::newRow("same data in other letters and order")
        << u"$TTL 3600\nMAIL IN MX 10 MX.example.NET.\nwww IN A 192.0.2.2\nns1 IN A 192.0.2.1\n@ IN NS ns1\n"
           "@ IN SOA ns1 hostmaster 10 7200 900 1209600 300\n"_s
        << true << QStringList{};
    // The unit of change is the RRset: a second address for www is a replacement listing the full
    // new set, not an addition of one record.
    QTest::newRow("one record added to an RRset")
        << ServerText + u"www IN A 192.0.2.3\n"_s << false
        << QStringList{u"~www.example.com A 3600 192.0.2.2 -> 3600 192.0.2.2 | 192.0.2.3"_s};
    QTest::newRow("a TTL changed") << QString(ServerText).replace(u"www  IN A"_s, u"www 60 IN A"_s) << false
                                   << QStringList{u"~www.example.com A 3600 192.0.2.2 -> 60 192.0.2.2"_s};
    QTest::newRow("a new RRset") << ServerText + u"www IN AAAA 2001:db8::2\n"_s << false
                                 << QStringList{u"+www.example.com AAAA 3600 2001:db8::2"_s};
    QTest::newRow("records not in the file stay unless asked")
        << u"$TTL 3600\n@ IN SOA ns1 hostmaster 10 7200 900 1209600 300\n@ IN NS ns1\nns1 IN A 192.0.2.1\n"_s << false
        << QStringList{};
    QTest::newRow("records not in the file removed when asked")
        << u"$TTL 3600\n@ IN SOA ns1 hostmaster 10 7200 900 1209600 300\n@ IN NS ns1\nns1 IN A 192.0.2.1\n"_s << true
        << QStringList{u"-www.example.com A"_s, u"-mail.example.com MX"_s};
    // Removal is asked for and the file has no SOA, yet no "-example.com SOA" may appear.
    QTest::newRow("the SOA is never removed")
        << u"$TTL 3600\n@ IN NS ns1\nns1 IN A 192.0.2.1\nwww IN A 192.0.2.2\nmail IN MX 10 mx.example.net.\n"_s << true
        << QStringList{};
    // The refresh value changes along with the serial here and in the next two rows, so the SOA
    // data differ each time and the serial alone decides whether the file's SOA is taken.
    QTest::newRow("an SOA with an older serial is kept")
        << QString(ServerText).replace(u" 10 7200 "_s, u" 9 3600 "_s) << false << QStringList{};
    QTest::newRow("an SOA with the same serial is kept")
        << QString(ServerText).replace(u" 10 7200 "_s, u" 10 3600 "_s) << false << QStringList{};
    QTest::newRow("an SOA with a higher serial is taken")
        << QString(ServerText).replace(u" 10 7200 "_s, u" 11 3600 "_s) << false
        << QStringList{
               u"~example.com SOA 3600 ns1.example.com. hostmaster.example.com. 10 7200 900 1209600 300 -> "
               "3600 ns1.example.com. hostmaster.example.com. 11 3600 900 1209600 300"_s};
    // Serials compare in a circle of 2^32: 4294967295 lies 11 steps before 10, so the server's 10
    // is the newer one and the file's SOA is not taken. A plain number comparison would report a
    // replacement here.
    QTest::newRow("a serial after the wrap is higher")
        << QString(ServerText).replace(u" 10 7200 "_s, u" 4294967295 7200 "_s) << false << QStringList{};
    QTest::newRow("records given twice count once") << ServerText + u"www IN A 192.0.2.2\n"_s << true << QStringList{};
}

void TestZoneImportPlan::changesAreExactlyTheDifferences() {
    QFETCH(QString, file);
    QFETCH(bool, removeMissing);
    QFETCH(QStringList, changes);
    const ZoneImportPlan plan = ZoneImportPlan::make(Zone, read(ServerText), read(file));
    QVERIFY2(plan.problem().isEmpty(), qPrintable(plan.problem()));
    QCOMPARE(describe(plan.changes(removeMissing)), changes);
}

void TestZoneImportPlan::fileThatCannotGoIntoTheZoneIsRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("problem");
    // The first record is acceptable; one bad name is enough to refuse the whole file.
    QTest::newRow("name outside the zone") << u"www IN A 192.0.2.2\nhost.example.net. IN A 192.0.2.9\n"_s
                                           << u"The name host.example.net is outside the zone example.com"_s;
    // Comparing only the trailing characters would accept this name; the zone's name has to begin
    // at a label boundary.
    QTest::newRow("name that only ends like the zone")
        << u"badexample.com. IN A 192.0.2.9\n"_s << u"The name badexample.com is outside the zone example.com"_s;
    // The backslash makes the first dot part of the label, so the name is the single label
    // "a.example" directly below com.
    QTest::newRow("escaped dot in front of the zone's name")
        << u"a\\.example.com. IN A 192.0.2.9\n"_s << u"The name a\\.example.com is outside the zone example.com"_s;
    // The message lists the types found in the file. The A record that the server holds for www is
    // not counted.
    QTest::newRow("CNAME beside other data")
        << u"www IN CNAME host.example.net.\nwww IN TXT \"x\"\n"_s
        << u"www.example.com has a CNAME beside other data (CNAME, TXT): a CNAME must be the only record of its name"_s;
}

void TestZoneImportPlan::fileThatCannotGoIntoTheZoneIsRefused() {
    QFETCH(QString, file);
    QFETCH(QString, problem);
    const ZoneImportPlan plan = ZoneImportPlan::make(Zone, read(ServerText), read(file));
    QCOMPARE(plan.problem(), problem);
    // Removal is asked for because these files lack most of the server's records: a plan that
    // ignored its problem would list removals here.
    QVERIFY(plan.changes(true).empty());
}

QTEST_GUILESS_MAIN(TestZoneImportPlan)
#include "tst_zoneimportplan.moc"
