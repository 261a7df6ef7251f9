/*
 * Exports zones through the component and checks the text in three ways: by its content, with
 * named-checkzone, and by loading it back into the same server. The tests share one server and one
 * connection, set up once, and each works on a zone of its own. What the server served before the
 * export is the yardstick for what it serves after the reload. The owner name cases call the
 * writer directly and use no zone on the server.
 */
#include "AwkwardZone.h"

#include "component/zonefile/MasterFileWriter.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace componenttest;
using component::MasterFileWriter;

// A zone written as a master file by the component, loaded back by the server's own loader and checked by the
// BIND zone checker, against a real pdns_server.
class TestZoneFileExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void exportedZoneLoadsBackIdentically();
    void commentsAndDisabledRecordsAreWrittenAsComments();
    void ownerNamesAreRelativeToTheOrigin_data();
    void ownerNamesAreRelativeToTheOrigin();

private:
    api::MasterFile exportZone(const QString& zone);
    QString writeFile(const QString& name, const QByteArray& text);

    PdnsServer m_server;
    std::shared_ptr<component::PowerDnsConnection> m_connection;
    QTemporaryDir m_dir;
};

namespace {

const QString SmallZone = u"small.test"_s;

// No $ORIGIN is given, so relative names such as www are completed with the name under which the
// zone is loaded.
const QString SmallZoneText =
    uR"($TTL 3600
@      IN SOA ns1.small.test. hostmaster.small.test. 1 10800 3600 604800 300
@      IN NS  ns1.small.test.
ns1    IN A   192.0.2.1
www    IN A   192.0.2.2
www    IN A   192.0.2.3
)"_s;

// Every record the server serves for the zone, by zone transfer.
QStringList served(const PdnsServer& server, const QString& zone) {
    return server.digAxfrOrList(zone);
}

}  // namespace

void TestZoneFileExport::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(m_server.loadZone(SmallZone, SmallZoneText, u"0"_s, &error), qPrintable(error));
    m_connection = connectTo(m_server);
    // The awkward zone needs the connection as well as the server, so it is loaded last.
    QVERIFY2(loadAwkwardZone(m_server, *m_connection, &error), qPrintable(error));
}

void TestZoneFileExport::cleanupTestCase() {
    // The connection is let go here, while the server, a member of this object, still exists.
    m_connection.reset();
}

api::MasterFile TestZoneFileExport::exportZone(const QString& zone) {
    // The zone is read anew on every call, so an export after a reload shows the reloaded zone and
    // not an object from before.
    return m_connection->GetZone(zone)->ExportMasterFile();
}

QString TestZoneFileExport::writeFile(const QString& name, const QByteArray& text) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure as well as a file that does not open; the caller sees
    // either as an empty path. On success the file is closed when the function returns, so the
    // text is complete before another program reads it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        return {};
    }
    return path;
}

void TestZoneFileExport::exportedZoneLoadsBackIdentically() {
    const QStringList before = served(m_server, AwkwardZone);
    // An empty or nearly empty answer would make the later comparisons pass without meaning, so
    // the zone must first prove to be of real size.
    QVERIFY(before.size() > 50);

    const api::MasterFile file = exportZone(AwkwardZone);
    QCOMPARE(file.records, before.size());
    QCOMPARE(file.disabled, 0);
    const QStringList lines = QString::fromUtf8(file.text).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), u"$ORIGIN export.test."_s);
    QCOMPARE(lines.value(1), u"$TTL 3600"_s);  // the zone's default TTL, as no setting of ours says otherwise
    QVERIFY2(lines.value(2).startsWith(u"@ "_s) && lines.value(2).contains(u" IN SOA "_s), qPrintable(lines.value(2)));
    // A string longer than a master file may hold is cut where the server cuts it, a UTF-8 character as escapes.
    const QString straddle = lines.filter(QRegularExpression(u"^straddle "_s)).value(0);
    // A character string holds at most 255 bytes. The 254 letters and the first byte of the
    // two-byte character, \195, fill it exactly, so the second byte, \169, opens the next string.
    QVERIFY2(straddle.endsWith(u" IN TXT \""_s + QString(254, u'b') + u"\\195\" \"\\169 and more\""_s),
             qPrintable(straddle));

    const QString path = writeFile(u"export.test.zone"_s, file.text);
    QVERIFY(!path.isEmpty());
    QProcess checker;
    // With "-k fail" a name that breaks the host name rules is an error and not just a warning. If
    // the program cannot be started, the wait below returns false and the test fails.
    checker.start(u"named-checkzone"_s, {u"-k"_s, u"fail"_s, AwkwardZone, path});
    QVERIFY(checker.waitForFinished(60000));
    const QByteArray said = checker.readAllStandardOutput() + checker.readAllStandardError();
    QVERIFY2(checker.exitCode() == 0, said.constData());

    // Loaded back by the server's own loader over the zone, the server serves exactly what it served before.
    QString error;
    QVERIFY2(m_server.loadZone(AwkwardZone, QString::fromUtf8(file.text), u"0"_s, &error), qPrintable(error));
    QCOMPARE(served(m_server, AwkwardZone), before);
    // And writing it again gives the same file.
    QCOMPARE(exportZone(AwkwardZone).text, file.text);
}

void TestZoneFileExport::commentsAndDisabledRecordsAreWrittenAsComments() {
    QVERIFY(patchZone(m_server, SmallZone, R"({"rrsets": [
        {"name": "www.small.test.", "type": "A", "ttl": 3600, "changetype": "REPLACE",
         "records": [{"content": "192.0.2.2", "disabled": false}, {"content": "192.0.2.3", "disabled": true}],
         "comments": [{"content": "web front", "account": ""}, {"content": "second line", "account": ""}]}]})"));
    const QStringList before = served(m_server, SmallZone);

    const api::MasterFile file = exportZone(SmallZone);
    QCOMPARE(file.records, 4);
    QCOMPARE(file.disabled, 1);
    const QString text = QString::fromUtf8(file.text);
    // Each comment gets a line of its own, in the given order, directly above the first record of
    // its RRset.
    QVERIFY2(text.contains(u"; web front\n; second line\nwww "_s), qPrintable(text));
    QVERIFY2(text.contains(u"\n; disabled: www "_s), qPrintable(text));
    QVERIFY2(text.contains(u" 3600 IN A 192.0.2.3\n"_s), qPrintable(text));

    // The disabled record stays out of service when the file is loaded.
    QString error;
    QVERIFY2(m_server.loadZone(SmallZone, text, u"0"_s, &error), qPrintable(error));
    QCOMPARE(served(m_server, SmallZone), before);
    // The address must have been absent before the export already; otherwise the equal lists above
    // would not show that it stayed out of service.
    QVERIFY(!before.join(u'\n').contains(u"192.0.2.3"_s));
}

void TestZoneFileExport::ownerNamesAreRelativeToTheOrigin_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("owner");
    QTest::newRow("apex") << u"example.com"_s << u"@"_s;
    QTest::newRow("apex in other letters") << u"Example.COM"_s << u"@"_s;
    QTest::newRow("below") << u"www.example.com"_s << u"www"_s;
    QTest::newRow("deeper") << u"a.b.example.com"_s << u"a.b"_s;
    QTest::newRow("wildcard") << u"*.example.com"_s << u"*"_s;
    // The name ends in the letters of the origin, but no dot separates them, so it is not below
    // it. It must be written in full with a final dot, or a loader would append the origin to it.
    QTest::newRow("same ending, not below") << u"badexample.com"_s << u"badexample.com."_s;
    QTest::newRow("outside") << u"example.net"_s << u"example.net."_s;
}

void TestZoneFileExport::ownerNamesAreRelativeToTheOrigin() {
    QFETCH(QString, name);
    QFETCH(QString, owner);
    QCOMPARE(MasterFileWriter::ownerText(name, u"example.com"_s), owner);
}

QTEST_GUILESS_MAIN(TestZoneFileExport)
#include "tst_zonefileexport.moc"
