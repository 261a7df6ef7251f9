/*
 * Checks the text line that MasterFileLine::format() builds from a record's owner, TTL, type and
 * field values. Each row holds one record and the exact line expected, and lines() compares the
 * whole string, so spacing and quoting count as well. The rows show that the type and the place of
 * a field decide its form: names become absolute, mailboxes become names, text is quoted, and
 * numbers and addresses stay bare.
 */
#include "model/MasterFileLine.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// A record as the line a user copies into a zone file: the owner absolute, the fields in their master-file form.
class TestMasterFileLine : public QObject {
    Q_OBJECT

private slots:
    void lines_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ttl");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("line");

        // 300 octets do not fit into one character-string, which holds at most 255, so the line
        // must carry two, of 255 and 45.
        const QString longText = QString(300, u'x');
        // 254 octets plus a character of two octets in UTF-8 make 256. A cut at 255 would split
        // the character, so the first string has to end at 254.
        const QString cutBeforeCharacter = QString(254, u'x') + u"é"_s;

        QTest::newRow("address") << u"www.example.com"_s << 3600 << u"A"_s << QStringList{u"192.0.2.10"_s}
                                 << u"www.example.com. 3600 IN A 192.0.2.10"_s;
        QTest::newRow("owner already absolute") << u"example.com."_s << 60 << u"AAAA"_s << QStringList{u"2001:db8::1"_s}
                                                << u"example.com. 60 IN AAAA 2001:db8::1"_s;
        // Only the second field is a name and gets the final dot. Without it, a zone file reader
        // would append the origin to the name.
        QTest::newRow("name field made absolute")
            << u"example.com"_s << 3600 << u"MX"_s << QStringList{u"10"_s, u"mail.example.com"_s}
            << u"example.com. 3600 IN MX 10 mail.example.com."_s;
        QTest::newRow("name field already absolute")
            << u"alias.example.com"_s << 300 << u"CNAME"_s << QStringList{u"www.example.net."_s}
            << u"alias.example.com. 300 IN CNAME www.example.net."_s;
        // The two backslashes are one escaped backslash, so the dot after them already ends the
        // name and no second one may follow.
        QTest::newRow("name field whose last label ends in an escaped backslash")
            << u"alias.example.com"_s << 300 << u"CNAME"_s << QStringList{u"back\\\\."_s}
            << u"alias.example.com. 300 IN CNAME back\\\\."_s;
        // The "@" becomes a label end, while the dot inside "host.master" is escaped. Unescaped,
        // it would read as the mailbox "host" at "master.example.com".
        QTest::newRow("SOA: mailbox with a dot in its local part")
            << u"example.com"_s << 3600 << u"SOA"_s << QStringList{u"ns1.example.com"_s,
                                                                   u"host.master@example.com"_s,
                                                                   u"2024010101"_s,
                                                                   u"10800"_s,
                                                                   u"3600"_s,
                                                                   u"604800"_s,
                                                                   u"300"_s}
            << u"example.com. 3600 IN SOA ns1.example.com. host\\.master.example.com. 2024010101 10800 3600 604800 300"_s;
        QTest::newRow("mailbox and name")
            << u"example.com"_s << 3600 << u"RP"_s << QStringList{u"admin@example.com"_s, u"info.example.com"_s}
            << u"example.com. 3600 IN RP admin.example.com. info.example.com."_s;
        QTest::newRow("text quoted") << u"txt.example.com"_s << 3600 << u"TXT"_s << QStringList{u"hello world"_s}
                                     << u"txt.example.com. 3600 IN TXT \"hello world\""_s;
        // A quote would end the string and a backslash would start an escape, so each gets a
        // backslash in front.
        QTest::newRow("text with quote and backslash")
            << u"txt.example.com"_s << 3600 << u"TXT"_s << QStringList{u"say \"hi\" \\o/"_s}
            << u"txt.example.com. 3600 IN TXT \"say \\\"hi\\\" \\\\o/\""_s;
        // A value already written as quoted strings goes through unchanged. Quoting it again would
        // turn two strings into one with quotes inside.
        QTest::newRow("text already in strings")
            << u"txt.example.com"_s << 3600 << u"TXT"_s << QStringList{u"\"v=spf1\" \"-all\""_s}
            << u"txt.example.com. 3600 IN TXT \"v=spf1\" \"-all\""_s;
        QTest::newRow("long text in strings of 255 octets")
            << u"txt.example.com"_s << 3600 << u"TXT"_s << QStringList{longText}
            << u"txt.example.com. 3600 IN TXT \""_s + longText.left(255) + u"\" \""_s + longText.mid(255) + u'"';
        QTest::newRow("long text cut between characters")
            << u"txt.example.com"_s << 3600 << u"TXT"_s << QStringList{cutBeforeCharacter}
            << u"txt.example.com. 3600 IN TXT \""_s + QString(254, u'x') + u"\" \"é\""_s;
        // The fields are quoted one by one, with or without a space in them, so they stay two
        // strings.
        QTest::newRow("character-strings")
            << u"host.example.com"_s << 3600 << u"HINFO"_s << QStringList{u"Intel x86"_s, u"Linux"_s}
            << u"host.example.com. 3600 IN HINFO \"Intel x86\" \"Linux\""_s;
        // The empty fifth field is written as a pair of quotes. If it were left out, the name
        // after it would be read in its place.
        QTest::newRow("NAPTR: an empty string keeps its place")
            << u"example.com"_s << 3600 << u"NAPTR"_s
            << QStringList{u"100"_s, u"10"_s, u"S"_s, u"SIP+D2U"_s, QString(), u"_sip._udp.example.com"_s}
            << u"example.com. 3600 IN NAPTR 100 10 \"S\" \"SIP+D2U\" \"\" _sip._udp.example.com."_s;
        // Only the value is quoted; the flag and the tag before it stay bare.
        QTest::newRow("CAA value quoted")
            << u"example.com"_s << 3600 << u"CAA"_s << QStringList{u"0"_s, u"issue"_s, u"ca.example.net"_s}
            << u"example.com. 3600 IN CAA 0 issue \"ca.example.net\""_s;
        QTest::newRow("SRV") << u"_sip._tcp.example.com"_s << 3600 << u"SRV"_s
                             << QStringList{u"10"_s, u"60"_s, u"5060"_s, u"sip.example.com"_s}
                             << u"_sip._tcp.example.com. 3600 IN SRV 10 60 5060 sip.example.com."_s;
        // The root is already absolute and gets no second dot. The empty parameter field vanishes
        // along with the space before it, unlike the empty string in the NAPTR row.
        QTest::newRow("SVCB: root target, no parameters")
            << u"_dns.example.com"_s << 3600 << u"SVCB"_s << QStringList{u"1"_s, u"."_s, QString()}
            << u"_dns.example.com. 3600 IN SVCB 1 ."_s;
        // Fields with spaces stay unquoted here, since the spaces separate parts of the position.
        // Trailing fields that are not passed leave no trace in the line.
        QTest::newRow("LOC: sizes left out")
            << u"example.com"_s << 3600 << u"LOC"_s << QStringList{u"52 22 23.000 N"_s, u"4 53 32.000 E"_s, u"-2.00m"_s}
            << u"example.com. 3600 IN LOC 52 22 23.000 N 4 53 32.000 E -2.00m"_s;
        // With no field forms known for the type, the value is copied as it is, its backslash not
        // escaped. It is the generic form: 2 octets, written as four hex digits.
        QTest::newRow("type outside the catalogue")
            << u"example.com"_s << 3600 << u"TYPE65534"_s << QStringList{u"\\# 2 abcd"_s}
            << u"example.com. 3600 IN TYPE65534 \\# 2 abcd"_s;
    }

    void lines() {
        QFETCH(QString, name);
        QFETCH(int, ttl);
        QFETCH(QString, type);
        QFETCH(QStringList, fields);
        QFETCH(QString, line);
        QCOMPARE(MasterFileLine::format(name, ttl, type, fields), line);
    }
};

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(TestMasterFileLine)
#include "tst_masterfileline.moc"
