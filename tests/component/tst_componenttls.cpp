#include "ComponentTestSupport.h"

#include "api/ApiError.h"
#include "fixtures/TlsProxy.h"
#include "platform/TrustedAuthorities.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace componenttest;
using Kind = TestCertificates::Kind;

Q_DECLARE_METATYPE(TestCertificates::Kind)

namespace {

const QString SecureServer = u"https://127.0.0.1"_s;
const QString Zone = u"secure.test"_s;

QString zoneText(const QString& zone) {
    return u"$TTL 3600\n@ IN SOA ns1.%1. hostmaster.%1. 2024010101 10800 3600 604800 300\n@ IN NS ns1.%1.\n"
           "ns1 IN A 192.0.2.1\n"_s.arg(zone);
}

QString messageOf(const std::function<void()>& call, api::ApiError::Kind* kind = nullptr) {
    try {
        call();
    } catch (const api::ApiError& error) {
        if (kind) {
            *kind = error.kind();
        }
        return error.message();
    }
    return {};
}

}  // namespace

// The component through nginx as a TLS proxy in front of a real pdns_server: everything works over a certificate
// that verifies, and a certificate that does not is refused before any request, so the server changes nothing and
// the key goes nowhere.
class TestComponentTls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void everyCallWorksThroughTheProxy();
    void certificateThatDoesNotVerifyIsRefused_data();
    void certificateThatDoesNotVerifyIsRefused();
    void unusableCaFileIsRefusedBeforeAnyTraffic_data();
    void unusableCaFileIsRefusedBeforeAnyTraffic();
    void secureTextNeverFallsBackToPlainHttp();

private:
    std::shared_ptr<component::PowerDnsConnection> connectThrough(Kind kind) const;
    QStringList serverState() const;
    QStringList zonesOfGroup(component::PowerDnsConnection& connection) const;

    PdnsServer m_server;
    TlsProxy m_proxy;
    QTemporaryDir m_dir;
};

void TestComponentTls::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(m_server.loadZone(Zone, zoneText(Zone), {}, &error), qPrintable(error));
    QVERIFY2(m_proxy.start(m_server.apiPort(), &error), qPrintable(error));
}

void TestComponentTls::init() {
    platform::TrustedAuthorities::setExtraFile(m_proxy.certificates().caFile());
}

void TestComponentTls::cleanupTestCase() {
    platform::TrustedAuthorities::setExtraFile({});
    m_proxy.stop();
}

std::shared_ptr<component::PowerDnsConnection> TestComponentTls::connectThrough(Kind kind) const {
    auto connection = std::make_shared<component::PowerDnsConnection>();
    connection->InitConnection(SecureServer, m_proxy.port(kind), m_server.apiKey());
    return connection;
}

// All zones with all their records, as pdnsutil and DNS see them.
QStringList TestComponentTls::serverState() const {
    bool ok = false;
    QStringList state = m_server.pdnsutil({u"list-all-zones"_s}, &ok).split(u'\n', Qt::SkipEmptyParts);
    state.sort();
    for (const QString& zone : QStringList(state)) {
        state << m_server.digAxfrOrList(zone);
    }
    return state;
}

QStringList TestComponentTls::zonesOfGroup(component::PowerDnsConnection& connection) const {
    const auto list = connection.GetZoneList(0);
    QStringList names;
    for (qint32 i = 0; i < list->get_Count(); ++i) {
        names << list->get_Item(i)->get_Name();
    }
    names.sort();
    return names;
}

void TestComponentTls::everyCallWorksThroughTheProxy() {
    const auto connection = connectThrough(Kind::Valid);
    QVERIFY(zonesOfGroup(*connection).contains(Zone));

    const auto zone = connection->GetZone(Zone);
    QVERIFY(describe(zone).contains(u"ns1.secure.test A 192.0.2.1"_s));
    zone->get_Records()->Add(u"www.secure.test"_s, u"A"_s, sixFrom({u"192.0.2.80"_s}));
    connection->UpdateZone(zone, api::UpdateAllChanges);
    QCOMPARE(m_server.dig(u"www.secure.test"_s, u"A"_s), QStringList{u"192.0.2.80"_s});

    const QString added = u"added.test"_s;
    const auto newZone = connection->NewZone(added, u"ns1."_s + added, u"hostmaster@"_s + added);
    newZone->get_Records()->Add(u"ns1."_s + added, u"A"_s, sixFrom({u"192.0.2.53"_s}));
    connection->UpdateZone(newZone, api::UpdateAllChanges);
    QCOMPARE(m_server.dig(u"ns1."_s + added, u"A"_s), QStringList{u"192.0.2.53"_s});
    QVERIFY(zonesOfGroup(*connection).contains(added));
    connection->DeleteZone(added);
    QVERIFY(!zonesOfGroup(*connection).contains(added));

    // Every call went through the proxy, and the key is in none of its lines.
    const QString log = m_proxy.accessLog(Kind::Valid);
    QVERIFY2(log.contains(u"PATCH /api/v1/servers/localhost/zones/secure.test."_s), qPrintable(log));
    QVERIFY2(log.contains(u"POST /api/v1/servers/localhost/zones"_s), qPrintable(log));
    QVERIFY(!log.contains(m_server.apiKey()));
}

void TestComponentTls::certificateThatDoesNotVerifyIsRefused_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("trustPrivateAuthority");
    QTest::addColumn<QString>("reason");
    const QString untrusted = u"its certificate was not issued by a trusted authority"_s;
    QTest::newRow("unknown authority") << Kind::UnknownAuthority << true << untrusted;
    QTest::newRow("private authority not chosen") << Kind::Valid << false << untrusted;
    QTest::newRow("made out for another address")
        << Kind::OtherAddress << true << u"its certificate is not made out for this address"_s;
    QTest::newRow("expired") << Kind::Expired << true << u"its certificate has expired"_s;
}

void TestComponentTls::certificateThatDoesNotVerifyIsRefused() {
    QFETCH(Kind, kind);
    QFETCH(bool, trustPrivateAuthority);
    QFETCH(QString, reason);
    // A zone loaded and changed through a proxy that verifies, then saved through one that does not.
    const auto loader = connectThrough(Kind::Valid);
    const auto zone = loader->GetZone(Zone);
    zone->get_Records()->Add(u"refused.secure.test"_s, u"A"_s, sixFrom({u"192.0.2.99"_s}));
    const QStringList before = serverState();
    const QString logBefore = m_proxy.accessLog(kind);
    if (!trustPrivateAuthority) {
        platform::TrustedAuthorities::setExtraFile({});
    }

    const auto connection = connectThrough(kind);
    const QString prefix = u"Unable to connect securely to the server at 127.0.0.1:%1: "_s.arg(m_proxy.port(kind));
    const QList<std::pair<const char*, std::function<void()>>> calls = {
        {"list", [&] { connection->GetZoneList(0); }},
        {"load", [&] { connection->GetZone(Zone); }},
        {"save", [&] { connection->UpdateZone(zone, api::UpdateAllChanges); }},
        {"add zone",
         [&] {
             connection->UpdateZone(connection->NewZone(u"never.test"_s, u"ns1.never.test"_s, u"h@never.test"_s),
                                    api::UpdateAllChanges);
         }},
        {"delete zone", [&] { connection->DeleteZone(Zone); }},
    };
    for (const auto& [name, call] : calls) {
        api::ApiError::Kind errorKind = api::ApiError::Kind::Failed;
        const QString message = messageOf(call, &errorKind);
        QVERIFY2(message.startsWith(prefix + reason), qPrintable(QString::fromLatin1(name) + u": "_s + message));
        QVERIFY2(message.contains(u"Nothing was sent"_s), qPrintable(message));
        QCOMPARE(errorKind, api::ApiError::Kind::CannotConnect);
    }
    // No request reached the proxy's server of that certificate, so neither did the key; the server is unchanged.
    QCOMPARE(m_proxy.accessLog(kind), logBefore);
    QCOMPARE(serverState(), before);
}

void TestComponentTls::unusableCaFileIsRefusedBeforeAnyTraffic_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");  // written unless empty
    QTest::addColumn<QString>("problem");
    QTest::newRow("missing") << u"missing.pem"_s << QByteArray() << u"No such file or directory"_s;
    QTest::newRow("folder") << QString() << QByteArray() << u"it is a folder"_s;
    QTest::newRow("no certificate") << u"key.pem"_s << QByteArray("-----BEGIN PRIVATE KEY-----\nAAAA\n")
                                    << u"it holds no certificate in PEM form"_s;
}

void TestComponentTls::unusableCaFileIsRefusedBeforeAnyTraffic() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    const QString path = fileName.isEmpty() ? m_dir.path() : m_dir.filePath(fileName);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    platform::TrustedAuthorities::setExtraFile(path);
    const QString logBefore = m_proxy.accessLog(Kind::Valid);
    const auto connection = connectThrough(Kind::Valid);
    api::ApiError::Kind errorKind = api::ApiError::Kind::Failed;
    const QString message = messageOf([&] { connection->GetZoneList(0); }, &errorKind);
    QCOMPARE(errorKind, api::ApiError::Kind::CannotConnect);
    QVERIFY2(message.startsWith(u"Unable to connect securely to the server at 127.0.0.1:%1: the CA file '%2' cannot "
                                "be used ("_s.arg(m_proxy.port(Kind::Valid))
                                    .arg(path)),
             qPrintable(message));
    QVERIFY2(message.contains(problem), qPrintable(message));
    QCOMPARE(m_proxy.accessLog(Kind::Valid), logBefore);
}

// A server that talks plain HTTP gets no request when the text asks for TLS.
void TestComponentTls::secureTextNeverFallsBackToPlainHttp() {
    auto connection = std::make_shared<component::PowerDnsConnection>();
    connection->InitConnection(SecureServer, m_server.apiPort(), m_server.apiKey());
    const QString message = messageOf([&] { connection->GetZoneList(0); });
    QVERIFY2(message.startsWith(u"Unable to connect securely to the server at 127.0.0.1:%1: the secure handshake "
                                "failed ("_s.arg(m_server.apiPort())),
             qPrintable(message));
}

QTEST_GUILESS_MAIN(TestComponentTls)
#include "tst_componenttls.moc"
