/*
 * Stores sets of up to seven fields and reads them back, comparing a value built whole from an
 * array with one grown field by field. The data rows aim at what a packed text could confuse:
 * gaps, empty fields, very long ones and texts that begin with the marker U+0001. Equality depends
 * on the fields alone, so clearing a field must leave no trace of its having been set.
 */
#include "model/RecordValues.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The fields of a record are held in one text; every set of fields must read back as it was stored.
class TstRecordValues : public QObject {
    Q_OBJECT

private slots:
    void fieldsReadBackAsStored_data();
    void fieldsReadBackAsStored();
    void settingOneFieldLeavesTheOthers();
    void equalFieldsAreEqualHoweverTheyWereSet();
};

void TstRecordValues::fieldsReadBackAsStored_data() {
    QTest::addColumn<QStringList>("fields");

    const QString longText = QString(u'x').repeated(70000);  // longer than one 16-bit length
    QTest::newRow("none") << QStringList{};
    QTest::newRow("one") << QStringList{u"192.0.2.1"_s};
    QTest::newRow("two") << QStringList{u"10"_s, u"mail.example.org."_s};
    QTest::newRow("all seven") << QStringList{u"a"_s, u"bb"_s, u"ccc"_s, u""_s, u"e"_s, u"f"_s, u"g"_s};
    QTest::newRow("empty first") << QStringList{u""_s, u"second"_s};
    QTest::newRow("gaps") << QStringList{u"a"_s, u""_s, u""_s, u"d"_s};
    // A single text that begins with the marker must still read back as one field, not as several
    // packed ones.
    QTest::newRow("one starting with the marker") << QStringList{u"\u0001\u0002x"_s};
    QTest::newRow("several starting with the marker") << QStringList{u"\u0001"_s, u"\u0001\u0007"_s};
    // The two long fields differ by one character, so a length mixed up between them shows.
    QTest::newRow("long fields") << QStringList{longText, u"short"_s, longText + u'y'};
    QTest::newRow("long single") << QStringList{longText};
    QTest::newRow("surrogates") << QStringList{u"\U0001F600"_s, u"caf\u00e9"_s};
}

void TstRecordValues::fieldsReadBackAsStored() {
    QFETCH(QStringList, fields);
    TDataValues array;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        array[size_t(i)] = fields[i];
    }
    const RecordValues values(array);
    RecordValues setOneByOne;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        setOneByOne.set(i, fields[i]);
    }
    for (qsizetype i = 0; i < RecordValues::Count; ++i) {
        // Fields not given in the row must read as empty, up to the last of the seven.
        const QString expected = i < fields.size() ? fields[i] : QString();
        QCOMPARE(values[i], expected);
        QCOMPARE(setOneByOne[i], expected);
    }
    QVERIFY(values.toArray() == array);
    QVERIFY(setOneByOne == values);
    QCOMPARE(values[-1], QString());
    QCOMPARE(values[RecordValues::Count], QString());
}

void TstRecordValues::settingOneFieldLeavesTheOthers() {
    RecordValues values(TDataValues{u"10"_s, u"60"_s, u"5060"_s, u"sip.example.org."_s});
    values.set(1, u"0"_s);
    values.set(3, u""_s);
    // Index 9 is out of range, so the call must change nothing; field 3, emptied just before,
    // drops out and leaves 10, 0 and 5060.
    values.set(9, u"ignored"_s);
    QCOMPARE(values.toArray(), (TDataValues{u"10"_s, u"0"_s, u"5060"_s}));
    values.set(0, u"only"_s);
    // Clearing fields 1 and 2 takes the value from several fields down to one, and clearing field
    // 0 then makes it equal to a fresh one.
    values.set(1, {});
    values.set(2, {});
    QCOMPARE(values[0], u"only"_s);
    QCOMPARE(values[1], QString());
    values.set(0, {});
    QVERIFY(values == RecordValues());
}

void TstRecordValues::equalFieldsAreEqualHoweverTheyWereSet() {
    RecordValues grown;
    // Fields are set out of order, leaving a gap at 1 that must compare as an empty field.
    grown.set(2, u"c"_s);
    grown.set(0, u"a"_s);
    grown.set(5, u"dropped again"_s);
    grown.set(5, {});
    QVERIFY(grown == RecordValues(TDataValues{u"a"_s, {}, u"c"_s}));
    // The same texts at other indexes are not equal: "c" is field 2 in one value and field 1 in
    // the other.
    QVERIFY(!(grown == RecordValues(TDataValues{u"a"_s, u"c"_s})));
    // A marker-led single field and the same text split in two differ.
    QVERIFY(!(RecordValues(TDataValues{u"\u0001\u0002ab"_s}) == RecordValues(TDataValues{u"a"_s, u"b"_s})));
}

QTEST_GUILESS_MAIN(TstRecordValues)
#include "tst_recordvalues.moc"
