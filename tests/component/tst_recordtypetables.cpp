/*
 * Runs each row of the record type table through the codec: a sample text is decoded into fields,
 * their number is compared with the row, and the fields are encoded back to the same text. The
 * table drives the test and the samples only supply input, so a sample whose type has no row is
 * never used.
 */
#include "api/RecordTypeTable.h"
#include "component/codec/RecordDataCodec.h"

#include <QHash>
#include <QtTest>

using namespace Qt::StringLiterals;
using component::RecordDataCodec;

namespace {

// A record of each type as the server lists it.
const QHash<QString, QString>& samples() {
    // Texts starting with \# are in the generic form: a byte count, then the data in hex, two
    // digits to a byte. NSAP has 2 bytes, 4700; A6 has 17, so 34 digits. Change the count and the
    // digits together, or the sample is malformed.
    static const QHash<QString, QString> contents{
        {u"A"_s, u"192.0.2.1"_s},
        {u"A6"_s, u"\\# 17 0020010db8000000000000000000000001"_s},
        {u"AAAA"_s, u"2001:db8::1"_s},
        {u"AFSDB"_s, u"1 afs.t.test."_s},
        {u"ATMA"_s, u"\\# 21 0047000580ffff0000003210999911112222333344"_s},
        {u"CAA"_s, u"0 issue \"ca.example.net\""_s},
        {u"CNAME"_s, u"www.t.test."_s},
        {u"DNAME"_s, u"other.test."_s},
        {u"DS"_s, u"60485 5 1 2bb183af5f22588179a53b0a98631fad1a292118"_s},
        {u"HINFO"_s, u"\"Intel x86\" \"Linux 6\""_s},
        {u"HTTPS"_s, u"1 . alpn=h2"_s},
        {u"ISDN"_s, u"\\# 20 0f31353038363230323830303332313703303034"_s},
        {u"LOC"_s, u"52 22 23.000 N 4 53 32.000 E -2.00m 1.00m 10000.00m 10.00m"_s},
        {u"MB"_s, u"mail.t.test."_s},
        {u"MG"_s, u"member.t.test."_s},
        {u"MINFO"_s, u"r.t.test. e.t.test."_s},
        {u"MR"_s, u"new.t.test."_s},
        {u"MX"_s, u"10 mx.t.test."_s},
        {u"NAPTR"_s, u"100 10 \"u\" \"E2U+sip\" \"!^\\\\+1(.*)$!sip:\\\\1@t.test!\" ."_s},
        {u"NS"_s, u"ns2.t.test."_s},
        {u"NSAP"_s, u"\\# 2 4700"_s},
        {u"PTR"_s, u"host.t.test."_s},
        {u"RP"_s, u"john\\.doe.t.test. txt.t.test."_s},
        {u"RT"_s, u"\\# 16 000a0572656c61790174047465737400"_s},
        {u"SOA"_s, u"ns1.t.test. hostmaster.t.test. 2024010101 7200 900 1209600 300"_s},
        {u"SRV"_s, u"10 60 5060 sip.t.test."_s},
        {u"SPF"_s, u"\"v=spf1 -all\""_s},
        {u"SSHFP"_s, u"4 2 "_s + u"0123456789abcdef"_s.repeated(4)},
        {u"SVCB"_s, u"1 svc.t.test. port=8443"_s},
        {u"TLSA"_s, u"3 1 1 "_s + u"0123456789abcdef"_s.repeated(4)},
        {u"TXT"_s, u"\"text\""_s},
        {u"URI"_s, u"10 1 \"https://www.t.test/path\""_s},
        {u"X25"_s, u"\\# 13 0c333131303631373030393536"_s},
    };
    return contents;
}

}  // namespace

// The client and the codec take their types and fields from one table; the codec's own readers of a type (generic
// data, a type whose fields depend on each other) must give just the fields the table names, or the fields would
// land under the wrong captions.
class TestRecordTypeTables : public QObject {
    Q_OBJECT

private slots:
    void everyTypeReadsIntoTheTablesFields_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("fieldCount");
        for (const api::RecordTypeRow& row : api::RecordTypeTable::rows()) {
            // The column is declared as int and QTest wants exactly that type streamed in, hence
            // the cast of the size.
            QTest::newRow(qPrintable(row.mnemonic)) << row.mnemonic << int(row.fields.size());
        }
    }

    void everyTypeReadsIntoTheTablesFields() {
        QFETCH(QString, type);
        QFETCH(int, fieldCount);
        // A type without a sample gives an empty string here, which the next check turns into a
        // failure.
        const QString content = samples().value(type);
        QVERIFY2(!content.isEmpty(), "a new type of the table needs a sample record here");
        const QStringList fields = RecordDataCodec::decode(type, content);
        QCOMPARE(fields.size(), fieldCount);
        // The texts are compared exactly, so a sample has to be in the spelling the codec writes,
        // down to quotes, spaces and trailing dots.
        QCOMPARE(RecordDataCodec::encode(type, fields), content);
    }
};

QTEST_GUILESS_MAIN(TestRecordTypeTables)
#include "tst_recordtypetables.moc"
