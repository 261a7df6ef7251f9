/*
 * Checks how DS and DNSKEY text is parsed, normalised and written out, and how a DS is tied to the
 * key it was made from. The text is parsed into a DsRecord or DnskeyRecord, or into nothing when
 * it is malformed; ofKey() goes the other way and computes a DS from a zone name and a key.
 * matches() and anyVouchesFor() then decide whether a DS belongs to a key. The expected values
 * come from the constants here and from the shared test keys, so changing one of those keys means
 * changing the tags and digests written out in the rows.
 */
#include "DnssecTestKeys.h"
#include "dnssec/DnskeyRecord.h"
#include "dnssec/DsRecord.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using dnssec::DnskeyRecord;
using dnssec::DsRecord;

namespace {

// RFC 4034 5.4 and RFC 4509 2.2 (RSASHA1 key of dskey.example.com); RFC 6605 6.1 and 6.2.
const QString RfcRsaKey =
    u"256 3 5 AQOeiiR0GOMYkDshWoSKz9Xz fwJr1AYtsmx3TGkJaNXVbfi/ 2pHm822aJ5iI9BMzNXxeYCmZ "
    "DRD99WYwYqUSdjMmmAphXdvx egXd/M5+X7OrzKBaMbCVdFLU Uh6DhweJBjEVv5f2wwjM9Xzc "
    "nOf+EPbtG9DMBmADjFDc2w/r ljwvFw=="_s;
const QString RfcP256Key =
    u"257 3 13 GojIhhXUN/u4v54ZQqGSnyhWJwaubCvTmeexv7bR6edbkrSqQpF64cYbcB7wNcP+e+MAnLr+Wi9xMWyQLc8NAA=="_s;
const QString RfcP384Key =
    u"257 3 14 xKYaNhWdGOfJ+nPrL8/arkwf2EY3MDJ+SErKivBVSum1w/egsXvSADtNJhyem5RCOpgQ6K8X1DRSEkrbYQ+OB+v8"
    "/uX45NBwY8rp65F6Glur8I/mlVNgF6W/qTI37m40"_s;

}  // namespace

// DS and DNSKEY data as the server gives them and as they go to the parent.
class TestDsRecord : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("normalised");  // empty: not DS data

        QTest::newRow("as the server gives it")
            << testkeys::KskADs << u"14461 13 2 CDD2921E09118E420113C5F9E32E37853E715F770CA371C4886F1C08D1A5376D"_s;
        // Blanks inside the digest are dropped: everything after the third field is joined into
        // one string of hex digits.
        QTest::newRow("digest split by a name server")
            << u"14461 13 2 CDD2921E09118E420113C5F9E32E37853E715F77 0CA371C4886F1C08D1A5376D"_s
            << u"14461 13 2 CDD2921E09118E420113C5F9E32E37853E715F770CA371C4886F1C08D1A5376D"_s;
        QTest::newRow("SHA-1") << u"60485 5 1 2bb183af5f22588179a53b0a98631fad1a292118"_s
                               << u"60485 5 1 2BB183AF5F22588179A53B0A98631FAD1A292118"_s;
        // The length is checked only for digest types whose length is known. Type 3 passes with
        // two octets, while a type 2 digest must have 32.
        QTest::newRow("unknown digest type, any length") << u"1 13 3 ABCD"_s << u"1 13 3 ABCD"_s;
        // These 16 hex digits are 8 octets, where SHA-256 has 32.
        QTest::newRow("SHA-256 digest too short") << u"14461 13 2 CDD2921E09118E42"_s << QString();
        // section(u' ', 3) takes everything from the fourth field on, here the 64 digits of the
        // SHA-256 digest; type 1 calls for 40.
        QTest::newRow("SHA-1 digest of SHA-256 length")
            << u"14461 13 1 " + testkeys::KskADs.section(u' ', 3) << QString();
        QTest::newRow("not hex") << u"1 13 3 ABCG"_s << QString();
        QTest::newRow("odd number of digits") << u"1 13 3 ABC"_s << QString();
        // 65535 is the largest key tag, so 65536 is the first value that must fail rather than
        // wrap round to 0.
        QTest::newRow("key tag beyond 16 bits") << u"65536 13 3 AB"_s << QString();
        QTest::newRow("algorithm beyond an octet") << u"1 256 3 AB"_s << QString();
        QTest::newRow("signed number") << u"+1 13 3 AB"_s << QString();
        QTest::newRow("no digest") << u"14461 13 2"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void parse() {
        QFETCH(QString, data);
        QFETCH(QString, normalised);
        const std::optional<DsRecord> ds = DsRecord::parse(data);
        // An empty expected text means that parsing must fail, so one column covers both outcomes.
        // The record is read only after this comparison has held.
        QCOMPARE(ds.has_value(), !normalised.isEmpty());
        if (ds) {
            QCOMPARE(ds->data(), normalised);
        }
    }

    // Digests checked against the RFCs' examples and BIND's dnssec-dsfromkey: one octet wrong in the owner name or
    // the key's wire form and none of them matches.
    void ofKey_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("dnskey");
        QTest::addColumn<int>("digestType");
        QTest::addColumn<QString>("ds");

        QTest::newRow("RFC 4034, SHA-1") << u"dskey.example.com"_s << RfcRsaKey << 1
                                         << u"60485 5 1 2BB183AF5F22588179A53B0A98631FAD1A292118"_s;
        // The owner name has a final dot here and none in the SHA-1 row above; both spellings must
        // be hashed as the same name. The tag is 60485 in both rows because it depends on the key
        // data alone, not on the digest type.
        QTest::newRow("RFC 4509, SHA-256")
            << u"dskey.example.com."_s << RfcRsaKey << 2
            << u"60485 5 2 D4B7D520E7BB5F0F67674A0CCEB1E3E0614B93C4F9E99B8383F6A1E4469DA50A"_s;
        QTest::newRow("RFC 6605, P-256")
            << u"example.net"_s << RfcP256Key << 2
            << u"55648 13 2 B4C8C1FE2E7477127B27115656AD6256F424625BF5C1E2770CE6D6E37DF61D17"_s;
        QTest::newRow("RFC 6605, P-384")
            << u"example.net"_s << RfcP384Key << 4
            << u"10771 14 4 72D7B62976CE06438E9C0BF319013CF801F09ECC84B8D7E9495F27E305C6A9B0563A9B5F4D288405C3008A946DF983D6"_s;
        // The digest covers the owner name in lower case, so capitals must not change it. The
        // expected text is raised to upper case because data() writes the digest that way.
        QTest::newRow("owner name in capitals")
            << u"EXAMPLE.Com"_s << testkeys::KskA << 2 << testkeys::KskADs.toUpper();
        QTest::newRow("SHA-384") << u"example.com"_s << testkeys::KskA << 4 << testkeys::KskADsSha384;
        // The digest type is independent of the key's algorithm: the same key gives a SHA-1, a
        // SHA-256 or a SHA-384 digest.
        QTest::newRow("SHA-1 of an ECDSA key")
            << u"example.com"_s << testkeys::KskA << 1 << u"14461 13 1 18FA8A75ADB2A4251CE5D78369E54A8A8B137C13"_s;
        QTest::newRow("RSA KSK") << u"example.com"_s << testkeys::RsaKsk << 2 << testkeys::RsaKskDs.toUpper();
    }

    void ofKey() {
        QFETCH(QString, zone);
        QFETCH(QString, dnskey);
        QFETCH(int, digestType);
        QFETCH(QString, ds);
        const std::optional<DnskeyRecord> key = DnskeyRecord::parse(dnskey);
        // QVERIFY leaves the function when it fails, so the dereference of the key below is
        // reached only with a parsed key.
        QVERIFY(key);
        const std::optional<DsRecord> computed = DsRecord::ofKey(DnsName(zone), *key, digestType);
        QVERIFY(computed);
        QCOMPARE(computed->data(), ds);
        QCOMPARE(key->keyTag(), computed->keyTag());
        // Closes the circle: the expected text, parsed on its own, must recognise the key from
        // which the same DS was just computed.
        QVERIFY(DsRecord::parse(ds)->matches(DnsName(zone), *key));
    }

    void matchesOnlyItsKey() {
        const DnsName zone(u"example.com"_s);
        const DsRecord ds = *DsRecord::parse(testkeys::KskADs);
        QVERIFY(ds.matches(zone, *DnskeyRecord::parse(testkeys::KskA)));
        QVERIFY(!ds.matches(zone, *DnskeyRecord::parse(testkeys::KskB)));
        // The owner name is part of the hashed data, so the same key under another zone name does
        // not match.
        QVERIFY(!ds.matches(DnsName(u"example.org"_s), *DnskeyRecord::parse(testkeys::KskA)));
        // Right tag and algorithm, one digit of the digest wrong: a DS that a parent would hold in vain.
        QString wrong = testkeys::KskADs;
        // The last digit is a d, and e is still a hex digit, so the text parses and the mismatch
        // comes from the digest alone.
        wrong.back() = u'e';
        QVERIFY(!DsRecord::parse(wrong)->matches(zone, *DnskeyRecord::parse(testkeys::KskA)));
        // A DS of type 3 can be parsed, but no digest of that type can be computed, so ofKey()
        // returns nothing.
        QVERIFY(!DsRecord::ofKey(zone, *DnskeyRecord::parse(testkeys::KskA), 3));
    }

    void anyVouchesFor_data() {
        QTest::addColumn<QStringList>("parentDs");
        QTest::addColumn<bool>("vouches");

        QTest::newRow("the DS the server offers") << QStringList{testkeys::KskADs} << true;
        // The key below carries only its SHA-256 DS, so comparing texts would miss this one. The
        // digest has to be computed from the DNSKEY with the type that the parent's record names.
        QTest::newRow("a digest type the server does not offer") << QStringList{testkeys::KskADsSha384} << true;
        // An entry that cannot be parsed is passed over and must not end the search, since the
        // matching DS comes after it.
        QTest::newRow("among others") << QStringList{testkeys::KskBDs, u"junk"_s, testkeys::KskADs} << true;
        QTest::newRow("another key's DS") << QStringList{testkeys::KskBDs} << false;
        QTest::newRow("none") << QStringList{} << false;
    }

    void anyVouchesFor() {
        QFETCH(QStringList, parentDs);
        QFETCH(bool, vouches);
        const api::CryptoKey key = testkeys::ksk(1, testkeys::KskA, testkeys::Live, testkeys::KskADs);
        QCOMPARE(DsRecord::anyVouchesFor(parentDs, DnsName(u"example.com"_s), key), vouches);
    }

    void dnskeyParse_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("valid");
        // The 0 in the invalid rows is a filler; the tag is compared only when the key parses.
        QTest::addColumn<int>("keyTag");

        QTest::newRow("KSK") << testkeys::KskA << true << 14461;
        QTest::newRow("ZSK") << testkeys::ZskA << true << 18534;
        QTest::newRow("RSA ZSK") << testkeys::RsaZsk << true << 5173;
        QTest::newRow("key split in blanks") << RfcRsaKey << true << 60485;
        QTest::newRow("not base64") << u"257 3 13 ab*d"_s << false << 0;
        QTest::newRow("no key") << u"257 3 13"_s << false << 0;
        QTest::newRow("flags beyond 16 bits") << u"65536 3 13 AAAA"_s << false << 0;
        QTest::newRow("protocol beyond an octet") << u"257 300 13 AAAA"_s << false << 0;
    }

    void dnskeyParse() {
        QFETCH(QString, data);
        QFETCH(bool, valid);
        QFETCH(int, keyTag);
        const std::optional<DnskeyRecord> key = DnskeyRecord::parse(data);
        QCOMPARE(key.has_value(), valid);
        if (key) {
            QCOMPARE(int(key->keyTag()), keyTag);
            // Writing a key out and parsing it again must give an equal record, also for the key
            // whose base64 text was split by blanks.
            QCOMPARE(DnskeyRecord::parse(key->data()), key);
        }
    }

    void lines() {
        const DnsName zone(u"example.com"_s);
        const DsRecord ds = *DsRecord::parse(testkeys::KskADs);
        // The zone name was given without a final dot, but the line has one, so the name is
        // absolute in a zone file.
        QCOMPARE(ds.recordLine(zone),
                 u"example.com. IN DS 14461 13 2 CDD2921E09118E420113C5F9E32E37853E715F770CA371C4886F1C08D1A5376D"_s);
        QCOMPARE(DsRecord::dnskeyLine(zone, testkeys::KskA), u"example.com. IN DNSKEY "_s + testkeys::KskA);
        // Text that is not a valid DNSKEY gives an empty line instead of a broken record.
        QVERIFY(DsRecord::dnskeyLine(zone, u"257 3 13"_s).isEmpty());
        const DnskeyRecord key = *DnskeyRecord::parse(RfcRsaKey);
        // The secure entry point is the lowest bit of the flags: 257 has it set, 256 does not.
        QVERIFY(!key.isSecureEntryPoint());
        // The blanks within the key are gone, and an owner name that already ends in a dot does
        // not get a second one.
        QCOMPARE(
            key.recordLine(DnsName(u"dskey.example.com."_s)),
            u"dskey.example.com. IN DNSKEY 256 3 5 AQOeiiR0GOMYkDshWoSKz9XzfwJr1AYtsmx3TGkJaNXVbfi/2pHm822aJ5iI9BMzNX"
            "xeYCmZDRD99WYwYqUSdjMmmAphXdvxegXd/M5+X7OrzKBaMbCVdFLUUh6DhweJBjEVv5f2wwjM9XzcnOf+EPbtG9DMBmADjFDc2w/r"
            "ljwvFw=="_s);
    }

    void registrarFields() {
        const DsRecord ds = *DsRecord::parse(testkeys::KskADs);
        const DsRecord::RegistrarFields plain = ds.registrarFields();
        QCOMPARE(plain.keyTag, u"14461"_s);
        QCOMPARE(plain.algorithm, u"13 (ECDSAP256SHA256)"_s);
        QCOMPARE(plain.digestType, u"2 (SHA-256)"_s);
        QCOMPARE(plain.digest, u"CDD2921E09118E420113C5F9E32E37853E715F770CA371C4886F1C08D1A5376D"_s);
        // The DS holds only a digest of the key, so the public key stays empty unless the DNSKEY
        // is passed in as well.
        QVERIFY(plain.publicKey.isEmpty());

        const DsRecord::RegistrarFields withKey = ds.registrarFields(DnskeyRecord::parse(testkeys::KskA));
        QCOMPARE(withKey.flags, u"257"_s);
        QCOMPARE(withKey.protocol, u"3"_s);
        QCOMPARE(withKey.publicKey, testkeys::KskA.section(u' ', 3));

        QCOMPARE(DsRecord::parse(testkeys::KskADsSha384)->registrarFields().digestType, u"4 (SHA-384)"_s);
        // An algorithm without a mnemonic appears as its bare number, with no empty brackets after
        // it.
        QCOMPARE(DsRecord::parse(u"1 99 3 AB"_s)->registrarFields().algorithm, u"99"_s);
        QCOMPARE(DsRecord::digestTypeName(1), u"SHA-1"_s);
        QCOMPARE(DsRecord::digestTypeName(3), u"digest type 3"_s);
    }
};

// Runs the slots without creating an application object. The .moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestDsRecord)
#include "tst_dsrecord.moc"
