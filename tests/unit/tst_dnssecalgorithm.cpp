/*
 * Checks the conversion between DNSSEC algorithm numbers and their text, and the key sizes and
 * algorithms offered for new keys. Qt Test pairs a slot with the slot of the same name plus
 * `_data` and runs it once per row, so a new case usually needs only a new row. The remaining
 * slots check fixed values directly.
 */
#include "dnssec/DnssecAlgorithm.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using dnssec::DnssecAlgorithm;

// The algorithm names the server and the user see, and what is offered for new keys.
class TestDnssecAlgorithm : public QObject {
    Q_OBJECT

private slots:
    // An unknown number gets the text "algorithm N", which must also parse back: 3 gives
    // "algorithm 3", and that gives 3 again.
    void numbersAndMnemonics_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("mnemonic");
        QTest::addColumn<bool>("takesSize");

        QTest::newRow("5") << 5 << u"RSASHA1"_s << true;
        QTest::newRow("7") << 7 << u"RSASHA1-NSEC3-SHA1"_s << true;
        QTest::newRow("8") << 8 << u"RSASHA256"_s << true;
        QTest::newRow("10") << 10 << u"RSASHA512"_s << true;
        QTest::newRow("13") << 13 << u"ECDSAP256SHA256"_s << false;
        QTest::newRow("14") << 14 << u"ECDSAP384SHA384"_s << false;
        QTest::newRow("15") << 15 << u"ED25519"_s << false;
        QTest::newRow("16") << 16 << u"ED448"_s << false;
        QTest::newRow("unknown: 3 (DSA)") << 3 << u"algorithm 3"_s << false;
        QTest::newRow("unknown: 253 (private)") << 253 << u"algorithm 253"_s << false;
    }

    void numbersAndMnemonics() {
        QFETCH(int, number);
        QFETCH(QString, mnemonic);
        QFETCH(bool, takesSize);
        QCOMPARE(DnssecAlgorithm::mnemonic(number), mnemonic);
        QCOMPARE(DnssecAlgorithm::fromText(mnemonic), std::optional<qint32>(number));
        // Parsing ignores case, so "rsasha256" gives 8 just as "RSASHA256" does.
        QCOMPARE(DnssecAlgorithm::fromText(mnemonic.toLower()), std::optional<qint32>(number));
        QCOMPARE(DnssecAlgorithm::takesSize(number), takesSize);
        // The size functions must agree: an algorithm without a choice of size has an empty list
        // and the default 0.
        QCOMPARE(DnssecAlgorithm::offeredSizes(number).isEmpty(), !takesSize);
        QCOMPARE(DnssecAlgorithm::defaultSize(number), takesSize ? 2048 : 0);
    }

    void fromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");  // -1: none

        QTest::newRow("decimal") << u"13"_s << 13;
        QTest::newRow("blanks around") << u" ED25519 "_s << 15;
        QTest::newRow("unknown number") << u"200"_s << 200;
        QTest::newRow("out of the octet") << u"256"_s << -1;
        QTest::newRow("negative") << u"-1"_s << -1;
        // QString::toInt alone would accept the plus sign, so the parser has to be stricter than
        // that.
        QTest::newRow("signed") << u"+13"_s << -1;
        QTest::newRow("near miss of a mnemonic") << u"ECDSAP256"_s << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("algorithm word without number") << u"algorithm"_s << -1;
    }

    void fromText() {
        QFETCH(QString, text);
        QFETCH(int, number);
        const std::optional<qint32> expected = number < 0 ? std::nullopt : std::optional<qint32>(number);
        QCOMPARE(DnssecAlgorithm::fromText(text), expected);
    }

    void newKeys() {
        const QList<qint32> offered = DnssecAlgorithm::offeredForNewKeys();
        // The order counts as well as the content, because the first entry must be the default,
        // here 13.
        QCOMPARE(offered, (QList<qint32>{13, 14, 15, 8}));
        QCOMPARE(offered.front(), DnssecAlgorithm::defaultForNewKeys());
        QCOMPARE(DnssecAlgorithm::offeredSizes(8), (QList<qint32>{2048, 3072, 4096}));
        QCOMPARE(DnssecAlgorithm::defaultSize(8), 2048);
        // The deprecated RSA algorithms are known but never offered for a new key.
        QVERIFY(!offered.contains(DnssecAlgorithm::RsaSha1));
        QVERIFY(!offered.contains(DnssecAlgorithm::RsaSha1Nsec3Sha1));
    }

    void numberAndMnemonic() {
        QCOMPARE(DnssecAlgorithm::numberAndMnemonic(13), u"13 (ECDSAP256SHA256)"_s);
        // Without a mnemonic only the bare number remains, not the "algorithm N" form that
        // mnemonic() gives.
        QCOMPARE(DnssecAlgorithm::numberAndMnemonic(99), u"99"_s);
    }
};

QTEST_APPLESS_MAIN(TestDnssecAlgorithm)
#include "tst_dnssecalgorithm.moc"
