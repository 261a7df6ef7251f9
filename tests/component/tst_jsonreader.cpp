/*
 * Drives JsonReader as a cursor over JSON text and checks that values come out in document order,
 * that a skipped value leaves the cursor exactly at what follows, and that broken text raises
 * JsonReader::SyntaxError. The caller enters a container, loops on nextKey or nextElement until it
 * returns false, consumes one value per turn and calls finish last. Qt Test runs a slot once per
 * row of the table that its _data partner fills, and the slots share no state.
 */
#include "component/transport/JsonReader.h"

#include <QTest>

using namespace Qt::StringLiterals;
using component::JsonReader;

// The pull reader that reads zone answers: it must read what the server writes and refuse broken text
// with an error, never a crash or a hang.
class TestJsonReader : public QObject {
    Q_OBJECT

private slots:
    void readsNestedValuesAndSkipsOthers();
    void strings_data();
    void strings();
    void skipsAnyValue_data();
    void skipsAnyValue();
    void refusesBrokenText_data();
    void refusesBrokenText();
};

void TestJsonReader::readsNestedValuesAndSkipsOthers() {
    // The skipped object holds a nested null and a brace inside a string, so a skip that counted
    // brackets without tracking strings would stop too early.
    const QByteArray text = R"({"skip": {"a": [1, {"b": null}], "c": "}"}, "rrsets": [
        {"name": "a.test.", "ttl": 300, "records": [{"content": "1.2.3.4", "disabled": false}]},
        {"name": "b.test.", "ttl": -5, "records": [], "extra": [true, false]}
    ], "last": "x"})";
    JsonReader reader(text);
    reader.enterObject();
    QByteArrayView key;
    QStringList seen;
    while (reader.nextKey(&key)) {
        if (key == "rrsets") {
            reader.enterArray();
            while (reader.nextElement()) {
                reader.enterObject();
                // All three nested loops share one key variable. This works because no branch
                // looks at key again after its inner loop has overwritten it.
                while (reader.nextKey(&key)) {
                    if (key == "name") {
                        seen << reader.readString();
                    } else if (key == "ttl") {
                        seen << QString::number(reader.readInteger());
                    } else if (key == "records") {
                        reader.enterArray();
                        while (reader.nextElement()) {
                            reader.enterObject();
                            while (reader.nextKey(&key)) {
                                if (key == "disabled") {
                                    seen << (reader.readBool() ? u"on"_s : u"off"_s);
                                } else {
                                    // Takes a string for any key but "disabled", which fits these
                                    // records. A record key with another kind of value would need
                                    // its own branch.
                                    seen << reader.readString();
                                }
                            }
                        }
                    } else {
                        reader.skipValue();
                    }
                }
            }
        } else if (key == "last") {
            seen << reader.readString();
        } else {
            reader.skipValue();
        }
    }
    reader.finish();
    // Nothing from "skip" or "extra" may appear, and the empty records array of b.test. adds no
    // entry.
    QCOMPARE(seen, (QStringList{u"a.test."_s, u"300"_s, u"1.2.3.4"_s, u"off"_s, u"b.test."_s, u"-5"_s, u"x"_s}));
}

void TestJsonReader::strings_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("escaped");
    QTest::newRow("plain") << QByteArray(R"("abc")") << u"abc"_s << false;
    QTest::newRow("empty") << QByteArray(R"("")") << QString() << false;
    QTest::newRow("quoted quote") << QByteArray(R"("say \"hi\"")") << u"say \"hi\""_s << true;
    // The second backslash belongs to the escape, so the quote after it ends the string and the
    // text is a single backslash after the a.
    QTest::newRow("backslash before the end") << QByteArray(R"("a\\")") << u"a\\"_s << true;
    // Only the JSON layer of escaping comes off: four backslashes become two, which are still an
    // escape in the TXT content.
    QTest::newRow("TXT content") << QByteArray(R"("\"v=spf1 -all\" \"x\\\\y\"")") << u"\"v=spf1 -all\" \"x\\\\y\""_s
                                 << true;
    QTest::newRow("controls") << QByteArray(R"("a\nb\tc\/d")") << u"a\nb\tc/d"_s << true;
    QTest::newRow("unicode escape") << QByteArray(R"("caf\u00e9 \ud83d\ude00")") << u"café 😀"_s << true;
    QTest::newRow("utf-8") << QByteArray("\"caf\xc3\xa9\"") << u"café"_s << false;
}

void TestJsonReader::strings() {
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    QFETCH(bool, escaped);
    JsonReader reader(json);
    QCOMPARE(reader.readString(), text);
    reader.finish();
    JsonReader raw(json);
    // Starts as the opposite of the expected value, so a reader that leaves the flag untouched
    // fails.
    bool wasEscaped = !escaped;
    const QByteArrayView bytes = raw.readRawString(&wasEscaped);
    QCOMPARE(wasEscaped, escaped);
    QCOMPARE(raw.unescape(bytes), text);
}

void TestJsonReader::skipsAnyValue_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("number") << QByteArray("-12.5e3");
    QTest::newRow("string with brackets") << QByteArray(R"("[{\"]}")");
    QTest::newRow("empty containers") << QByteArray(R"({"a": {}, "b": [], "c": [[], {}]})");
    QTest::newRow("nested") << QByteArray(R"([1, [2, [3, {"x": [4, "5", null, true]}]], {"y": {"z": false}}])");
}

void TestJsonReader::skipsAnyValue() {
    QFETCH(QByteArray, json);
    // The trailing element proves where the skip ended: stopping short or running on breaks the
    // read of "after".
    const QByteArray text = "[" + json + ", \"after\"]";
    JsonReader reader(text);
    reader.enterArray();
    QVERIFY(reader.nextElement());
    reader.skipValue();
    QVERIFY(reader.nextElement());
    QCOMPARE(reader.readString(), u"after"_s);
    QVERIFY(!reader.nextElement());
    reader.finish();
}

void TestJsonReader::refusesBrokenText_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut in a string") << QByteArray(R"({"name": "a.te)");
    QTest::newRow("cut after a key") << QByteArray(R"({"name")");
    QTest::newRow("missing colon") << QByteArray(R"({"name" "a"})");
    QTest::newRow("missing comma") << QByteArray(R"({"a": 1 "b": 2})");
    QTest::newRow("bad word") << QByteArray(R"({"a": nul})");
    QTest::newRow("bad escape") << QByteArray(R"({"a": "\q"})");
    QTest::newRow("short unicode escape") << QByteArray(R"({"a": "\u12"})");
    // The object itself is sound, so here it is finish that has to throw.
    QTest::newRow("text after the end") << QByteArray(R"({"a": 1} x)");
    QTest::newRow("web page") << QByteArray("<html><body>Not Found</body></html>");
    // Brackets that open and never close: nesting must end in a SyntaxError, not in an exhausted
    // stack.
    QTest::newRow("very deep") << QByteArray(100000, '[');
}

void TestJsonReader::refusesBrokenText() {
    QFETCH(QByteArray, json);
    JsonReader reader(json);
    // A throw from any call passes. Rows with a backslash get a second reader that decodes the
    // string, so a bad escape may be reported there if skipping passes over it.
    QVERIFY_THROWS_EXCEPTION(JsonReader::SyntaxError, {
        reader.skipValue();
        reader.finish();
        if (json.contains("\\")) {
            JsonReader again(json);
            again.enterObject();
            QByteArrayView key;
            again.nextKey(&key);
            again.readString();
        }
    });
}

// The test needs no GUI. The moc include below it is required because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_jsonreader.moc"
