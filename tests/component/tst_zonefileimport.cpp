/*
 * Loads master files into zones through the component and compares what the server then serves
 * with a second server that got the expected text from its own loader. The usual path is GetZone,
 * PreviewImport, which lists the differences, and ApplyImport, which carries them out with or
 * without the removals; NewZoneFromFile creates a zone in one call. A preview has to be applied to
 * the state it was made from. The failure cases therefore record what is served beforehand and
 * expect the same afterwards, along with a message that names the cause. Both servers live for the
 * whole run, so most tests load a zone name of their own first.
 */
#include "AwkwardZone.h"

#include "api/ApiError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace componenttest;
using Kind = api::ImportChange::Kind;

// A call that must succeed: the component's failure fails the test with its message instead of ending the run.
#define CALL(statement)                     \
    try {                                   \
        statement;                          \
    } catch (const api::ApiError& fault) {  \
        QFAIL(qPrintable(fault.message())); \
    }

// Master files loaded into zones through the component, against a real pdns_server. A second server serves as the
// reference: the same text loaded there by the server's own loader shows what the zone must hold afterwards.
class TestZoneFileImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void exportThenImportIntoAFreshZoneServesTheSame_data();
    void exportThenImportIntoAFreshZoneServesTheSame();
    void previewListsExactlyTheDifferences_data();
    void previewListsExactlyTheDifferences();
    void faultyFileNamesItsLineAndChangesNothing_data();
    void faultyFileNamesItsLineAndChangesNothing();
    void recordTheServerRefusesChangesNothing_data();
    void recordTheServerRefusesChangesNothing();
    void zoneChangedAfterThePreviewIsNotOverwritten_data();
    void zoneChangedAfterThePreviewIsNotOverwritten();
    void recordsOutOfServiceAndCommentsStay();
    void newZoneFromFile();
    void newZoneFromFaultyFileCreatesNothing_data();
    void newZoneFromFaultyFileCreatesNothing();

private:
    PdnsServer m_server;
    PdnsServer m_reference;
    std::shared_ptr<component::PowerDnsConnection> m_connection;
    std::shared_ptr<component::PowerDnsConnection> m_referenceConnection;
};

namespace {

// The zone most cases start from; names are relative, so it serves under any zone name.
const QString BaseText =
    uR"($TTL 3600
@    IN SOA ns1 hostmaster 10 7200 900 1209600 300
@    IN NS  ns1
ns1  IN A   192.0.2.1
www  IN A   192.0.2.2
mail IN MX  10 mx.example.net.
)"_s;

// Lines are matched by their start, so "www " with its blank takes out that owner's lines and no
// longer name's. The empty part after the last line break is kept, so the result still ends in a
// line break and more records can be appended to it.
QString withoutLine(const QString& text, const QString& start) {
    QStringList lines = text.split(u'\n');
    lines.removeIf([&start](const QString& line) { return line.startsWith(start); });
    return lines.join(u'\n');
}

// QString::replace changes the string it is called on, so it works on a copy here. Every
// occurrence is replaced, and a text that is not found leaves the result as it was, so the spacing
// must match the source exactly.
QString replaced(const QString& text, const QString& before, const QString& after) {
    return QString(text).replace(before, after);
}

// "+name type ttl contents", "~name type ttl contents -> ttl contents", "-name type ttl contents" per change.
QStringList describe(const std::vector<api::ImportChange>& changes) {
    QStringList lines;
    for (const api::ImportChange& change : changes) {
        const QString server = QString::number(change.ttlOnServer) + u' ' + change.onServer.join(u" | "_s);
        const QString file = QString::number(change.ttlInFile) + u' ' + change.inFile.join(u" | "_s);
        const QString what = change.name + u' ' + change.type + u' ';
        switch (change.kind) {
            case Kind::Add:
                lines << u"+"_s + what + file;
                break;
            case Kind::Replace:
                lines << u"~"_s + what + server + u" -> "_s + file;
                break;
            case Kind::Remove:
                lines << u"-"_s + what + server;
                break;
        }
    }
    return lines;
}

// The distinct RRsets ("name type") among records as digAxfrOrList gives them.
QSet<QString> rrsetsOf(const QStringList& served) {
    QSet<QString> rrsets;
    for (const QString& record : served) {
        // The parts at index 0 and 3 are the owner name and the type. Two addresses of one name
        // give the same entry and count once in the set; the lower case does the same for names
        // that differ only in their letters.
        rrsets.insert(record.section(u' ', 0, 0).toLower() + u' ' + record.section(u' ', 3, 3));
    }
    return rrsets;
}

// This asks the server and not the component, so an error in how the component reads zones cannot
// hide an error in how it writes them.
QStringList served(const PdnsServer& server, const QString& zone) {
    return server.digAxfrOrList(zone);
}

}  // namespace

void TestZoneFileImport::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(m_reference.start(&error), qPrintable(error));
    m_connection = connectTo(m_server);
    m_referenceConnection = connectTo(m_reference);
    // Only the first server gets the awkward zone. The reference server receives it later through
    // the exported file, which is what the first test is about.
    QVERIFY2(loadAwkwardZone(m_server, *m_connection, &error), qPrintable(error));
}

void TestZoneFileImport::cleanupTestCase() {
    m_connection.reset();
    m_referenceConnection.reset();
}

void TestZoneFileImport::exportThenImportIntoAFreshZoneServesTheSame_data() {
    QTest::addColumn<bool>("intoExistingZone");
    QTest::newRow("new zone from the file") << false;
    QTest::newRow("file loaded into an existing zone") << true;
}

void TestZoneFileImport::exportThenImportIntoAFreshZoneServesTheSame() {
    QFETCH(bool, intoExistingZone);
    const QStringList original = served(m_server, AwkwardZone);
    QVERIFY(original.size() > 50);
    const api::MasterFile file = m_connection->GetZone(AwkwardZone)->ExportMasterFile();

    // The zone's own file differs from it in nothing, however the server spells its data.
    api::ImportPreview own;
    // A preview of the unchanged export must be empty. Any entry would mean that the component
    // takes a mere difference in spelling for a change.
    CALL(own = m_connection->GetZone(AwkwardZone)->PreviewImport(file.text));
    QCOMPARE(describe(own.changes), QStringList());
    QCOMPARE(own.fileRecords, original.size());

    m_reference.pdnsutil({u"delete-zone"_s, AwkwardZone});  // left by the row before; fails harmlessly if not
    // The reference server must not know the zone at this point, or the records left by the row
    // before could pass for imported ones.
    QVERIFY(served(m_reference, AwkwardZone).isEmpty());
    if (!intoExistingZone) {
        CALL(m_referenceConnection->NewZoneFromFile(AwkwardZone, file.text));
    } else {
        // An older SOA, another name server and a record the file lacks: all three give way to the file.
        QString error;
        QVERIFY2(m_reference.loadZone(AwkwardZone,
                                      u"$TTL 60\n@ IN SOA ns0 hostmaster 1 10800 3600 604800 300\n@ IN NS ns0\n"
                                      "ns0 IN A 192.0.2.99\n"_s,
                                      u"0"_s, &error),
                 qPrintable(error));
        const auto zone = m_referenceConnection->GetZone(AwkwardZone);
        api::ImportPreview preview;
        CALL(preview = zone->PreviewImport(file.text));
        QCOMPARE(preview.fileRecords, original.size());
        QCOMPARE(preview.count(Kind::Replace), 2);  // SOA and NS at the apex
        QCOMPARE(preview.count(Kind::Remove), 1);
        // Every RRset of the original is new to the small zone except the SOA and the NS at the
        // apex, which it already has and which count as replaced; hence the two taken off.
        QCOMPARE(preview.count(Kind::Add), static_cast<qint32>(rrsetsOf(original).size()) - 2);
        // The removal is looked for at the end of the list because additions and replacements come
        // before removals. Its TTL of 60 is the one from the old zone's $TTL line.
        QCOMPARE(describe({preview.changes.back()}), QStringList{u"-ns0.export.test A 60 192.0.2.99"_s});
        // The 1 asks for the removals as well. With 0 the old ns0 address would stay, and the
        // comparison below would fail.
        CALL(zone->ApplyImport(preview, 1));
    }
    // Both ways, a new zone and an import over an old one, must end in the same records, so they
    // share this check.
    QCOMPARE(served(m_reference, AwkwardZone), original);
}

void TestZoneFileImport::previewListsExactlyTheDifferences_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<bool>("removeMissing");
    QTest::addColumn<QString>("after");  // what the zone serves afterwards, as a master file

    const QString base = BaseText;
    // The serial is replaced together with the refresh value that follows it. The preference of
    // the mail record is also 10, but it is not followed by 7200 and so stays untouched.
    const QString baseRaised = replaced(base, u" 10 7200 "_s, u" 11 7200 "_s);
    const QString withoutWwwAndMail = withoutLine(withoutLine(base, u"www "_s), u"mail "_s);

    // Removals are asked for here, yet nothing may happen: the serial stays 10 as well, since
    // there is no change to announce.
    QTest::newRow("nothing differs") << base << QStringList() << true << base;
    // The file differs in form alone: absolute names, other letter case, TTLs on each line, no
    // class in places, records in another order and an SOA in parentheses over two lines. None of
    // this may count as a change.
    QTest::newRow("same data written otherwise")
        << u"$ORIGIN diff.test.\nMAIL.diff.test. 3600 IN MX 10 MX.Example.NET.\nwww 3600 A 192.0.2.2\n"
           "ns1.DIFF.test. 3600 IN A 192.0.2.1\n@ 3600 NS ns1\n"
           "@ 3600 IN SOA ns1.diff.test. hostmaster ( 10 ; serial\n 7200 900 1209600 300 )\n"_s
        << QStringList() << true << base;
    // A change of records raises the serial, as the zone leaves raising it to the client.
    QTest::newRow("one record added to an RRset")
        << base + u"www IN A 192.0.2.3\n"_s
        << QStringList{u"~www.diff.test A 3600 192.0.2.2 -> 3600 192.0.2.2 | 192.0.2.3"_s} << false
        << baseRaised + u"www IN A 192.0.2.3\n"_s;
    // The TTL belongs to the RRset, so the same address with another TTL is a replacement. The
    // search text has the two blanks of the base text.
    QTest::newRow("a TTL changed") << replaced(base, u"www  IN A"_s, u"www 60 IN A"_s)
                                   << QStringList{u"~www.diff.test A 3600 192.0.2.2 -> 60 192.0.2.2"_s} << false
                                   << replaced(baseRaised, u"www  IN A"_s, u"www 60 IN A"_s);
    // The name www exists already, but an RRset is a name together with a type, so its first AAAA
    // record is an addition and not a replacement.
    QTest::newRow("a new RRset") << base + u"www IN AAAA 2001:db8::2\n"_s
                                 << QStringList{u"+www.diff.test AAAA 3600 2001:db8::2"_s} << false
                                 << baseRaised + u"www IN AAAA 2001:db8::2\n"_s;
    // Removals come in the server's order.
    const QStringList removals = {u"-mail.diff.test MX 3600 10 mx.example.net."_s,
                                  u"-www.diff.test A 3600 192.0.2.2"_s};
    // The preview lists the missing records although they are not to be removed. As nothing is
    // then applied, the serial stays 10 too, and the expected zone is the plain base.
    QTest::newRow("records missing from the file, kept") << withoutWwwAndMail << removals << false << base;
    QTest::newRow("records missing from the file, removed")
        << withoutWwwAndMail << removals << true << withoutLine(withoutLine(baseRaised, u"www "_s), u"mail "_s);
    // The lines are in neither alphabetical nor file order by chance: the addition has to come
    // first although its record stands last in the file.
    QTest::newRow("additions come before removals")
        << withoutLine(base, u"www "_s) + u"new IN TXT \"new\"\n"_s
        << QStringList{u"+new.diff.test TXT 3600 \"new\""_s, u"-www.diff.test A 3600 192.0.2.2"_s} << true
        << withoutLine(baseRaised, u"www "_s) + u"new IN TXT \"new\"\n"_s;
    // The file's SOA has serial 9 and another refresh value. With a lower serial neither is taken
    // over, and the difference does not appear in the preview either.
    QTest::newRow("an SOA with a lower serial is kept")
        << replaced(base, u" 10 7200 "_s, u" 9 3600 "_s) << QStringList() << true << base;
    // Serial 11 is above the zone's 10, so the whole SOA comes from the file, including the new
    // refresh value of 3600. The preview shows ns1 and hostmaster as full names although the file
    // gives them relative to the zone.
    QTest::newRow("an SOA with a higher serial is taken")
        << replaced(base, u" 10 7200 "_s, u" 11 3600 "_s)
        << QStringList{u"~diff.test SOA 3600 ns1.diff.test. hostmaster.diff.test. 10 7200 900 1209600 300 -> "
                       "3600 ns1.diff.test. hostmaster.diff.test. 11 3600 900 1209600 300"_s}
        << true << replaced(base, u" 10 7200 "_s, u" 11 3600 "_s);
    // The file's serial stands as it is: the records it comes with raise it no further.
    QTest::newRow("a higher serial with other changes")
        << replaced(base, u" 10 7200 "_s, u" 12 7200 "_s) + u"www IN A 192.0.2.3\n"_s
        << QStringList{u"~diff.test SOA 3600 ns1.diff.test. hostmaster.diff.test. 10 7200 900 1209600 300 -> "
                       "3600 ns1.diff.test. hostmaster.diff.test. 12 7200 900 1209600 300"_s,
                       u"~www.diff.test A 3600 192.0.2.2 -> 3600 192.0.2.2 | 192.0.2.3"_s}
        << false << replaced(base, u" 10 7200 "_s, u" 12 7200 "_s) + u"www IN A 192.0.2.3\n"_s;
}

void TestZoneFileImport::previewListsExactlyTheDifferences() {
    QFETCH(QString, file);
    QFETCH(QStringList, changes);
    QFETCH(bool, removeMissing);
    QFETCH(QString, after);
    const QString zoneName = u"diff.test"_s;
    QString error;
    QVERIFY2(m_server.loadZone(zoneName, BaseText, u"0"_s, &error), qPrintable(error));
    // The expected end state goes through the reference server's own loader, so both sides of the
    // later comparison are in the server's spelling.
    QVERIFY2(m_reference.loadZone(zoneName, after, u"0"_s, &error), qPrintable(error));

    const auto zone = m_connection->GetZone(zoneName);
    api::ImportPreview preview;
    CALL(preview = zone->PreviewImport(file.toUtf8()));
    QCOMPARE(describe(preview.changes), changes);
    QCOMPARE(preview.zone, zoneName);
    // The preview carries the zone name and the file's text exactly as given, so what is applied
    // can be traced back to both.
    QCOMPARE(preview.fileText, file.toUtf8());
    CALL(zone->ApplyImport(preview, removeMissing ? 1 : 0));
    QCOMPARE(served(m_server, zoneName), served(m_reference, zoneName));

    // Read again, the file differs from the zone only in the removals that were not asked for.
    const QStringList left = removeMissing ? QStringList() : changes.filter(QRegularExpression(u"^-"_s));
    // The zone is read anew for this, as the object above was read before the import.
    CALL(preview = m_connection->GetZone(zoneName)->PreviewImport(file.toUtf8()));
    QCOMPARE(describe(preview.changes), left);
}

void TestZoneFileImport::faultyFileNamesItsLineAndChangesNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("told");  // what the message must hold

    QTest::newRow("unclosed parenthesis")
        << u"new IN A 192.0.2.7\n\nmail IN MX ( 20\n mx2.example.net.\n"_s << QStringList{u"line 3"_s};
    QTest::newRow("bad address") << u"new IN A 192.0.2.7\nwww IN A 192.0.2.3\nbad IN A 192.0.2.300\n"_s
                                 << QStringList{u"line 3"_s};
    QTest::newRow("error after many good lines")
        << BaseText + u"new IN A 192.0.2.7\nnew2 IN AAAA 2001:db8::zz\n"_s << QStringList{u"line 8"_s};
    QTest::newRow("$INCLUDE") << u"new IN A 192.0.2.7\n$INCLUDE /etc/hosts\n"_s
                              << QStringList{u"line 2"_s, u"$INCLUDE"_s};
    QTest::newRow("name outside the zone") << u"new IN A 192.0.2.7\nhost.example.net. IN A 192.0.2.9\n"_s
                                           << QStringList{u"host.example.net"_s, u"outside the zone faulty.test"_s};
    // Each of the two alias lines is correct alone; they only clash together, as a CNAME allows no
    // other data at its name. The message is therefore expected to give the name and the type, and
    // no line is asked for.
    QTest::newRow("CNAME beside other data")
        << u"new IN A 192.0.2.7\nalias IN CNAME host.example.net.\nalias IN TXT \"x\"\n"_s
        << QStringList{u"alias.faulty.test"_s, u"CNAME"_s};
}

void TestZoneFileImport::faultyFileNamesItsLineAndChangesNothing() {
    QFETCH(QString, file);
    QFETCH(QStringList, told);
    const QString zoneName = u"faulty.test"_s;
    QString error;
    QVERIFY2(m_server.loadZone(zoneName, BaseText, u"0"_s, &error), qPrintable(error));
    const QStringList before = served(m_server, zoneName);

    // If the call succeeds against expectation, the message stays empty. The search for the
    // expected words then fails, so no separate check for a missing exception is needed.
    QString message;
    try {
        m_connection->GetZone(zoneName)->PreviewImport(file.toUtf8());
    } catch (const api::ApiError& fault) {
        message = fault.message();
    }
    for (const QString& words : told) {
        QVERIFY2(message.contains(words), qPrintable(message));
    }
    // A preview must not write, so the good records in the file must not be on the server either.
    QCOMPARE(served(m_server, zoneName), before);
}

void TestZoneFileImport::recordTheServerRefusesChangesNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");  // in the server's words
    // Each file also replaces an RRset, adds a good one and (asked to) removes the rest: none of it may happen.
    const QString good = u"www IN A 192.0.2.2\nwww IN A 192.0.2.3\nnew IN A 192.0.2.50\n"_s;
    // The underscore is allowed in a domain name but not in a host name. The file therefore
    // parses, and the refusal comes from the server when the import is applied.
    QTest::newRow("MX target that is no host name")
        << good + u"x IN MX 10 bad_host.example.\n"_s << u"non-hostname content"_s;
    QTest::newRow("SOA below the apex") << good + u"sub IN SOA ns1 hostmaster 1 7200 900 1209600 300\n"_s
                                        << u"only allowed at apex"_s;
}

void TestZoneFileImport::recordTheServerRefusesChangesNothing() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    const QString zoneName = u"refused.test"_s;
    QString error;
    QVERIFY2(m_server.loadZone(zoneName, BaseText, u"0"_s, &error), qPrintable(error));
    const QStringList before = served(m_server, zoneName);

    const auto zone = m_connection->GetZone(zoneName);
    api::ImportPreview preview;
    // The preview has to succeed here: these files are well formed, and the fault shows only once
    // the server is asked to store the records.
    CALL(preview = zone->PreviewImport(file.toUtf8()));
    QCOMPARE(preview.count(Kind::Replace), 1);
    // The two additions are the good record "new" and the one the server refuses. The good one is
    // there to show that it is not stored when its neighbour is turned down.
    QCOMPARE(preview.count(Kind::Add), 2);
    QVERIFY(preview.count(Kind::Remove) > 0);
    QString message;
    try {
        zone->ApplyImport(preview, 1);
    } catch (const api::ApiError& fault) {
        message = fault.message();
    }
    QVERIFY2(message.contains(reason), qPrintable(message));
    // A partly applied import would show here, be it the second www address, the new host or a
    // missing mail record.
    QCOMPARE(served(m_server, zoneName), before);
}

void TestZoneFileImport::zoneChangedAfterThePreviewIsNotOverwritten_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("removeMissing");
    QTest::addColumn<QByteArray>("otherChange");  // an RRset as another writer sends it

    QTest::newRow("the RRset the file replaces")
        << BaseText + u"www IN A 192.0.2.3\n"_s << false
        << QByteArray(R"({"name": "www.race.test.", "type": "A", "ttl": 3600, "changetype": "REPLACE",
                          "records": [{"content": "192.0.2.77", "disabled": false}]})");
    // The preview lists the removal of "10 mx.example.net.", but by then the RRset holds "20
    // mx2.example.net.". Removing it would delete a record that was not in the list.
    QTest::newRow("an RRset the file removes")
        << withoutLine(BaseText, u"mail "_s) << true
        << QByteArray(R"({"name": "mail.race.test.", "type": "MX", "ttl": 3600, "changetype": "REPLACE",
                          "records": [{"content": "20 mx2.example.net.", "disabled": false}]})");
    // The new TXT record touches nothing the preview lists. The import must still be refused,
    // although the RRset it would write is unchanged.
    QTest::newRow("an RRset the preview never saw")
        << BaseText + u"www IN A 192.0.2.3\n"_s << true
        << QByteArray(R"({"name": "late.race.test.", "type": "TXT", "ttl": 3600, "changetype": "REPLACE",
                          "records": [{"content": "\"added elsewhere\"", "disabled": false}]})");
}

void TestZoneFileImport::zoneChangedAfterThePreviewIsNotOverwritten() {
    QFETCH(QString, file);
    QFETCH(bool, removeMissing);
    QFETCH(QByteArray, otherChange);
    const QString zoneName = u"race.test"_s;
    QString error;
    QVERIFY2(m_server.loadZone(zoneName, BaseText, u"0"_s, &error), qPrintable(error));

    const auto zone = m_connection->GetZone(zoneName);
    api::ImportPreview preview;
    CALL(preview = zone->PreviewImport(file.toUtf8()));
    // One expected change per row makes sure that the refusal later on concerns that change and
    // not a stray difference.
    QCOMPARE(preview.changes.size(), size_t{1});
    // The order is the point of the test: this write has to fall between the preview and its
    // application. The row supplies one RRset, which is placed into the array of the request.
    QVERIFY(patchZone(m_server, zoneName, R"({"rrsets": [)" + otherChange + "]}"));
    const QStringList changedElsewhere = served(m_server, zoneName);

    QString message;
    try {
        zone->ApplyImport(preview, removeMissing ? 1 : 0);
    } catch (const api::ApiError& fault) {
        message = fault.message();
    }
    QVERIFY2(message.contains(u"changed on the server"_s), qPrintable(message));
    // The comparison is with the state after the other writer's change: that change must survive,
    // and nothing from the file may have been added to it.
    QCOMPARE(served(m_server, zoneName), changedElsewhere);
}

// The master file has no place for records out of service or for RRset comments: loading it keeps both as they are.
void TestZoneFileImport::recordsOutOfServiceAndCommentsStay() {
    const QString zoneName = u"kept.test"_s;
    QString error;
    QVERIFY2(m_server.loadZone(zoneName, BaseText, u"0"_s, &error), qPrintable(error));
    // The patch gives www a second address that is out of service, and a comment. Neither can be
    // expressed in the file that is loaded next.
    QVERIFY(patchZone(m_server, zoneName, R"({"rrsets": [{"name": "www.kept.test.", "type": "A", "ttl": 3600,
        "changetype": "REPLACE", "records": [{"content": "192.0.2.2", "disabled": false},
                                             {"content": "192.0.2.9", "disabled": true}],
        "comments": [{"content": "web servers", "account": ""}]}]})"));

    const auto zone = m_connection->GetZone(zoneName);
    api::ImportPreview preview;
    CALL(preview = zone->PreviewImport((BaseText + u"www IN A 192.0.2.3\n"_s).toUtf8()));
    QCOMPARE(describe(preview.changes),
             QStringList{u"~www.kept.test A 3600 192.0.2.2 -> 3600 192.0.2.2 | 192.0.2.3"_s});
    CALL(zone->ApplyImport(preview, 0));

    // In this function the local list hides the helper of the same name. It is sorted because a
    // server may give the addresses of one name in any order.
    QStringList served = m_server.dig(u"www."_s + zoneName, u"A"_s);
    served.sort();
    QCOMPARE(served, (QStringList{u"192.0.2.2"_s, u"192.0.2.3"_s}));
    // A query shows just the records in service, so the disabled one has to be looked up in the
    // whole RRset. All three must be there: the old one, the new one and the one out of service.
    QCOMPARE(wholeRRset(m_server, zoneName, u"www.kept.test"_s, u"A"_s),
             (QStringList{u"192.0.2.2"_s, u"192.0.2.3"_s, u"192.0.2.9 out of service"_s}));
    const auto kept = m_connection->GetZone(zoneName);
    QCOMPARE(kept->get_Records()->get_Item(indexOf(kept, u"www.kept.test"_s, u"A"_s))->get_Comments(),
             u"web servers"_s);
}

void TestZoneFileImport::newZoneFromFile() {
    const QString zoneName = u"created.test"_s;
    // Beyond the base, the file has a wildcard name, a TXT record of two strings, which must not
    // be joined into one, and a CNAME whose target is relative to the zone.
    const QString file = BaseText + u"*.wild IN TXT \"x\" \"y\"\nalias IN CNAME www\n"_s;
    QString error;
    QVERIFY2(m_reference.loadZone(zoneName, file, u"0"_s, &error), qPrintable(error));
    // The name must be unknown to this server, since an existing zone is refused.
    QVERIFY(served(m_server, zoneName).isEmpty());

    CALL(m_connection->NewZoneFromFile(zoneName, file.toUtf8()));
    QCOMPARE(served(m_server, zoneName), served(m_reference, zoneName));
    api::ImportPreview again;
    CALL(again = m_connection->GetZone(zoneName)->PreviewImport(file.toUtf8()));
    // An empty list shows that the component, reading back the zone it created, finds each record
    // of the file as it was given.
    QCOMPARE(describe(again.changes), QStringList());
}

void TestZoneFileImport::newZoneFromFaultyFileCreatesNothing_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("told");

    QTest::newRow("no SOA") << u"nosoa.test"_s << withoutLine(BaseText, u"@    IN SOA"_s) << QStringList{u"SOA"_s};
    // The file does hold an SOA record, but for sub.lowsoa.test. Looking for the type alone would
    // accept it, so the owner must be checked as well.
    QTest::newRow("SOA only below the apex")
        << u"lowsoa.test"_s << replaced(BaseText, u"@    IN SOA"_s, u"sub  IN SOA"_s) << QStringList{u"SOA"_s};
    QTest::newRow("does not parse") << u"broken.test"_s << BaseText + u"bad IN A 192.0.2.300\n"_s
                                    << QStringList{u"line 7"_s};
    QTest::newRow("name outside the zone") << u"outside.test"_s << BaseText + u"host.example.net. IN A 192.0.2.9\n"_s
                                           << QStringList{u"outside the zone outside.test"_s};
    // The file is a good one and only the name is taken. This is the one row where something is
    // served beforehand, so it shows that the existing zone keeps its records.
    QTest::newRow("zone exists") << AwkwardZone << BaseText << QStringList{u"already exists"_s};
}

void TestZoneFileImport::newZoneFromFaultyFileCreatesNothing() {
    QFETCH(QString, zone);
    QFETCH(QString, file);
    QFETCH(QStringList, told);
    const QStringList before = served(m_server, zone);

    QString message;
    try {
        m_connection->NewZoneFromFile(zone, file.toUtf8());
    } catch (const api::ApiError& fault) {
        message = fault.message();
    }
    for (const QString& words : told) {
        QVERIFY2(message.contains(words), qPrintable(message));
    }
    QCOMPARE(served(m_server, zone), before);
    // An empty answer could also come from a zone that was created without records. Asking for the
    // zone itself must therefore fail too, except in the row where it existed before.
    if (before.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(api::ApiError, m_connection->GetZone(zone));
    }
}

QTEST_GUILESS_MAIN(TestZoneFileImport)
#include "tst_zonefileimport.moc"
