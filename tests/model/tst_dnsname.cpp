/*
 * Pins down how DnsName reads, compares, orders and writes domain names. The tables feed spellings
 * of names to the class, and the expected results follow from the labels after their escapes are
 * decoded, not from the text. Equality, hash, order and zone membership must therefore agree on
 * what counts as the same name, while the text functions keep the spelling as written. A null
 * string means no name and is kept apart from the root, which is a single dot. The wire form at
 * the end joins both sides: decoded octets, in lower case, with a length before each label.
 */
#include "dnsname/DnsName.h"

#include <QSet>
#include <QtTest>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

// The rules of domain names that the model and the component share.
class TestDnsName : public QObject {
    Q_OBJECT

private slots:
    void equality_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");

        QTest::newRow("same") << u"www.example.com"_s << u"www.example.com"_s << true;
        QTest::newRow("letter case") << u"WWW.Example.COM"_s << u"www.example.com"_s << true;
        QTest::newRow("final dot") << u"www.example.com."_s << u"www.example.com"_s << true;
        QTest::newRow("root with and without text") << u"."_s << u"."_s << true;
        QTest::newRow("other name") << u"www.example.com"_s << u"ww.example.com"_s << false;
        QTest::newRow("one label more") << u"a.www.example.com"_s << u"www.example.com"_s << false;
        QTest::newRow("no name is not the root") << QString() << u"."_s << false;
        // An escaped dot belongs to its label: the left name has the two labels "a.b" and
        // "example", the right one has three.
        QTest::newRow("escaped dot is no label end") << u"a\\.b.example"_s << u"a.b.example"_s << false;
        // The three digits after a backslash are a decimal octet value, not octal: 46 is the dot,
        // and written this way it does not end a label either.
        QTest::newRow("escaped dot spelled in decimal") << u"a\\.b.example"_s << u"a\\046b.example"_s << true;
        // Case is folded after decoding: 65 is "A", which then equals "a".
        QTest::newRow("decimal escape of a letter") << u"\\065bc.example"_s << u"abc.example"_s << true;
        QTest::newRow("escaped letter") << u"\\abc.example"_s << u"ABC.example"_s << true;
        QTest::newRow("escaped final dot is no final dot") << u"a\\."_s << u"a"_s << false;
        // The two backslashes are one escaped backslash, so the dot after them is a real final
        // dot. Looking only at the character before the dot would get this wrong.
        QTest::newRow("escaped backslash before the final dot") << u"a\\\\."_s << u"a\\\\"_s << true;
        // Only the ASCII letters are folded, so these two letters stay different names.
        QTest::newRow("case beyond ASCII counts") << u"\u00e9.example"_s << u"\u00c9.example"_s << false;
        // Text beyond ASCII counts as its UTF-8 octets: U+00E9 is C3 A9, in decimal 195 and 169.
        QTest::newRow("character and its UTF-8 octets") << u"\u00e9.example"_s << u"\\195\\169.example"_s << true;
    }

    void equality() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(DnsName(a) == DnsName(b), equal);
        QCOMPARE(DnsName(b) == DnsName(a), equal);
        QCOMPARE(DnsName(a) <=> DnsName(b) == 0, equal);
        // Equal names must hash alike under the same seed, or QSet would miss them. Nothing is
        // asked of unequal names, since their hashes may collide.
        if (equal) {
            QCOMPARE(qHash(DnsName(a), 7), qHash(DnsName(b), 7));
        }
    }

    void hashFindsEqualNames() {
        // Stored with a final dot and with an escape, and looked up below in other spellings, so
        // both the hash and the equality have to ignore the spelling.
        QSet<DnsName> names{DnsName(u"www.example.com."_s), DnsName(u"\\065.example.com"_s)};
        QVERIFY(names.contains(DnsName(u"WWW.EXAMPLE.COM"_s)));
        QVERIFY(names.contains(DnsName(u"a.example.com"_s)));
        QVERIFY(!names.contains(DnsName(u"b.example.com"_s)));
    }

    void isPartOf_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("inside");

        QTest::newRow("the zone itself") << u"example.com"_s << u"example.com"_s << true;
        QTest::newRow("zone with final dot") << u"example.com"_s << u"example.com."_s << true;
        QTest::newRow("one label below") << u"www.example.com"_s << u"example.com"_s << true;
        QTest::newRow("labels below") << u"a.b.c.example.com."_s << u"example.com"_s << true;
        QTest::newRow("letter case") << u"WWW.Example.Com"_s << u"example.COM."_s << true;
        // The text ends in "example.com", but the match does not begin at a label: the labels are
        // "xexample" and "com".
        QTest::newRow("suffix text but not label") << u"xexample.com"_s << u"example.com"_s << false;
        QTest::newRow("other zone") << u"www.example.org"_s << u"example.com"_s << false;
        QTest::newRow("parent of the zone") << u"com"_s << u"example.com"_s << false;
        // The labels are "a.example" and "com", so the name lies beside the zone although an
        // unescaped reading would put it below.
        QTest::newRow("escaped dot joins two labels") << u"a\\.example.com"_s << u"example.com"_s << false;
        QTest::newRow("escaped dot in the zone") << u"www.a\\.b.com"_s << u"a\\.b.com"_s << true;
        QTest::newRow("escaped dot in a label below") << u"a\\.b.example.com"_s << u"example.com"_s << true;
        QTest::newRow("escaped backslash before a dot") << u"a\\\\.example.com"_s << u"example.com"_s << true;
        // 101 is "e", so the label decodes to "example". A comparison of text endings would miss
        // it, here and in the two rows below.
        QTest::newRow("decimal escape of the zone") << u"www.\\101xample.com"_s << u"example.com"_s << true;
        QTest::newRow("decimal escape, name alone") << u"\\101xample.com"_s << u"example.com"_s << true;
        QTest::newRow("escaped zone, plain name") << u"www.example.com"_s << u"\\101xample.com"_s << true;
        // The backslash belongs to an earlier label, "x.yyyyyy", and the dot right in front of the
        // zone is a real one. The next row has the escape at just that place and is outside.
        QTest::newRow("escape far in front of the zone") << u"x\\.yyyyyy.example.com"_s << u"example.com"_s << true;
        QTest::newRow("escaped dot right in front") << u"xyzxyz\\.example.com"_s << u"example.com"_s << false;
        QTest::newRow("below the root") << u"www.example.com"_s << u"."_s << true;
        QTest::newRow("root in the root") << u"."_s << u"."_s << true;
        QTest::newRow("root in a zone") << u"."_s << u"example.com"_s << false;
        // No zone holds nothing, whereas the root in the rows above holds both names tried. Mixing
        // up the two would put names into a zone that is not there.
        QTest::newRow("no zone") << u"www.example.com"_s << QString() << false;
        QTest::newRow("no name") << QString() << u"example.com"_s << false;
    }

    void isPartOf() {
        QFETCH(QString, name);
        QFETCH(QString, zone);
        QFETCH(bool, inside);
        // The three forms, on objects, on strings and on UTF-8 bytes, have to give the same answer
        // for the same names.
        QCOMPARE(DnsName(name).isPartOf(DnsName(zone)), inside);
        QCOMPARE(DnsName::isPartOf(name, zone), inside);
        QCOMPARE(DnsName::isPartOf(name.toUtf8(), zone.toUtf8()), inside);
    }

    void relativeTo_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("relative");

        QTest::newRow("one label") << u"www.example.com"_s << u"example.com"_s << u"www"_s;
        // Letter case matters neither for finding the zone nor for the result: the remaining
        // labels come back as they were written.
        QTest::newRow("labels kept as written") << u"A.Dev.EXAMPLE.com"_s << u"example.com"_s << u"A.Dev"_s;
        QTest::newRow("escaped dot") << u"a\\.b.example.com"_s << u"example.com"_s << u"a\\.b"_s;
        // Empty both for the zone itself and for a name outside it, as in the next row. A caller
        // who has to tell them apart needs isPartOf().
        QTest::newRow("zone itself") << u"example.com"_s << u"example.com"_s << QString();
        QTest::newRow("outside") << u"www.example.org"_s << u"example.com"_s << QString();
        QTest::newRow("below the root") << u"www.example.com."_s << u"."_s << u"www.example.com"_s;
    }

    void relativeTo() {
        QFETCH(QString, name);
        QFETCH(QString, zone);
        QFETCH(QString, relative);
        QCOMPARE(DnsName(name).relativeTo(DnsName(zone)), relative);
    }

    // RFC 4034 section 6.1 lists these names in canonical order.
    void canonicalOrder() {
        const QStringList rfcOrder{u"example"_s,         u"a.example"_s,      u"yljkjljk.a.example"_s,
                                   u"Z.a.example"_s,     u"zABC.a.EXAMPLE"_s, u"z.example"_s,
                                   u"\\001.z.example"_s, u"*.z.example"_s,    u"\\200.z.example"_s};
        std::vector<DnsName> names;
        // Filled back to front, so the list starts in exactly the wrong order and only the sort
        // can put it right. The index is signed and is lowered after the test, so the body sees 8
        // down to 0.
        for (qsizetype i = rfcOrder.size(); i-- > 0;) {
            names.emplace_back(rfcOrder[i]);
        }
        std::sort(names.begin(), names.end());
        QStringList sorted;
        for (const DnsName& name : names) {
            // withoutDot() keeps case and escapes, so the sorted names can be compared with the
            // list as text.
            sorted.append(name.withoutDot());
        }
        QCOMPARE(sorted, rfcOrder);
    }

    void canonicalOrderPairs_data() {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");

        QTest::newRow("no name before the root") << QString() << u"."_s;
        QTest::newRow("root before any name") << u"."_s << u"com"_s;
        QTest::newRow("parent before child") << u"example.com"_s << u"a.example.com"_s;
        // Labels are compared from the right: "com" is equal, then "a" before "b" decides, and "z"
        // against "a" is never reached.
        QTest::newRow("rightmost label first") << u"z.a.com"_s << u"a.b.com"_s;
        // A label that is the beginning of another comes first. Plain text would order these the
        // other way round, as "-" (45) comes before "." (46).
        QTest::newRow("shorter label first") << u"a.com"_s << u"a-.com"_s;
        // 122 is "z", which follows "a". As text the backslash (92) would come before "a" (97).
        QTest::newRow("octets, not text") << u"a.com"_s << u"\\122.com"_s;
        // After "com" the label "a" meets the single label "b.a", so the name with more labels is
        // the lower one here.
        QTest::newRow("escaped dot is one label") << u"b.a.com"_s << u"b\\.a.com"_s;
    }

    void canonicalOrderPairs() {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        QVERIFY(DnsName(lower) < DnsName(higher));
        QVERIFY(DnsName(higher) > DnsName(lower));
    }

    void text_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("withoutDot");
        QTest::addColumn<QString>("withDot");

        QTest::newRow("relative") << u"www.Example.com"_s << u"www.Example.com"_s << u"www.Example.com."_s;
        QTest::newRow("absolute") << u"www.Example.com."_s << u"www.Example.com"_s << u"www.Example.com."_s;
        // The dot is the whole name here, so withoutDot() must not strip it, and withDot() must
        // not add a second one.
        QTest::newRow("root") << u"."_s << u"."_s << u"."_s;
        QTest::newRow("no name") << QString() << QString() << QString();
        QTest::newRow("escapes kept") << u"\\065\\.b.com."_s << u"\\065\\.b.com"_s << u"\\065\\.b.com."_s;
        // The dot at the end is part of the label, so withoutDot() leaves it and withDot() adds a
        // real one after it.
        QTest::newRow("escaped final dot") << u"a\\."_s << u"a\\."_s << u"a\\.."_s;
        QTest::newRow("escaped backslash then dot") << u"a\\\\."_s << u"a\\\\"_s << u"a\\\\."_s;
    }

    void text() {
        QFETCH(QString, written);
        QFETCH(QString, withoutDot);
        QFETCH(QString, withDot);
        const DnsName name(written);
        QCOMPARE(name.withoutDot(), withoutDot);
        QCOMPARE(name.withDot(), withDot);
        // Both texts read back as the same name and the same texts.
        QCOMPARE(DnsName(name.withDot()).withoutDot(), withoutDot);
        QCOMPARE(DnsName(name.withoutDot()).withDot(), withDot);
        QCOMPARE(DnsName(name.withDot()), name);
        // The static forms work on text and bytes without a DnsName and must strip by the same
        // rule.
        QCOMPARE(DnsName::withoutFinalDot(QStringView(written)), withoutDot);
        QCOMPARE(DnsName::withoutFinalDot(QByteArrayView(written.toUtf8())), withoutDot.toUtf8());
    }

    void labels_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("labels");
        QTest::addColumn<bool>("emptyLabel");

        // The root has no labels to count, yet hasEmptyLabel() is true for it, so a caller that
        // accepts the root has to test for it separately.
        QTest::newRow("root") << u"."_s << 0 << true;
        QTest::newRow("no name") << QString() << 0 << false;
        QTest::newRow("two labels") << u"example.com."_s << 2 << false;
        QTest::newRow("escaped dot") << u"a\\.b.com"_s << 2 << false;
        // An empty label is counted too: one before the dot plus "com" makes 2, and in the next
        // row the gap between the dots makes 3.
        QTest::newRow("leading dot") << u".com"_s << 2 << true;
        QTest::newRow("two dots") << u"a..com"_s << 3 << true;
        // The labels are "a", an escaped dot and "com". The dots stand side by side, but no label
        // is empty.
        QTest::newRow("escaped dot after a dot") << u"a.\\..com"_s << 3 << false;
    }

    void labels() {
        QFETCH(QString, written);
        QFETCH(int, labels);
        QFETCH(bool, emptyLabel);
        QCOMPARE(DnsName(written).labelCount(), labels);
        QCOMPARE(DnsName::hasEmptyLabel(written), emptyLabel);
    }
    // The form DS digests are computed over: a wrong octet here makes every computed DS differ from the server's.
    void canonicalWire_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("wire");

        // The length is given because the data contains zero octets, at which a QByteArray built
        // from the bare literal would stop.
        QTest::newRow("root") << u"."_s << QByteArray("\x00", 1);
        // 1 + 7 + 1 + 3 + 1 = 13 octets: each label after its length, then the zero of the root.
        // The literals are split because a hex escape would otherwise swallow a following "e" or
        // "c" as a further digit.
        QTest::newRow("letters in lower case") << u"Example.COM."_s
                                               << QByteArray(
                                                      "\x07"
                                                      "example"
                                                      "\x03"
                                                      "com"
                                                      "\x00",
                                                      13);
        QTest::newRow("without final dot") << u"a.b"_s
                                           << QByteArray(
                                                  "\x01"
                                                  "a"
                                                  "\x01"
                                                  "b"
                                                  "\x00",
                                                  5);
        QTest::newRow("escaped dot inside a label") << u"a\\.b.c"_s
                                                    << QByteArray(
                                                           "\x03"
                                                           "a.b"
                                                           "\x01"
                                                           "c"
                                                           "\x00",
                                                           7);
        // 65 decodes to "A" and is then lowered to "a"; 0 is an ordinary octet inside the label.
        // Length 2 with its two octets, length 1 with "x" and the final zero make 6.
        QTest::newRow("decimal escape") << u"\\065\\000.x"_s
                                        << QByteArray(
                                               "\x02"
                                               "a\x00"
                                               "\x01"
                                               "x"
                                               "\x00",
                                               6);
        QTest::newRow("no name") << QString() << QByteArray();
        QTest::newRow("empty label") << u"a..b"_s << QByteArray();
        // A label may have at most 63 octets. Like a missing name and an empty label, this one
        // gives an empty array and no partial form, whereas the root gives one octet.
        QTest::newRow("label of 64 octets") << QString(64, u'x') + u".com"_s << QByteArray();
    }

    void canonicalWire() {
        QFETCH(QString, name);
        QFETCH(QByteArray, wire);
        QCOMPARE(DnsName(name).canonicalWire(), wire);
    }
};

// Creates no application object, so the tests here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestDnsName)
#include "tst_dnsname.moc"
