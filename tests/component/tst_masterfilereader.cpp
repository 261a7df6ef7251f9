/*
 * Runs master-file text through MasterFileReader::read with the zone example.com and a default TTL
 * of 3600. Sound text must give the expected records in order, which describe flattens to strings
 * for comparison. Faulty text must give a message, the number of the line at fault and no records
 * at all. Result carries both outcomes, so the checks look at its error before its records.
 */
#include "component/zonefile/MasterFileReader.h"

#include <QTest>

using namespace Qt::StringLiterals;
using component::MasterFileReader;

// Master files as administrators write them, read into records as the server takes them.
class TestMasterFileReader : public QObject {
    Q_OBJECT

private slots:
    void recordsAreReadAsTheServerTakesThem_data();
    void recordsAreReadAsTheServerTakesThem();
    void faultyFileNamesItsLineAndGivesNoRecords_data();
    void faultyFileNamesItsLineAndGivesNoRecords();
};

namespace {

// "name ttl type content" per record.
QStringList describe(const MasterFileReader::Result& result) {
    QStringList lines;
    for (const MasterFileReader::Record& record : result.records) {
        // One string per record lets a single comparison cover all four fields and the order, and
        // makes a mismatch readable.
        lines << record.name + u' ' + QString::number(record.ttl) + u' ' + record.type + u' ' + record.content;
    }
    return lines;
}

}  // namespace

void TestMasterFileReader::recordsAreReadAsTheServerTakesThem_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("records");

    // A name without a final dot gets the zone appended, and @ is the zone itself. Owner names
    // come back without the final dot.
    QTest::newRow("relative, absolute and @")
        << u"@ 60 IN A 192.0.2.1\nwww 60 IN A 192.0.2.2\n"
           "x.example.com. 60 IN A 192.0.2.3\n"_s
        << QStringList{u"example.com 60 A 192.0.2.1"_s, u"www.example.com 60 A 192.0.2.2"_s,
                       u"x.example.com 60 A 192.0.2.3"_s};
    // The first record falls back to the 3600 passed to read; $TTL affects only what follows it.
    QTest::newRow("default TTL, then $TTL")
        << u"a IN A 192.0.2.1\n$TTL 300\nb IN A 192.0.2.2\n"_s
        << QStringList{u"a.example.com 3600 A 192.0.2.1"_s, u"b.example.com 300 A 192.0.2.2"_s};
    QTest::newRow("$ORIGIN below the zone") << u"$ORIGIN sub.example.com.\nhost 60 IN A 192.0.2.9\n"_s
                                            << QStringList{u"host.sub.example.com 60 A 192.0.2.9"_s};
    // A line that starts with a blank takes the owner of the record before it.
    QTest::newRow("owner carried over") << u"mail 60 IN A 192.0.2.1\n     60 IN AAAA 2001:db8::1\n"_s
                                        << QStringList{u"mail.example.com 60 A 192.0.2.1"_s,
                                                       u"mail.example.com 60 AAAA 2001:db8::1"_s};
    // Names inside the content are completed too, but unlike owner names they keep the final dot.
    QTest::newRow("parentheses and comments")
        << u"@ 60 IN SOA ns1 hostmaster ( ; the SOA\n  2024010101 ; serial\n  7200 900 1209600 300 )\n"_s
        << QStringList{
               u"example.com 60 SOA ns1.example.com. hostmaster.example.com. 2024010101 7200 900 1209600 300"_s};
    // A semicolon inside quotes starts no comment. The bare word gets quotes, and its decimal
    // escapes stay as written.
    QTest::newRow("quoted strings with ; and escapes")
        << u"t 60 IN TXT \"a;b\" \"say \\\"hi\\\"\" \"back\\\\slash\" caf\\195\\169\n"_s
        << QStringList{u"t.example.com 60 TXT \"a;b\" \"say \\\"hi\\\"\" \"back\\\\slash\" \"caf\\195\\169\""_s};
    QTest::newRow("MX to the root") << u"@ 60 IN MX 0 .\n"_s << QStringList{u"example.com 60 MX 0 ."_s};
    QTest::newRow("wildcard") << u"*.wild 60 IN A 192.0.2.8\n"_s << QStringList{u"*.wild.example.com 60 A 192.0.2.8"_s};
    QTest::newRow("generic data of an unknown type")
        << u"g 60 IN TYPE65226 \\# 3 abcdef\n"_s << QStringList{u"g.example.com 60 TYPE65226 \\# 3 abcdef"_s};
    // The type number becomes a name and the octets become its usual text: c0 00 02 01 is
    // 192.0.2.1.
    QTest::newRow("generic data of a known type")
        << u"a 60 IN TYPE1 \\# 4 c0000201\n"_s << QStringList{u"a.example.com 60 A 192.0.2.1"_s};
    // The 12 digits become a length octet 0c and 12 character codes, 13 octets in all.
    QTest::newRow("a type the server knows by number only")
        << u"x 60 IN X25 311061700956\n"_s
        << QStringList{u"x.example.com 60 TYPE19 \\# 13 0c333131303631373030393536"_s};
    QTest::newRow("names in other letters keep them")
        << u"WWW 60 IN CNAME Target.Example.COM.\n"_s << QStringList{u"WWW.example.com 60 CNAME Target.Example.COM."_s};
    QTest::newRow("empty file") << QString() << QStringList{};
}

void TestMasterFileReader::recordsAreReadAsTheServerTakesThem() {
    QFETCH(QString, text);
    QFETCH(QStringList, records);
    // The zone is given without a final dot here and with one in the faulty cases, so both
    // spellings must work.
    const MasterFileReader::Result result = MasterFileReader::read(text.toUtf8(), u"example.com"_s, 3600);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(describe(result), records);
}

void TestMasterFileReader::faultyFileNamesItsLineAndGivesNoRecords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");

    QTest::newRow("bad address") << u"a 60 IN A 192.0.2.1\nb 60 IN A 192.0.2.300\n"_s << 2 << u"rdata"_s;
    QTest::newRow("unknown type") << u"a 60 IN A 192.0.2.1\n\n; note\nb 60 IN NOSUCH 1\n"_s << 4 << u"rdata"_s;
    QTest::newRow("$INCLUDE") << u"a 60 IN A 192.0.2.1\n$INCLUDE /etc/passwd\n"_s << 2
                              << u"$INCLUDE is not supported"_s;
    QTest::newRow("$GENERATE") << u"a 60 IN A 192.0.2.1\n$GENERATE 1-3 host$ A 192.0.2.$\n"_s << 2
                               << u"The directive $GENERATE is not supported"_s;
    QTest::newRow("unclosed parenthesis")
        << u"a 60 IN TXT \"(\" ; (\n@ 60 IN SOA ns1 hostmaster ( 1 2\n 3 4 5\n"_s << 2 << u"never closed"_s;
    QTest::newRow("error inside parentheses")
        << u"a 60 IN A 192.0.2.1\n@ 60 IN SOA ns1 hostmaster (\n 1 2 3 4 five )\n"_s << 2 << u"rdata"_s;
}

void TestMasterFileReader::faultyFileNamesItsLineAndGivesNoRecords() {
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(QString, reason);
    const MasterFileReader::Result result = MasterFileReader::read(text.toUtf8(), u"example.com."_s, 3600);
    // If the text is wrongly accepted, the failure shows the records that were read.
    QVERIFY2(!result.error.isEmpty(), qPrintable(describe(result).join(u'\n')));
    QVERIFY2(result.error.contains(reason, Qt::CaseInsensitive), qPrintable(result.error));
    QCOMPARE(result.errorLine, line);
    QVERIFY(result.records.empty());
}

QTEST_GUILESS_MAIN(TestMasterFileReader)
#include "tst_masterfilereader.moc"
