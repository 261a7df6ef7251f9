#include "model/DataFieldName.h"
#include "model/RecordOwnerName.h"
#include "model/RecordTypeCatalogue.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// How a typed record name becomes an owner name of the zone, or is refused before anything is sent.
class TestRecordOwnerName : public QObject {
    Q_OBJECT

private slots:
    void typedNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("hostPart");

        // An accepted full name carries no final dot, and the zone's own name has "@" as its host
        // part.
        const auto ok = [](const char* row, const QString& typed, const QString& full, const QString& host) {
            QTest::newRow(row) << typed << int(RecordOwnerName::Problem::None) << full << host;
        };
        // A refused name must leave both results empty, so no half-built name can be taken from
        // it.
        const auto refused = [](const char* row, const QString& typed, RecordOwnerName::Problem problem) {
            QTest::newRow(row) << typed << int(problem) << QString() << QString();
        };
        const auto bad = RecordOwnerName::Problem::BadName;
        const auto outside = RecordOwnerName::Problem::OutsideZone;
        const QString label63(63, u'a');

        ok("apex empty", QString(), u"example.com"_s, u"@"_s);
        ok("apex @", u"@"_s, u"example.com"_s, u"@"_s);
        ok("host", u"www"_s, u"www.example.com"_s, u"www"_s);
        ok("dmarc", u"_dmarc"_s, u"_dmarc.example.com"_s, u"_dmarc"_s);
        ok("service", u"_sip._tcp"_s, u"_sip._tcp.example.com"_s, u"_sip._tcp"_s);
        ok("dkim", u"s1._domainkey"_s, u"s1._domainkey.example.com"_s, u"s1._domainkey"_s);
        ok("wildcard", u"*"_s, u"*.example.com"_s, u"*"_s);
        ok("wildcard below a host", u"*.dev"_s, u"*.dev.example.com"_s, u"*.dev"_s);
        ok("hyphens only", u"-.-"_s, u"-.-.example.com"_s, u"-.-"_s);
        // A final dot makes the name absolute: the zone is taken off its end instead of being
        // appended, which leaves "mail" as the host part.
        ok("absolute inside", u"mail.example.com."_s, u"mail.example.com"_s, u"mail"_s);
        // The zone is matched without regard to letter case and comes out in its own spelling,
        // while the host part keeps the case typed.
        ok("absolute in other letter case", u"Mail.EXAMPLE.com."_s, u"Mail.example.com"_s, u"Mail"_s);
        ok("absolute apex", u"example.com."_s, u"example.com"_s, u"@"_s);
        ok("label of 63 octets", label63, label63 + u".example.com"_s, label63);
        refused("absolute outside", u"mail.example.org."_s, outside);
        // The text ends in "example.com." but not at a label boundary, so a plain suffix
        // comparison would wrongly accept it.
        refused("absolute ending like the zone", u"badexample.com."_s, outside);
        refused("root alone", u"."_s, bad);
        refused("label of 64 octets", QString(64, u'a'), bad);
        refused("blank", u"my host"_s, bad);
        refused("other punctuation", u"a+b"_s, bad);
        refused("at sign inside", u"a@b"_s, bad);
        refused("empty label", u"a..b"_s, bad);
        refused("leading dot", u".a"_s, bad);
        refused("empty label in front of the zone", u".example.com."_s, bad);
        // The backslash makes the dot part of the label, so this is no host "a\" in front of the
        // zone, although the text ends in ".example.com.". The expected problem is BadName, not
        // OutsideZone.
        refused("escaped dot in front of the zone", u"a\\.example.com."_s, bad);
        refused("wildcard not first", u"a.*"_s, bad);
        refused("wildcard with letters", u"*a"_s, bad);
        refused("underscore alone", u"_"_s, bad);
        refused("underscore inside a label", u"a_b"_s, bad);
        refused("line break", u"www\n"_s, bad);
        refused("absolute with a bad label", u"a b.example.com."_s, bad);
        // 4 labels of 63 octets and the zone: 4 * 64 + 11 octets, beyond 253.
        refused("name over 253 octets", QStringList(4, label63).join(u'.'), bad);
    }

    void typedNames() {
        QFETCH(QString, typed);
        QFETCH(int, problem);
        QFETCH(QString, fullName);
        QFETCH(QString, hostPart);
        const RecordOwnerName name(typed, u"example.com"_s);
        // The enum travels through the data table as an int, a type QTest can store and print
        // without registration.
        QCOMPARE(int(name.problem()), problem);
        QCOMPARE(name.fullName(), fullName);
        QCOMPARE(name.hostPart(), hostPart);
        // Refused rows have an empty host part and nothing to join; the apex row also checks that
        // join() turns "@" back into the bare zone.
        if (!hostPart.isEmpty()) {
            // What the dialog hands on joins with the zone into the name it showed.
            QCOMPARE(RecordOwnerName::join(hostPart, u"example.com"_s), fullName);
        }
    }

    void longestNameFits() {
        // 253 octets in all: three labels of 63, one of 49, and the zone of 11, with the dots between.
        const QString typed = QStringList(3, QString(63, u'a')).join(u'.') + u'.' + QString(49, u'b');
        const RecordOwnerName name(typed, u"example.com"_s);
        QCOMPARE(name.problem(), RecordOwnerName::Problem::None);
        QCOMPARE(name.fullName().size(), 253);
        // One more letter gives 254 octets. The last typed label is then 50 octets long, well
        // below 63, so the total length alone causes the refusal.
        QCOMPARE(RecordOwnerName(typed + u'b', u"example.com"_s).problem(), RecordOwnerName::Problem::BadName);
    }

    // The way back from a listed name to what the add dialog takes for it.
    void hostOfListedNames_data() {
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("host");
        QTest::newRow("apex") << u"example.com"_s << u"@"_s;
        QTest::newRow("apex in capitals") << u"EXAMPLE.com"_s << u"@"_s;
        QTest::newRow("inside") << u"www.example.com"_s << u"www"_s;
        QTest::newRow("deeper") << u"_sip._tcp.example.com"_s << u"_sip._tcp"_s;
        // A name outside the zone comes back absolute, with a final dot, so that it cannot be
        // mistaken for a host of this zone.
        QTest::newRow("same ending, other zone") << u"www.badexample.com"_s << u"www.badexample.com."_s;
        QTest::newRow("escaped dot before the zone") << u"a\\.example.com"_s << u"a\\.example.com."_s;
    }
    void hostOfListedNames() {
        QFETCH(QString, full);
        QFETCH(QString, host);
        QCOMPARE(RecordOwnerName::hostOf(full, u"example.com"_s), host);
        // A name of the zone comes back as itself; one outside it stays refused by the dialog.
        const RecordOwnerName typed(host, u"example.com"_s);
        // Letter case is ignored because the apex loses it: "EXAMPLE.com" becomes "@", which reads
        // back as "example.com".
        QCOMPARE(typed.fullName().toLower(), host.endsWith(u'.') ? QString() : full.toLower());
    }

    // A data name is stored as the record data codec writes it: absolute, the root appended where no final dot is.
    void dataNamesAsStored_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("emptyIsRoot");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("inZone");  // empty: not a single label at the root

        QTest::newRow("single label") << u"mail3"_s << false << u"mail3."_s << u"mail3.example.com."_s;
        // Control characters are trimmed from the ends only; a blank inside, as in the "blank
        // inside" row, makes the stored name empty.
        QTest::newRow("control characters around") << u"\tmail3\n"_s << false << u"mail3."_s << u"mail3.example.com."_s;
        // The stored text equals that of "mail3", but the typed dot already says the name is
        // absolute, so no name in the zone is offered.
        QTest::newRow("single label, final dot") << u"mail3."_s << false << u"mail3."_s << QString();
        QTest::newRow("two labels") << u"mail.other"_s << false << u"mail.other."_s << QString();
        QTest::newRow("escaped dot is one label") << u"a\\.b"_s << false << u"a\\.b."_s << u"a\\.b.example.com."_s;
        // The escaped dot belongs to the label and does not end the name, so the root dot is still
        // appended and two dots follow the backslash.
        QTest::newRow("escaped final dot") << u"a\\."_s << false << u"a\\.."_s << u"a\\..example.com."_s;
        QTest::newRow("root") << u"."_s << false << u"."_s << QString();
        QTest::newRow("empty") << QString() << false << QString() << QString();
        QTest::newRow("empty is the root") << QString() << true << u"."_s << QString();
        QTest::newRow("blank inside") << u"a b"_s << false << QString() << QString();
        QTest::newRow("quote") << u"a\"b"_s << false << QString() << QString();
        QTest::newRow("empty label") << u"a..b"_s << false << QString() << QString();
        QTest::newRow("leading dot") << u".a"_s << false << QString() << QString();
    }
    void dataNamesAsStored() {
        QFETCH(QString, typed);
        QFETCH(bool, emptyIsRoot);
        QFETCH(QString, stored);
        QFETCH(QString, inZone);
        const DataFieldName name(typed, u"example.com"_s, emptyIsRoot);
        QCOMPARE(name.storedName(), stored);
        // An empty inZone column stands for two expectations: the name is no single label at the
        // root, and zoneRelativeName() is empty.
        QCOMPARE(name.isSingleLabelAtRoot(), !inZone.isEmpty());
        QCOMPARE(name.zoneRelativeName(), inZone);
    }

    void nameFieldsOfTheCatalogue_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("kind");
        QTest::newRow("MX host") << u"MX"_s << 1 << int(RecordFieldKind::DomainName);
        QTest::newRow("MX preference") << u"MX"_s << 0 << int(RecordFieldKind::Other);
        QTest::newRow("SRV target") << u"SRV"_s << 3 << int(RecordFieldKind::DomainName);
        QTest::newRow("NAPTR replacement") << u"NAPTR"_s << 5 << int(RecordFieldKind::DomainNameOrRoot);
        QTest::newRow("SOA primary") << u"SOA"_s << 0 << int(RecordFieldKind::DomainName);
        QTest::newRow("SOA mailbox") << u"SOA"_s << 1 << int(RecordFieldKind::Other);
        QTest::newRow("TXT") << u"TXT"_s << 0 << int(RecordFieldKind::Other);
        // The lookup is exact in letter case, so "mx" gets the same answer as a type outside the
        // catalogue.
        QTest::newRow("lower-case type") << u"mx"_s << 1 << int(RecordFieldKind::Other);
        QTest::newRow("outside the catalogue") << u"OPENPGPKEY"_s << 0 << int(RecordFieldKind::Other);
    }
    void nameFieldsOfTheCatalogue() {
        QFETCH(QString, type);
        QFETCH(int, field);
        QFETCH(int, kind);
        QCOMPARE(int(RecordTypeCatalogue::fieldKind(type, field)), kind);
    }

    // Every field whose caption promises a domain name is one.
    void everyFqdnCaptionIsANameField() {
        for (const RecordTypeInfo& row : RecordTypeCatalogue::rows()) {
            for (int field = 0; field < row.fieldCount(); ++field) {
                // The closing bracket is left out of the search text so that "(FQDN, . = this
                // name)" of HTTPS and SVCB matches as well. The comparison works both ways: a name
                // field whose caption does not say FQDN fails too.
                const bool fqdn = row.captions.at(field).contains(u"(FQDN"_s);
                const bool name = RecordTypeCatalogue::fieldKind(row.type, field) != RecordFieldKind::Other;
                QVERIFY2(fqdn == name, qPrintable(row.type + u' ' + row.captions.at(field)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordOwnerName)
#include "tst_recordownername.moc"
