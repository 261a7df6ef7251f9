/*
 * Signs, changes and unsigns zones through the DNSSEC object of a PowerDnsConnection and compares
 * the state it reports with the server's own tools and answers. The tests share one server, one
 * connection and one validator, which initTestCase sets up before anything else runs. They stay
 * apart because freshZone numbers its zone names from a shared counter, so the keys and settings
 * of one row do not meet those of another. A typical test reads or signs a zone, may change it
 * behind the component's back with apiRequest, acts on the earlier view, and then reads the state
 * again. Refusals arrive as ApiError, and the tests check both its text and its outcome.
 */
#include "ComponentTestSupport.h"

#include "api/ApiError.h"
#include "fixtures/DnssecValidation.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace componenttest;

// A zone's DNSSEC through the component against a real pdns_server, judged by what the server holds afterwards
// (its API, pdnsutil) and by what it serves (dig, dnssec-verify, delv with the shown DS as the only trust anchor).
class TestComponentDnssec : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void signedZoneValidates_data();
    void signedZoneValidates();
    void refusedSigningLeavesTheZoneUnsigned_data();
    void refusedSigningLeavesTheZoneUnsigned();
    void keyActions_data();
    void keyActions();
    void unsignRemovesEveryDnssecRecord_data();
    void unsignRemovesEveryDnssecRecord();
    void nsecSwitchesBothWays();
    void parentDsIsFoundInTheClosestEnclosingZone_data();
    void parentDsIsFoundInTheClosestEnclosingZone();
    void listAndZoneTellWhetherSigned();

private:
    // The name is given and returned without a final dot; the API paths and the zone text add that
    // dot themselves.
    QString freshZone(const QString& stem, const QString& parent = u"test"_s);
    std::shared_ptr<api::_ZoneDnssec> dnssecOf(const QString& zone);
    // A direct request to the server's API, as another client would send it; the HTTP status.
    long apiRequest(const QByteArray& method, const QString& path, const QByteArray& body = {}) const;
    // Signs through the component, not by a direct request, and with a default SigningPlan. Tests
    // rely on that plan giving a single key: keyActions counts two keys after adding one and none
    // after removing one.
    api::ZoneDnssec apiSigned(const QString& zone);

    // Declared before the connection and the validator, so it is destroyed after them, and neither
    // outlives the server it works on.
    PdnsServer m_server;
    std::shared_ptr<component::PowerDnsConnection> m_connection;
    std::unique_ptr<DnssecValidation> m_validation;
    // Never reset, as data rows run on the same object and the same server: a number used twice
    // would give two rows the same zone.
    int m_zonesMade = 0;
};

namespace {

// Fills the zone's name into every %1, so the name must come without its final dot. Beside plain
// hosts the zone holds a delegation, sub, with an address below it. A signed zone leaves both of
// these without signatures, which gives the verifier and the NSEC3 opt-out row a case that plain
// hosts would not.
QString zoneText(const QString& zone) {
    return u"$TTL 3600\n@ IN SOA ns1.%1. hostmaster.%1. 2024010101 10800 3600 604800 300\n@ IN NS ns1.%1.\n"
           "ns1 IN A 192.0.2.53\nwww IN A 192.0.2.80\n@ IN MX 10 mail.%1.\nmail IN A 192.0.2.25\n"
           "sub IN NS ns.sub.%1.\nns.sub IN A 192.0.2.54\n"_s.arg(zone);
}

// The DS records of digest type 2 (SHA-256) that the state shows, in lower case.
QStringList sha256Ds(const api::ZoneDnssec& state) {
    // A DS record reads "tag algorithm digest-type digest", so the field with index 2 is the
    // digest type: "12345 13 2 ab…" is kept and "12345 13 4 cd…" is passed over. Lower case and
    // sorting let the list be compared directly with those that the validator builds from other
    // sources.
    QStringList ds;
    for (const api::CryptoKey& key : state.keys) {
        for (const QString& record : key.ds) {
            if (record.section(u' ', 2, 2) == u"2"_s) {
                ds << record.toLower();
            }
        }
    }
    ds.sort();
    return ds;
}

// Names the key layout independently of the order in which the server lists the keys: a ZSK
// followed by a KSK still gives "KSK+ZSK". A state without keys gives an empty string, and any
// role other than KSK or ZSK counts as CSK.
QString roles(const api::ZoneDnssec& state) {
    QStringList names;
    for (const api::CryptoKey& key : state.keys) {
        names << (key.role == api::KeyRole::Ksk ? u"KSK"_s : key.role == api::KeyRole::Zsk ? u"ZSK"_s : u"CSK"_s);
    }
    names.sort();
    return names.join(u'+');
}

// A private key of algorithm 13 that no server made: any 32-byte number below the curve's order is one.
const QString ImportedKey =
    u"Private-key-format: v1.2\nAlgorithm: 13 (ECDSAP256SHA256)\n"
    "PrivateKey: AQBPDPPGJosQGbeWIF8RUIWUAkTEOslSROadLV6rVfP=\n"_s;

}  // namespace

// The server has to run before connectTo and the validator are given it. If the start fails,
// QVERIFY2 leaves this function and Qt Test runs none of the test functions.
void TestComponentDnssec::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    m_connection = connectTo(m_server);
    m_validation = std::make_unique<DnssecValidation>(m_server);
}

// With a counter at 2, the stem "keys" gives "keys-3.test". The parent goes in unchanged, so a
// longer one such as "between.parent-4.test" puts the zone two labels below parent-4.test.
QString TestComponentDnssec::freshZone(const QString& stem, const QString& parent) {
    const QString zone = u"%1-%2.%3"_s.arg(stem).arg(++m_zonesMade).arg(parent);
    QString error;
    // QVERIFY2 returns without a value and so cannot stand in a function that returns a string.
    // qFatal ends the whole run instead, since a test could do nothing useful without its zone.
    if (!m_server.loadZone(zone, zoneText(zone), {}, &error)) {
        qFatal("The zone %s could not be loaded: %s", qPrintable(zone), qPrintable(error));
    }
    return zone;
}

std::shared_ptr<api::_ZoneDnssec> TestComponentDnssec::dnssecOf(const QString& zone) {
    return m_connection->GetZoneDnssec(zone);
}

// Goes past the component's DNSSEC objects, so a state read earlier becomes stale, which is what
// the conflict rows need. The path starts with a slash and follows the API's base address. The
// answer's body is dropped: callers compare the status, 204 for a change that was carried out.
long TestComponentDnssec::apiRequest(const QByteArray& method, const QString& path, const QByteArray& body) const {
    component::HttpRequest request;
    request.method = method;
    request.url = m_server.apiBaseUrl() + path;
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8(), "Content-Type: application/json"};
    request.body = body;
    return component::HttpClient::perform(request).status;
}

api::ZoneDnssec TestComponentDnssec::apiSigned(const QString& zone) {
    api::SigningPlan plan;
    return dnssecOf(zone)->Sign(plan);
}

// The algorithm's name goes into the plan and its number is what the keys must report. Zero bits
// means that the plan states no size and none is checked, as for the elliptic curve algorithms; an
// empty nsec3param means NSEC.
void TestComponentDnssec::signedZoneValidates_data() {
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<qint32>("number");
    QTest::addColumn<qint32>("bits");
    QTest::addColumn<bool>("splitKeys");
    QTest::addColumn<QString>("nsec3param");
    QTest::addColumn<bool>("narrow");
    // Every algorithm offered with NSEC and with NSEC3, and both key layouts, not the full product.
    QTest::newRow("ECDSAP256SHA256, CSK, NSEC") << u"ECDSAP256SHA256"_s << 13 << 0 << false << QString() << false;
    QTest::newRow("ECDSAP384SHA384, KSK+ZSK, NSEC3")
        << u"ECDSAP384SHA384"_s << 14 << 0 << true << u"1 0 0 -"_s << false;
    QTest::newRow("ED25519, CSK, NSEC3 narrow") << u"ED25519"_s << 15 << 0 << false << u"1 0 0 -"_s << true;
    QTest::newRow("RSASHA256 2048, KSK+ZSK, NSEC") << u"RSASHA256"_s << 8 << 2048 << true << QString() << false;
    // The parameters are hash algorithm, flags, iterations and salt: "1 1 5 AB12" sets the opt-out
    // flag and hashes with 5 extra iterations. The salt is in capitals so that the row also covers
    // the change to lower case in the state read back.
    QTest::newRow("RSASHA256 2048, CSK, NSEC3 opt-out with salt")
        << u"RSASHA256"_s << 8 << 2048 << false << u"1 1 5 AB12"_s << false;
    QTest::newRow("ECDSAP256SHA256, KSK+ZSK, NSEC3 narrow")
        << u"ECDSAP256SHA256"_s << 13 << 0 << true << u"1 0 0 -"_s << true;
    QTest::newRow("ECDSAP384SHA384, CSK, NSEC") << u"ECDSAP384SHA384"_s << 14 << 0 << false << QString() << false;
    QTest::newRow("ED25519, KSK+ZSK, NSEC") << u"ED25519"_s << 15 << 0 << true << QString() << false;
}

void TestComponentDnssec::signedZoneValidates() {
    QFETCH(QString, algorithm);
    QFETCH(qint32, number);
    QFETCH(qint32, bits);
    QFETCH(bool, splitKeys);
    QFETCH(QString, nsec3param);
    QFETCH(bool, narrow);
    const QString zone = freshZone(u"signed"_s);
    const auto dnssec = dnssecOf(zone);
    // Makes sure that what follows is the work of Sign and not something the server did when it
    // loaded the zone.
    QVERIFY(!dnssec->get_State().isSigned);

    api::SigningPlan plan;
    plan.splitKeys = splitKeys;
    plan.algorithm = algorithm;
    plan.bits = bits;
    plan.nsec3param = nsec3param;
    plan.nsec3narrow = narrow;
    const api::ZoneDnssec state = dnssec->Sign(plan);

    // Sign must return what a separate read gives, so that a caller can use its result as the
    // current view, as the unsign test does.
    QCOMPARE(state, dnssec->get_State());
    QVERIFY(state.isSigned);
    QCOMPARE(roles(state), splitKeys ? u"KSK+ZSK"_s : u"CSK"_s);
    for (const api::CryptoKey& key : state.keys) {
        QCOMPARE(key.algorithm, number);
        QVERIFY(key.active && key.published);
        // Only the RSA rows state a size, so only there is 2048 compared; for the others the
        // algorithm fixes the size.
        QVERIFY(bits == 0 || key.bits == bits);
    }
    QCOMPARE(state.nsec3param, nsec3param.toLower());
    QCOMPARE(state.nsec3narrow, narrow);

    // The DS shown is what the served keys give and what the server's own tool shows.
    const QStringList ds = sha256Ds(state);
    // One DS is expected in both layouts. With KSK+ZSK it belongs to the KSK alone, so a second
    // one here would mean that a DS was shown for the ZSK as well.
    QCOMPARE(ds.size(), 1);
    QCOMPARE(m_validation->dsFromServedKeys(zone), ds);
    QVERIFY2(m_validation->dsShownByPdnsutil(zone).contains(ds.first()),
             qPrintable(m_validation->dsShownByPdnsutil(zone).join(u'\n')));

    QString report;
    // The server does not transfer a zone in narrow mode: its NSEC3 records are made per answer.
    if (!narrow) {
        // The second argument is true for the layout with a single key, where one key signs both
        // the key set and the rest of the zone.
        QVERIFY2(m_validation->zoneVerifies(zone, !splitKeys, &report), qPrintable(report));
    }
    // The three questions cover the three shapes of an answer: www/A exists, no-such-name does not
    // exist at all, and www exists but has no TXT. The last two validate only if the NSEC or NSEC3
    // records prove the absence, so they test the denial settings as well as the signatures.
    QVERIFY2(m_validation->answerValidates(zone, ds, u"www."_s + zone, u"A"_s, &report), qPrintable(report));
    QVERIFY2(m_validation->answerValidates(zone, ds, u"no-such-name."_s + zone, u"A"_s, &report), qPrintable(report));
    QVERIFY2(m_validation->answerValidates(zone, ds, u"www."_s + zone, u"TXT"_s, &report), qPrintable(report));
    // A DS that is not the zone's is no trust anchor for it: the check can fail.
    const QString wrong = ds.first().left(ds.first().size() - 4) + u"0000"_s;
    // The wrong DS differs from the real one in the last four hex digits of the digest. Its key
    // tag, algorithm and digest type still fit, so the digest itself has to be what makes the
    // validation fail.
    QVERIFY(!m_validation->answerValidates(zone, {wrong}, u"www."_s + zone, u"A"_s));
}

void TestComponentDnssec::refusedSigningLeavesTheZoneUnsigned_data() {
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<bool>("splitKeys");
    QTest::addColumn<QString>("nsec3param");
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("words");  // the start of the message; {z} is the zone
    // The keys are made, then the server refuses the NSEC3 settings: the keys go again.
    QTest::newRow("NSEC3 refused after both keys") << u"plan"_s << u"ECDSAP256SHA256"_s << true << u"1 0 500 -"_s
                                                   << false << u"The server refused the request: NSEC3PARAMs"_s;
    QTest::newRow("unknown algorithm") << u"plan"_s << u"NO-SUCH-ALGORITHM"_s << false << QString() << false
                                       << u"The server refused the request: Unknown algorithm"_s;
    // The expected text lacks the words "The server refused the request" that the two rows above
    // have: this message does not pass on an answer of the server. The same holds for the rows
    // below.
    QTest::newRow("malformed NSEC3 parameters")
        << u"plan"_s << u"ECDSAP256SHA256"_s << false << u"1 0 x"_s << false << u"\"1 0 x\" are no NSEC3"_s;
    QTest::newRow("narrow without NSEC3") << u"plan"_s << u"ECDSAP256SHA256"_s << false << QString() << true
                                          << u"The zone {z} cannot use narrow mode with NSEC"_s;
    QTest::newRow("a zone with keys") << u"keys"_s << u"ECDSAP256SHA256"_s << false << QString() << false
                                      << u"The zone {z} holds DNSSEC keys already"_s;
    QTest::newRow("a secondary zone") << u"secondary"_s << u"ECDSAP256SHA256"_s << false << QString() << false
                                      << u"The zone {z} is a secondary zone"_s;
}

// Takes the state before the attempt, lets Sign fail, and asks for the same state afterwards, from
// the API as well as from the served keys. Where the zone had no keys, any key left over from a
// half-finished signing shows up as a difference.
void TestComponentDnssec::refusedSigningLeavesTheZoneUnsigned() {
    QFETCH(QString, refused);
    QFETCH(QString, algorithm);
    QFETCH(bool, splitKeys);
    QFETCH(QString, nsec3param);
    QFETCH(bool, narrow);
    QFETCH(QString, words);
    QString zone;
    // A secondary zone takes its name from the same counter but cannot come from freshZone, which
    // loads a zone with its contents. Here the zone is created with the address of a primary on
    // the loopback.
    if (refused == u"secondary"_s) {
        zone = u"secondary-%1.test"_s.arg(++m_zonesMade);
        QString error;
        QVERIFY2(m_server.createSecondaryZone(zone, u"127.0.0.9"_s, {}, &error), qPrintable(error));
    } else {
        zone = freshZone(u"refused"_s);
    }
    const auto dnssec = dnssecOf(zone);
    api::ZoneDnssec before = dnssec->get_State();
    if (refused == u"keys"_s) {
        // The zone is signed through a second call of GetZoneDnssec after dnssec was obtained, so
        // the refusal has to rest on the server's present keys and not on what was true when
        // dnssec was made.
        before = apiSigned(zone);
    }
    api::SigningPlan plan;
    plan.algorithm = algorithm;
    plan.splitKeys = splitKeys;
    plan.nsec3param = nsec3param;
    plan.nsec3narrow = narrow;
    try {
        dnssec->Sign(plan);
        // Reached only when Sign returns normally, which would otherwise let a row pass without a
        // refusal.
        QFAIL("Signing was not refused");
    } catch (const api::ApiError& error) {
        QVERIFY2(error.message().startsWith(QString(words).replace(u"{z}"_s, zone)), qPrintable(error.message()));
        QCOMPARE(error.outcome(), api::ApiError::Outcome::Refused);
    }
    QCOMPARE(dnssec->get_State(), before);
    // For a zone that was unsigned before, both lists are empty. For the row that starts with
    // keys, the zone's one DS must still follow from the keys being served.
    QCOMPARE(m_validation->dsFromServedKeys(zone), sha256Ds(before));
}

void TestComponentDnssec::keyActions_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("outcome");    // api::ApiError::Outcome, -1 when the action is done
    QTest::addColumn<QString>("words");  // the start of the message; {z} is the zone, {k} the key
    // Outcomes travel as int because the column has to hold -1 as well, which is no value of the
    // enumeration.
    const int refused = static_cast<int>(api::ApiError::Outcome::Refused);
    QTest::newRow("add a made key") << u"add made"_s << -1 << QString();
    QTest::newRow("add an imported key") << u"add imported"_s << -1 << QString();
    QTest::newRow("deactivate") << u"deactivate"_s << -1 << QString();
    QTest::newRow("activate") << u"activate"_s << -1 << QString();
    QTest::newRow("unpublish") << u"unpublish"_s << -1 << QString();
    QTest::newRow("publish") << u"publish"_s << -1 << QString();
    QTest::newRow("remove") << u"remove"_s << -1 << QString();
    QTest::newRow("changed by another client since read")
        << u"conflict"_s << static_cast<int>(api::ApiError::Outcome::Conflict)
        << u"The DNSSEC key {k} of the zone {z} has been changed or removed on the server since it was read."_s;
    QTest::newRow("removed by another client since read")
        << u"gone"_s << static_cast<int>(api::ApiError::Outcome::Conflict)
        << u"The DNSSEC key {k} of the zone {z} has been changed or removed on the server since it was read."_s;
    QTest::newRow("an algorithm the server refuses")
        << u"bad algorithm"_s << refused << u"The server refused the request: Unknown algorithm: NO-SUCH"_s;
    QTest::newRow("a private key the server cannot read")
        << u"bad private key"_s << refused << u"The server refused the request: Key could not be parsed"_s;
    QTest::newRow("a secondary zone") << u"secondary"_s << refused << u"The zone {z} is a secondary zone"_s;
}

// Runs one action against the key as it was last read and builds the expected state alongside. The
// order matters: asSeen is fixed before the conflict and gone rows let another client change the
// key, so those rows act on a view that no longer holds.
void TestComponentDnssec::keyActions() {
    QFETCH(QString, action);
    QFETCH(int, outcome);
    QFETCH(QString, words);
    QString zone;
    if (action == u"secondary"_s) {
        zone = u"secondary-%1.test"_s.arg(++m_zonesMade);
        QString error;
        QVERIFY2(m_server.createSecondaryZone(zone, u"127.0.0.9"_s, {}, &error), qPrintable(error));
    } else {
        zone = freshZone(u"keys"_s);
        apiSigned(zone);
    }
    const auto dnssec = dnssecOf(zone);
    // The API names zones with a final dot, so keys-3.test gives "/zones/keys-3.test./cryptokeys".
    const QString keysPath = u"/zones/%1./cryptokeys"_s.arg(zone);
    api::ZoneDnssec seen = dnssec->get_State();
    QCOMPARE(seen.secondary, action == u"secondary"_s);
    // A secondary zone has no keys, and front() on an empty container is undefined, so a default
    // key stands in. Its id goes unused there, as the message expected for that row has no {k}.
    const api::CryptoKey key = seen.keys.empty() ? api::CryptoKey() : seen.keys.front();
    // The state another client leaves before this one reads, for the rows that change a key back.
    if (action == u"activate"_s || action == u"publish"_s) {
        // The row's target flag starts out false and the other one true, so that the later call
        // with both set to 1 changes exactly one of them.
        const QByteArray flags =
            action == u"activate"_s ? R"({"active":false,"published":true})" : R"({"active":true,"published":false})";
        QCOMPARE(apiRequest("PUT", keysPath + u'/' + QString::number(key.id), flags), 204);
        // The state must be read again: with the flags from before this request, SetKeyFlags would
        // be refused as a conflict.
        seen = dnssec->get_State();
    }
    const api::CryptoKey asSeen = seen.keys.empty() ? api::CryptoKey() : seen.keys.front();
    // A copy that the branches below edit to what the server should hold afterwards. A refused
    // action leaves it alone, or replaces it with the state the other client left.
    api::ZoneDnssec expected = seen;

    api::NewCryptoKey newKey;
    newKey.role = api::KeyRole::Zsk;
    newKey.algorithm = u"ECDSAP256SHA256"_s;
    api::CryptoKey added;
    try {
        if (action == u"add made"_s || action == u"secondary"_s) {
            added = dnssec->AddKey(newKey);
        } else if (action == u"add imported"_s) {
            newKey.privateKey = ImportedKey;
            added = dnssec->AddKey(newKey);
        } else if (action == u"deactivate"_s) {
            // The two numbers are the wanted active and published flags, in that order: 0, 1 stops
            // the key from signing but leaves it in the zone.
            dnssec->SetKeyFlags(asSeen, 0, 1);
            expected.keys.front().active = false;
        } else if (action == u"activate"_s || action == u"publish"_s) {
            dnssec->SetKeyFlags(asSeen, 1, 1);
            expected = dnssec->get_State();
            // This line is what tests the two rows. As expected is read after the action here, the
            // comparison further down only shows that two reads agree.
            QVERIFY(expected.keys.front().active && expected.keys.front().published);
        } else if (action == u"unpublish"_s) {
            dnssec->SetKeyFlags(asSeen, 1, 0);
            expected.keys.front().published = false;
        } else if (action == u"remove"_s) {
            dnssec->RemoveKey(asSeen);
            expected.keys.clear();
        } else if (action == u"conflict"_s) {
            QCOMPARE(apiRequest("PUT", keysPath + u'/' + QString::number(key.id), R"({"active":false})"), 204);
            // Read after the other client's change and before the refused call, so the comparison
            // at the end proves that this change survived.
            expected = dnssec->get_State();
            dnssec->SetKeyFlags(asSeen, 1, 0);
        } else if (action == u"gone"_s) {
            QCOMPARE(apiRequest("DELETE", keysPath + u'/' + QString::number(key.id)), 204);
            expected = dnssec->get_State();
            dnssec->RemoveKey(asSeen);
        } else if (action == u"bad algorithm"_s) {
            newKey.algorithm = u"NO-SUCH-ALGORITHM"_s;
            dnssec->AddKey(newKey);
        } else if (action == u"bad private key"_s) {
            newKey.privateKey = u"Private-key-format: v1.2\nthis is no key\n"_s;
            dnssec->AddKey(newKey);
        } else {
            QFAIL("unknown row");
        }
        // Reached only without an exception, so a row that expects a refusal fails here if the
        // action went through.
        QCOMPARE(outcome, -1);
    } catch (const api::ApiError& error) {
        QVERIFY2(outcome >= 0, qPrintable(error.message()));
        const QString start = QString(words).replace(u"{z}"_s, zone).replace(u"{k}"_s, QString::number(key.id));
        QVERIFY2(error.message().startsWith(start), qPrintable(error.message()));
        QCOMPARE(static_cast<int>(error.outcome()), outcome);
        // The text in question comes from the private key sent in the "bad private key" row. A
        // message must not repeat key material, even when the server could not read it.
        QVERIFY(!error.message().contains(u"this is no key"_s));
    }

    const api::ZoneDnssec after = dnssec->get_State();
    // Matches the two rows that add a key and succeed; those with a bad algorithm or a bad key
    // start with "bad" and fall to the last branch.
    if (action.startsWith(u"add"_s)) {
        QCOMPARE(after.keys.size(), size_t(2));
        QCOMPARE(after.keys.back(), added);
        QCOMPARE(added.algorithm, 13);
        QVERIFY(added.active && added.published);
        QVERIFY(added.id != key.id);
    } else if (action == u"activate"_s || action == u"publish"_s) {
        QCOMPARE(after, expected);
    } else {
        // Here expected was edited in its keys alone, so its other fields may still describe the
        // zone before the action, such as isSigned after the last key has gone. Comparing just the
        // keys keeps them out.
        QCOMPARE(after.keys, expected.keys);
    }
    // What the server serves: a published key's DNSKEY, whether it signs or not.
    QStringList served;
    for (const api::CryptoKey& held : after.keys) {
        if (held.published) {
            served << held.dnskey;
        }
    }
    served.sort();
    QStringList dnskeys;
    for (const QString& line : m_server.dig(zone, u"DNSKEY"_s)) {
        // dig breaks the long base64 key with blanks: "257 3 13 abc def" becomes "257 3 13
        // abcdef". The first three fields keep their separators and the rest is joined, the form
        // in which the API gives the key.
        dnskeys << line.simplified().section(u' ', 0, 2) + u' ' + line.simplified().section(u' ', 3).remove(u' ');
    }
    dnskeys.sort();
    QCOMPARE(dnskeys, served);
}

void TestComponentDnssec::unsignRemovesEveryDnssecRecord_data() {
    QTest::addColumn<bool>("changedSinceRead");
    QTest::newRow("as read") << false;
    QTest::newRow("changed by another client since read") << true;
}

// Two keys and NSEC3 make the zone serve four DNSSEC types at first, so that a type left behind by
// Unsign would show.
void TestComponentDnssec::unsignRemovesEveryDnssecRecord() {
    QFETCH(bool, changedSinceRead);
    const QString zone = freshZone(u"unsign"_s);
    const auto dnssec = dnssecOf(zone);
    api::SigningPlan plan;
    plan.splitKeys = true;
    plan.nsec3param = u"1 0 0 -"_s;
    const api::ZoneDnssec seen = dnssec->Sign(plan);
    const QStringList signedTypes = {u"DNSKEY"_s, u"NSEC3"_s, u"NSEC3PARAM"_s, u"RRSIG"_s};
    QCOMPARE(m_validation->dnssecTypesServed(zone, u"www."_s + zone, u"A"_s), signedTypes);
    if (changedSinceRead) {
        // Changes the NSEC3 settings and leaves the keys as they were: Unsign has to compare the
        // settings too, not just the keys, to notice that seen is out of date.
        QCOMPARE(apiRequest("PUT", u"/zones/%1."_s.arg(zone), R"({"nsec3param":"1 0 1 ab"})"), 204);
        // This macro checks only the type of the exception, so the call is made once more below to
        // look at its outcome. The repetition is harmless because seen remains stale and nothing
        // has been removed.
        QVERIFY_THROWS_EXCEPTION(api::ApiError, dnssec->Unsign(seen));
        try {
            dnssec->Unsign(seen);
        } catch (const api::ApiError& error) {
            QCOMPARE(error.outcome(), api::ApiError::Outcome::Conflict);
        }
        QCOMPARE(dnssec->get_State().keys, seen.keys);
        QCOMPARE(dnssec->get_State().nsec3param, u"1 0 1 ab"_s);
        return;
    }
    dnssec->Unsign(seen);
    const api::ZoneDnssec after = dnssec->get_State();
    QVERIFY(after.keys.empty());
    QVERIFY(after.nsec3param.isEmpty());
    QVERIFY(!after.nsec3narrow);
    QVERIFY(!after.isSigned);
    QCOMPARE(m_validation->dnssecTypesServed(zone, u"www."_s + zone, u"A"_s), QStringList());
    // The ordinary record must still be answered: unsigning takes away the DNSSEC data and not the
    // zone's contents.
    QCOMPARE(m_server.dig(u"www."_s + zone, u"A"_s), QStringList{u"192.0.2.80"_s});
}

// Switches a signed zone from NSEC to NSEC3 and back without touching its key. The DS taken at the
// start therefore serves as trust anchor for the validations after both switches.
void TestComponentDnssec::nsecSwitchesBothWays() {
    const QString zone = freshZone(u"nsec"_s);
    const auto dnssec = dnssecOf(zone);
    api::ZoneDnssec seen = apiSigned(zone);
    const QStringList ds = sha256Ds(seen);
    QString report;

    dnssec->SetNsec(seen, u"1 0 2 cafe"_s, 0);
    seen = dnssec->get_State();
    QCOMPARE(seen.nsec3param, u"1 0 2 cafe"_s);
    QVERIFY(m_validation->dnssecTypesServed(zone, u"www."_s + zone, u"A"_s).contains(u"NSEC3"_s));
    QVERIFY2(m_validation->zoneVerifies(zone, true, &report), qPrintable(report));
    QVERIFY2(m_validation->answerValidates(zone, ds, u"no-such-name."_s + zone, u"A"_s, &report), qPrintable(report));

    // A view of the settings from before another client changed them is refused, and changes nothing.
    const api::ZoneDnssec stale = seen;
    QCOMPARE(apiRequest("PUT", u"/zones/%1."_s.arg(zone), R"({"nsec3param":"1 0 3 beef"})"), 204);
    try {
        dnssec->SetNsec(stale, QString(), 0);
        QFAIL("A stale view was not refused");
    } catch (const api::ApiError& error) {
        QCOMPARE(error.outcome(), api::ApiError::Outcome::Conflict);
    }
    QCOMPARE(dnssec->get_State().nsec3param, u"1 0 3 beef"_s);

    // The same request as the refused one, now with a state read just before it, goes through; the
    // empty parameters select NSEC.
    dnssec->SetNsec(dnssec->get_State(), QString(), 0);
    seen = dnssec->get_State();
    QVERIFY(seen.nsec3param.isEmpty());
    const QStringList types = m_validation->dnssecTypesServed(zone, u"www."_s + zone, u"A"_s);
    // The list compares whole entries, so "NSEC" is not found in "NSEC3" and both conditions are
    // needed.
    QVERIFY(types.contains(u"NSEC"_s) && !types.contains(u"NSEC3"_s));
    QVERIFY2(m_validation->zoneVerifies(zone, true, &report), qPrintable(report));
    QVERIFY2(m_validation->answerValidates(zone, ds, u"no-such-name."_s + zone, u"A"_s, &report), qPrintable(report));
    dnssec->Rectify();
}

void TestComponentDnssec::parentDsIsFoundInTheClosestEnclosingZone_data() {
    QTest::addColumn<QString>("layout");
    QTest::newRow("the parent holds the child's DS") << u"with ds"_s;
    QTest::newRow("the parent holds no DS for the child") << u"no ds"_s;
    QTest::newRow("the closest enclosing zone is two labels up") << u"grandparent"_s;
    QTest::newRow("no enclosing zone on the server") << u"no parent"_s;
}

// The parent is named first, as the child's name is built from it. In the grandparent layout the
// child is "child-5.between.parent-4.test" and no zone "between.parent-4.test" is loaded, so the
// search has to go up past a missing level. Without a parent, the name lies under "example", where
// these tests load nothing but the child.
void TestComponentDnssec::parentDsIsFoundInTheClosestEnclosingZone() {
    QFETCH(QString, layout);
    const QString parent =
        layout == u"no parent"_s ? u"nowhere-%1.example"_s.arg(++m_zonesMade) : freshZone(u"parent"_s);
    const QString child = freshZone(u"child"_s, layout == u"grandparent"_s ? u"between."_s + parent : parent);
    const api::ZoneDnssec signedChild = apiSigned(child);
    const QStringList ds = sha256Ds(signedChild);
    if (layout == u"with ds"_s) {
        const QByteArray body =
            u"{\"rrsets\":[{\"name\":\"%1.\",\"type\":\"DS\",\"ttl\":3600,\"changetype\":\"REPLACE\","
            "\"records\":[{\"content\":\"%2\",\"disabled\":false}]}]}"_s.arg(child, ds.first())
                .toUtf8();
        QVERIFY(patchZone(m_server, parent, body));
    }
    const api::ParentDs found = dnssecOf(child)->get_ParentDs();
    // The enclosing zone is reported even when it holds no DS for the child, so a caller can tell
    // "no DS yet" from "no parent here", where the name is empty.
    QCOMPARE(found.parentZone, layout == u"no parent"_s ? QString() : parent);
    QCOMPARE(found.ds, layout == u"with ds"_s ? ds : QStringList());
    if (layout == u"with ds"_s) {
        // What the parent serves makes the child's answers validate.
        QString report;
        // The trust anchor is what the parent zone actually answers for the child's DS, which ties
        // the record written above to the child's served keys.
        QVERIFY2(m_validation->answerValidates(child, m_server.dig(child, u"DS"_s), u"www."_s + child, u"A"_s, &report),
                 qPrintable(report));
    }
}

void TestComponentDnssec::listAndZoneTellWhetherSigned() {
    const QString plain = freshZone(u"plain"_s);
    const QString nsec3 = freshZone(u"flagged"_s);
    api::SigningPlan plan;
    plan.nsec3param = u"1 0 0 -"_s;
    dnssecOf(nsec3)->Sign(plan);

    QStringList listed;
    const auto list = m_connection->GetZoneList(0);
    for (qint32 i = 0; i < list->get_Count(); ++i) {
        const auto item = list->get_Item(i);
        // The shared server also holds the zones of the tests before this one, so only the two
        // made here are looked at.
        if (item->get_Name() == plain || item->get_Name() == nsec3) {
            listed << item->get_Name() + (item->get_Dnssec() != 0 ? u" signed"_s : u" unsigned"_s);
        }
    }
    // The order is part of the check: the "flagged" zone comes before "plain" in the list although
    // it was loaded after it.
    QCOMPARE(listed, QStringList({nsec3 + u" signed"_s, plain + u" unsigned"_s}));

    QCOMPARE(m_connection->GetZone(plain)->get_Dnssec(), 0);
    QCOMPARE(m_connection->GetZone(plain)->get_Nsec3Param(), QString());
    QVERIFY(m_connection->GetZone(nsec3)->get_Dnssec() != 0);
    QCOMPARE(m_connection->GetZone(nsec3)->get_Nsec3Param(), u"1 0 0 -"_s);

    try {
        // The call itself must throw, before any state is asked for, so that a caller never gets
        // an object for a zone that does not exist.
        m_connection->GetZoneDnssec(u"missing-"_s + plain);
        QFAIL("A missing zone gave a DNSSEC object");
    } catch (const api::ApiError& error) {
        QCOMPARE(error.message(), u"The zone missing-%1 does not exist on the server."_s.arg(plain));
    }
}

QTEST_GUILESS_MAIN(TestComponentDnssec)
#include "tst_componentdnssec.moc"
