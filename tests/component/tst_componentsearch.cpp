/*
 * Starts one real name server, loads five small zones into it, and checks the component's search
 * calls against them. Each hit is flattened to one line of text, so component results, the
 * server's raw JSON answer and the hand-written rows can be compared as string lists. Searches are
 * checked both ways: against the fixed rows and against a fresh request to the server, filtered by
 * group and cut by the test itself. The tests only read, so the zones loaded at the start serve
 * every row, and the row data depends on exactly those records.
 */
#include "ComponentTestSupport.h"

#include "api/ApiError.h"

#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace componenttest;

namespace {

// Put in front of each zone's records. The @ stands for the zone being loaded, so every apex gets
// one SOA and one NS, which is why a search for a zone's own name yields three hits. Records
// without a TTL take 3600 from the $TTL line.
const QString Soa =
    u"$TTL 3600\n@ IN SOA ns1.example. hostmaster.example. 2024010101 10800 3600 604800 300\n"
    "@ IN NS ns1.example.\n"_s;

// "zone name type content" and " missing" for a record that should exist.
QStringList describe(const std::vector<api::SearchHit>& hits) {
    QStringList lines;
    for (const api::SearchHit& hit : hits) {
        // Only a record shows its own type; zones and comments show a fixed word whatever their
        // type field holds.
        const QString kind = hit.kind == api::SearchHit::Kind::Zone      ? u"zone"_s
                             : hit.kind == api::SearchHit::Kind::Comment ? u"comment"_s
                                                                         : hit.type;
        // The space before the content is written even when the content is empty, so a zone hit
        // ends in a space, as in "beta.test beta.test zone ". Expected rows have to carry it too.
        lines << hit.zone + u' ' + hit.name + u' ' + kind + u' ' + hit.content + (hit.missing ? u" missing"_s : u""_s);
    }
    return lines;
}

}  // namespace

// Searches over every zone of a real pdns_server through the component: each query's hits held against what the API
// itself lists for the same query (read with the test's own request) and the zone list's group rule; an address's
// records with the missing half of each pair.
class TestComponentSearch : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds this slot by its name and runs it once before the others; if it fails, the
    // test functions are not run.
    void initTestCase();

    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row added here.
    void searchListsWhatTheServerLists_data();
    void searchListsWhatTheServerLists();
    void findAddress_data();
    void findAddress();
    void textThatIsNoAddressIsRefused();

private:
    // The server's own answer to the query with a limit far above the test's zones, in the group when given,
    // described as describe() does, and whether the component's limit cuts it.
    QStringList serverLists(const QString& query, std::optional<qint32> group) const;
    QByteArray apiGet(const QString& path) const;

    // Declared before the connection, so it is destroyed after it: members go in reverse order,
    // and the server object outlives this class's hold on the connection.
    PdnsServer m_server;
    std::shared_ptr<component::PowerDnsConnection> m_connection;
};

// The server has to be started before connectTo() is given it. QVERIFY2 returns from the function
// on failure, so a zone that does not load ends the setup with the server's error text.
void TestComponentSearch::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    m_connection = connectTo(m_server);
    QString many;
    for (int i = 0; i < 30; ++i) {
        many += u"host%1 IN A 198.51.100.%1\n"_s.arg(i);
    }
    const struct {
        QString zone;
        QString account;
        QString records;
    } zones[] = {
        {u"alpha.test"_s, u"1"_s,
         u"www IN A 192.0.2.10\nmail IN A 192.0.2.11\ntxt IN TXT \"hello world\"\nv6 IN AAAA 2001:db8::10\n"
         "v6b IN AAAA 2001:db8::11\n"_s},
        {u"beta.test"_s, u"2"_s, u"www IN A 192.0.2.10\nother IN A 192.0.2.20\n"_s},
        {u"2.0.192.in-addr.arpa"_s, u"1"_s,
         u"10 IN PTR www.alpha.test.\n20 IN PTR other.beta.test.\n99 IN PTR ghost.alpha.test.\n"_s},
        {u"many.test"_s, QString(), many},
        {u"8.b.d.0.1.0.0.2.ip6.arpa"_s, u"1"_s,
         u"0.1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0 IN PTR v6.alpha.test.\n"_s},
    };
    for (const auto& zone : zones) {
        QVERIFY2(m_server.loadZone(zone.zone, Soa + zone.records, zone.account, &error), qPrintable(error));
    }
}

// Blocking GET with the server's own key, bypassing the component connection under test. The path
// is appended to the base URL as it stands, so callers must percent-encode it.
QByteArray TestComponentSearch::apiGet(const QString& path) const {
    component::HttpRequest request;
    request.method = "GET";
    request.url = m_server.apiBaseUrl() + path;
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8(), "Accept: application/json"};
    const component::HttpResponse response = component::HttpClient::perform(request);
    if (response.status != 200) {
        // The QtTest check macros leave with a bare return, which a function returning a value
        // cannot use, so any status but 200 aborts the whole run.
        qFatal("GET %s answered %ld", qPrintable(path), response.status);
    }
    return response.body;
}

QStringList TestComponentSearch::serverLists(const QString& query, std::optional<qint32> group) const {
    // Maps zone name to account, because the group filter below needs the account and takes it
    // from the zone list. Keys keep the final dot, matching the names in the search answer.
    QHash<QString, QString> accounts;
    for (const QJsonValue zone : QJsonDocument::fromJson(apiGet(u"/zones"_s)).array()) {
        accounts.insert(zone[u"name"_s].toString(), zone[u"account"_s].toString());
    }
    const QJsonArray found =
        QJsonDocument::fromJson(
            apiGet(u"/search-data?q=%1&max=100000"_s.arg(QString::fromLatin1(QUrl::toPercentEncoding(query)))))
            .array();
    std::vector<api::SearchHit> hits;
    for (const QJsonValue object : found) {
        // An object without a zone field, such as a zone itself, falls back to its own name.
        const QString zone = object[u"zone"_s].toString(object[u"name"_s].toString());
        const QString account = accounts.value(zone);
        // An account matches a group by its decimal text, and an empty account also counts as
        // group 0. So many.test, loaded without an account, passes for group 0 although "" differs
        // from "0". Without a group nothing is dropped.
        if (group && account != QString::number(*group) && !(*group == 0 && account.isEmpty())) {
            continue;
        }
        api::SearchHit hit;
        const QString type = object[u"object_type"_s].toString();
        hit.kind = type == u"zone"_s      ? api::SearchHit::Kind::Zone
                   : type == u"comment"_s ? api::SearchHit::Kind::Comment
                                          : api::SearchHit::Kind::Record;
        // Drops the final dot from zone and name, the form the expected lines use; the content is
        // kept untouched, so PTR targets still end in a dot.
        hit.zone = zone.chopped(1);
        hit.name = object[u"name"_s].toString().chopped(1);
        hit.type = object[u"type"_s].toString();
        hit.content = object[u"content"_s].toString();
        hits.push_back(hit);
    }
    return describe(hits);
}

void TestComponentSearch::searchListsWhatTheServerLists_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<qint32>("group");  // -1: every group
    QTest::addColumn<qint32>("maxResults");
    QTest::addColumn<QStringList>("expected");  // what the hits must hold; every hit when the list is not cut
    QTest::addColumn<bool>("cut");
    QTest::addColumn<int>("count");

    // The server keeps names in data without their final dot: the PTR's data is found too.
    const QStringList exact{u"alpha.test www.alpha.test A 192.0.2.10"_s,
                            u"2.0.192.in-addr.arpa 10.2.0.192.in-addr.arpa PTR www.alpha.test."_s};
    QTest::newRow("exact name") << u"www.alpha.test"_s << -1 << 100 << exact << false << 2;
    QTest::newRow("name with a final dot, in capitals") << u"WWW.Alpha.TEST."_s << -1 << 100 << exact << false << 2;
    QTest::newRow("wildcard, every group")
        << u"www.*"_s << -1 << 100
        << QStringList{u"alpha.test www.alpha.test A 192.0.2.10"_s, u"beta.test www.beta.test A 192.0.2.10"_s,
                       u"2.0.192.in-addr.arpa 10.2.0.192.in-addr.arpa PTR www.alpha.test."_s}
        << false << 3;
    QTest::newRow("wildcard, group 2") << u"www.*"_s << 2 << 100
                                       << QStringList{u"beta.test www.beta.test A 192.0.2.10"_s} << false << 1;
    // The ? stands for one character, so .10 and .11 match and .20 does not. The A record of
    // beta.test also matches but belongs to group 2.
    QTest::newRow("wildcard ?, group 1") << u"192.0.2.1?"_s << 1 << 100
                                         << QStringList{u"alpha.test www.alpha.test A 192.0.2.10"_s,
                                                        u"alpha.test mail.alpha.test A 192.0.2.11"_s}
                                         << false << 2;
    QTest::newRow("data fragment") << u"*hello*"_s << -1 << 100
                                   << QStringList{u"alpha.test txt.alpha.test TXT \"hello world\""_s} << false << 1;
    // The trailing spaces end the type word, so each prefix matches that whole type and leaves the
    // content open.
    QTest::newRow("zone and its apex") << u"beta.test"_s << -1 << 100
                                       << QStringList{u"beta.test beta.test zone "_s, u"beta.test beta.test SOA "_s,
                                                      u"beta.test beta.test NS "_s}
                                       << false << 3;
    QTest::newRow("over the limit") << u"host*"_s << -1 << 10 << QStringList{} << true << 10;
    // One below the 30 matching hosts, the smallest overflow; the next row uses exactly 30 and
    // must not be reported as cut.
    QTest::newRow("over the limit in group 0") << u"host*"_s << 0 << 29 << QStringList{} << true << 29;
    QTest::newRow("at the limit") << u"host*"_s << 0 << 30 << QStringList{} << false << 30;
    QTest::newRow("nothing") << u"nothing-here"_s << -1 << 100 << QStringList{} << false << 0;
}

void TestComponentSearch::searchListsWhatTheServerLists() {
    QFETCH(QString, query);
    QFETCH(qint32, group);
    QFETCH(qint32, maxResults);
    QFETCH(QStringList, expected);
    QFETCH(bool, cut);
    QFETCH(int, count);
    api::SearchQuery search;
    search.text = query;
    search.maxResults = maxResults;
    // Zero is a real group, so only negative values leave the group unset.
    if (group >= 0) {
        search.groupId = group;
    }
    const api::SearchResult result = m_connection->Search(search);
    QStringList hits = describe(result.hits);
    QString trimmedQuery = query.toLower();
    if (trimmedQuery.endsWith(u'.')) {
        trimmedQuery.chop(1);
    }
    QStringList listed = serverLists(trimmedQuery, search.groupId);
    QCOMPARE(result.cut, cut);
    // The list is already filtered by group, so the limit has to apply after the filter: 30 listed
    // hosts are cut at 10 and at 29, but not at 30.
    QCOMPARE(result.cut, listed.size() > maxResults);
    // The server's order, the first maxResults of what it lists.
    QCOMPARE(hits, listed.mid(0, maxResults));
    // SOA and NS contents are the server's; the rows name only the start of a line where they leave the rest out.
    for (const QString& line : expected) {
        QVERIFY2(std::any_of(hits.begin(), hits.end(), [&](const QString& hit) { return hit.startsWith(line); }),
                 qPrintable(line + u" not in " + hits.join(u" | ")));
    }
    // The loop above only proves that the expected lines are present; the count catches extra
    // hits, and is the only fixed figure for rows with an empty list.
    QVERIFY2(hits.size() == count, qPrintable(hits.join(u" | ")));
}

void TestComponentSearch::findAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<qint32>("group");  // -1: every group
    QTest::addColumn<QStringList>("expected");

    // Rows are compared whole and in order: address records first, then PTRs, with a missing half
    // marked at its place.
    QTest::newRow("A in two zones, one PTR back")
        << u"192.0.2.10"_s << -1
        << QStringList{u"alpha.test www.alpha.test A 192.0.2.10"_s, u"beta.test www.beta.test A 192.0.2.10"_s,
                       u"2.0.192.in-addr.arpa 10.2.0.192.in-addr.arpa PTR www.alpha.test."_s,
                       u"2.0.192.in-addr.arpa 10.2.0.192.in-addr.arpa PTR www.beta.test. missing"_s};
    QTest::newRow("group 2 leaves out the reverse zone of group 1")
        << u"192.0.2.10"_s << 2 << QStringList{u"beta.test www.beta.test A 192.0.2.10"_s};
    // The spaces around the address are deliberate: the component has to accept them.
    QTest::newRow("A without PTR") << u" 192.0.2.11 "_s << -1
                                   << QStringList{u"alpha.test mail.alpha.test A 192.0.2.11"_s,
                                                  u"2.0.192.in-addr.arpa 11.2.0.192.in-addr.arpa PTR "
                                                  "mail.alpha.test. missing"_s};
    QTest::newRow("pair complete") << u"192.0.2.20"_s << -1
                                   << QStringList{
                                          u"beta.test other.beta.test A 192.0.2.20"_s,
                                          u"2.0.192.in-addr.arpa 20.2.0.192.in-addr.arpa PTR other.beta.test."_s};
    QTest::newRow("PTR without A") << u"192.0.2.99"_s << -1
                                   << QStringList{
                                          u"2.0.192.in-addr.arpa 99.2.0.192.in-addr.arpa PTR ghost.alpha.test."_s,
                                          u"alpha.test ghost.alpha.test A 192.0.2.99 missing"_s};
    // The part shared by both IPv6 reverse names, after the two lowest nibbles: ::10 ends in hex
    // 10, reversed to 0.1, and ::11 gives 1.1.
    const QString v6Reverse = u".0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa"_s;
    QTest::newRow("IPv6 written long, PTR in nibbles")
        << u"2001:DB8:0:0::10"_s << -1
        << QStringList{u"alpha.test v6.alpha.test AAAA 2001:db8::10"_s,
                       u"8.b.d.0.1.0.0.2.ip6.arpa 0.1"_s + v6Reverse + u" PTR v6.alpha.test."_s};
    QTest::newRow("IPv6 without PTR") << u"2001:db8::11"_s << -1
                                      << QStringList{u"alpha.test v6b.alpha.test AAAA 2001:db8::11"_s,
                                                     u"8.b.d.0.1.0.0.2.ip6.arpa 1.1"_s + v6Reverse +
                                                         u" PTR v6b.alpha.test. missing"_s};
    QTest::newRow("nothing holds it") << u"203.0.113.1"_s << -1 << QStringList{};
}

void TestComponentSearch::findAddress() {
    QFETCH(QString, address);
    QFETCH(qint32, group);
    QFETCH(QStringList, expected);
    const api::SearchResult result =
        m_connection->FindAddress(address, 100, group >= 0 ? std::optional<qint32>(group) : std::nullopt);
    QCOMPARE(describe(result.hits), expected);
    QVERIFY(!result.cut);
    // The address records found are those the API lists for the address.
    const QStringList listed =
        serverLists(address.trimmed().toLower() == u"2001:db8:0:0::10"_s ? u"2001:db8::10"_s : address.trimmed(),
                    group >= 0 ? std::optional<qint32>(group) : std::nullopt);
    for (const QString& line : listed) {
        QVERIFY2(expected.contains(line), qPrintable(line));
    }
}

void TestComponentSearch::textThatIsNoAddressIsRefused() {
    try {
        m_connection->FindAddress(u"www.alpha.test"_s, 100, std::nullopt);
        // Reached only when the call returns normally. An exception of a type other than ApiError
        // is not caught here.
        QFAIL("no error");
    } catch (const api::ApiError& error) {
        QCOMPARE(error.message(), u"\"www.alpha.test\" is not an IPv4 or IPv6 address."_s);
    }
}

// Provides main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestComponentSearch)
#include "tst_componentsearch.moc"
