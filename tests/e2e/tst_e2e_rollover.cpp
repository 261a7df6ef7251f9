#include "app/dnssec/FrmRollover.h"
#include "app/dnssec/RolloverCountdown.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "component/PowerDnsComponent.h"
#include "component/transport/HttpClient.h"
#include "fixtures/DnssecValidation.h"
#include "fixtures/PdnsServer.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Timeout = 60000;
const QString Parent = u"test"_s;
const QString ZskZone = u"zsk-roll.test"_s;
const QString CskZone = u"csk-roll.test"_s;

QString zoneText(const QString& zone) {
    return u"$TTL 3600\n@ IN SOA ns1."_s + zone + u". hostmaster."_s + zone +
           u". 1 10800 3600 604800 3600\n@ IN NS ns1."_s + zone + u".\nns1 IN A 192.0.2.1\nwww IN A 192.0.2.80\n"_s;
}

QString stepText(int step) {
    return u"Step %1 of 3"_s.arg(step);
}

}  // namespace

// Guided key rollovers through the window against a private PowerDNS server on 127.0.0.1, each run to its end with
// the waits shortened: a ZSK by pre-publication, and a CSK by double DS with the parent zone on the same server, whose
// DS the test sets as the parent's administrator would. After each step the zone is judged by dnssec-verify and by
// delv with the parent's DS of the moment as trust anchor; the wizard closed mid-way opens again at the same step.
class TestE2eRollover : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void zskByPrePublication();
    void cskByDoubleDs();

private:
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void openConnected();
    void signThroughApi(const QString& zone, const QStringList& keyTypes);
    // The wizard on the highlighted zone, its DNS port set to the test server's, showing the step as read.
    FrmRollover* openWizard(const QString& zone, int step);
    // Presses Check until Next is enabled (the checks hold and the wait is over), as a user who comes back.
    bool checkUntilReady(FrmRollover& wizard);
    // Presses Next and waits until the server's keys have changed and the wizard shows the step after it as read
    // again, without a message of failure.
    bool goOn(FrmRollover& wizard, int step);
    void verifyZone(const QString& zone, bool singleKeyRole, const QStringList& ds);
    // "id type active published", sorted, as the server's API tells them.
    QStringList serverKeys(const QString& zone) const;
    int apiRequest(const QByteArray& method, const QString& path, const QByteArray& body = {}) const;
    void setParentDs(const QString& zone, const QStringList& ds);

    PdnsServer m_server;
    std::unique_ptr<DnssecValidation> m_validation;
    std::unique_ptr<AppWindows> m_windows;
};

void TestE2eRollover::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    for (const QString& zone : {Parent, ZskZone, CskZone}) {
        QVERIFY2(m_server.loadZone(zone, zoneText(zone), {}, &error), qPrintable(error));
    }
    m_validation = std::make_unique<DnssecValidation>(m_server);
    component::registerPowerDnsComponent();
    RolloverCountdown::setScaleForTests(0.001);  // an hour's TTL passes in 3.6 s
}

void TestE2eRollover::init() {
    PrivateSettings::clear();
}

void TestE2eRollover::cleanup() {
    m_windows.reset();
}

void TestE2eRollover::cleanupTestCase() {
    RolloverCountdown::setScaleForTests(1.0);
    component::unregisterPowerDnsComponent();
}

void TestE2eRollover::openConnected() {
    m_windows = std::make_unique<AppWindows>();
    driver().show();
    driver().connectAndWait(m_server, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(driver().zoneNodes().size() == 3, Timeout);
    driver().clearLog();
}

int TestE2eRollover::apiRequest(const QByteArray& method, const QString& path, const QByteArray& body) const {
    component::HttpRequest request;
    request.method = method;
    request.url = m_server.apiBaseUrl() + path;
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8(), "Content-Type: application/json",
                       "Accept: application/json"};
    request.body = body;
    return static_cast<int>(component::HttpClient::perform(request).status);
}

void TestE2eRollover::signThroughApi(const QString& zone, const QStringList& keyTypes) {
    for (const QString& type : keyTypes) {
        const QByteArray body =
            R"({"keytype":")" + type.toUtf8() + R"(","active":true,"published":true,"algorithm":"ECDSAP256SHA256"})";
        QCOMPARE(apiRequest("POST", u"/zones/%1./cryptokeys"_s.arg(zone), body), 201);
    }
    QCOMPARE(apiRequest("PUT", u"/zones/%1./rectify"_s.arg(zone)), 200);
}

QStringList TestE2eRollover::serverKeys(const QString& zone) const {
    component::HttpRequest request;
    request.method = "GET";
    request.url = m_server.apiBaseUrl() + u"/zones/"_s + zone + u"./cryptokeys"_s;
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8(), "Accept: application/json"};
    const component::HttpResponse answer = component::HttpClient::perform(request);
    QStringList keys;
    for (const QJsonValue& value : QJsonDocument::fromJson(answer.body).array()) {
        const QJsonObject key = value.toObject();
        keys << QString::number(key.value(u"id"_s).toInt()) + u' ' + key.value(u"keytype"_s).toString() + u' ' +
                    (key.value(u"active"_s).toBool() ? u"active"_s : u"inactive"_s) + u' ' +
                    (key.value(u"published"_s).toBool() ? u"published"_s : u"unpublished"_s);
    }
    keys.sort();
    return keys;
}

// The parent's DS set for the zone, as its administrator would set it.
void TestE2eRollover::setParentDs(const QString& zone, const QStringList& ds) {
    const QString label = zone.section(u'.', 0, 0);
    bool done = false;
    m_server.pdnsutil({u"delete-rrset"_s, Parent, label, u"DS"_s}, &done);
    for (const QString& record : ds) {
        m_server.pdnsutil({u"add-record"_s, Parent, label, u"DS"_s, u"3600"_s, record}, &done);
        QVERIFY(done);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server.dig(zone, u"DS"_s).size(), ds.size(), Timeout);
}

FrmRollover* TestE2eRollover::openWizard(const QString& zone, int step) {
    if (!QTest::qWaitFor([&] { return control<QAction>(frm(), "actZoneRollover")->isEnabled(); }, Timeout)) {
        return nullptr;
    }
    control<QAction>(frm(), "actZoneRollover")->trigger();
    FrmRollover* wizard = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            wizard = frm().findChild<FrmRollover*>(u"FrmRollover"_s);
            return wizard != nullptr && wizard->isVisible() && wizard->zone() == zone &&
                   control<QLabel>(*wizard, "lblRolloverStep")->text() == stepText(step) &&
                   control<QPushButton>(*wizard, "btnRolloverCheck")->isEnabled();
        },
        Timeout);
    if (!shown) {
        qWarning("wizard: %s", wizard != nullptr ? qPrintable(control<QLabel>(*wizard, "lblRolloverStep")->text() +
                                                              control<QLabel>(*wizard, "lblRolloverSituation")->text())
                                                 : "not open");
        return nullptr;
    }
    control<QSpinBox>(*wizard, "spnRolloverDnsPort")->setValue(m_server.dnsPort());
    return wizard;
}

bool TestE2eRollover::checkUntilReady(FrmRollover& wizard) {
    auto* check = control<QPushButton>(wizard, "btnRolloverCheck");
    auto* next = control<QPushButton>(wizard, "btnRolloverNext");
    return QTest::qWaitFor(
        [&] {
            // Again only once the last checks have answered and no wait is under way.
            if (!next->isEnabled() && check->isEnabled() &&
                control<QLabel>(wizard, "lblRolloverStatus")->text().isEmpty() &&
                !control<QLabel>(wizard, "lblRolloverWait")->text().contains(u" left of "_s)) {
                QTest::mouseClick(check, Qt::LeftButton);
            }
            QTest::qWait(200);
            return next->isEnabled();
        },
        Timeout);
}

bool TestE2eRollover::goOn(FrmRollover& wizard, int step) {
    const QStringList before = serverKeys(wizard.zone());
    QTest::mouseClick(control<QPushButton>(wizard, "btnRolloverNext"), Qt::LeftButton);
    const bool changed = QTest::qWaitFor([&] { return serverKeys(wizard.zone()) != before; }, Timeout);
    const bool shown = changed && QTest::qWaitFor(
                                      [&] {
                                          return control<QLabel>(wizard, "lblRolloverStep")->text() == stepText(step) &&
                                                 control<QPushButton>(wizard, "btnRolloverCheck")->isEnabled();
                                      },
                                      Timeout);
    auto* message = control<QLabel>(wizard, "lblRolloverMessage");
    if (!shown || message->isVisible()) {
        qWarning("%s | %s | %s", qPrintable(control<QLabel>(wizard, "lblRolloverStep")->text()),
                 qPrintable(control<QLabel>(wizard, "lblRolloverSituation")->text()), qPrintable(message->text()));
        return false;
    }
    return true;
}

void TestE2eRollover::verifyZone(const QString& zone, bool singleKeyRole, const QStringList& ds) {
    QString report;
    QVERIFY2(m_validation->zoneVerifies(zone, singleKeyRole, &report), qPrintable(report));
    QVERIFY2(m_validation->answerValidates(zone, ds, u"www."_s + zone, u"A"_s, &report), qPrintable(report));
}

void TestE2eRollover::zskByPrePublication() {
    signThroughApi(ZskZone, {u"ksk"_s, u"zsk"_s});
    const QStringList ds = m_validation->dsFromServedKeys(ZskZone);
    QCOMPARE(ds.size(), 1);
    verifyZone(ZskZone, false, ds);
    const QStringList keysBefore = serverKeys(ZskZone);
    const QString oldZsk = keysBefore.filter(u" zsk "_s).value(0).section(u' ', 0, 0);
    QVERIFY(!oldZsk.isEmpty());
    openConnected();
    driver().openZone(ZskZone, Timeout);

    FrmRollover* wizard = openWizard(ZskZone, 1);
    QVERIFY(wizard != nullptr);
    QVERIFY(control<QRadioButton>(*wizard, "rbRolloverZsk")->isChecked());
    QVERIFY(checkUntilReady(*wizard));
    QVERIFY(goOn(*wizard, 2));  // a new ZSK, published, inactive
    QVERIFY(serverKeys(ZskZone).join(u'\n').contains(u"zsk inactive published"_s));
    verifyZone(ZskZone, false, ds);

    // Left and taken up again: the same step, from the keys on the server.
    const QString situation = control<QLabel>(*wizard, "lblRolloverSituation")->text();
    QTest::keyClick(wizard, Qt::Key_Escape);
    QTRY_VERIFY(!wizard->isVisible());
    wizard = openWizard(ZskZone, 2);
    QVERIFY(wizard != nullptr);
    QCOMPARE(control<QLabel>(*wizard, "lblRolloverSituation")->text(), situation);

    QVERIFY(checkUntilReady(*wizard));  // the new DNSKEY is served and its TTL has passed
    QVERIFY(goOn(*wizard, 3));          // the new ZSK signs, the old one no longer
    QVERIFY(serverKeys(ZskZone).contains(oldZsk + u" zsk inactive published"_s));
    verifyZone(ZskZone, false, ds);

    QVERIFY(checkUntilReady(*wizard));  // the largest TTL of the zone's records has passed
    QVERIFY(goOn(*wizard, 1));          // the old ZSK removed: done, a new rollover may begin
    const QStringList keysAfter = serverKeys(ZskZone);
    QCOMPARE(keysAfter.size(), 2);
    QVERIFY(!keysAfter.join(u'\n').contains(oldZsk + u' '));
    QCOMPARE(keysAfter.filter(u" active published"_s).size(), 2);
    verifyZone(ZskZone, false, ds);
    QVERIFY(driver().logMessages().contains(
        u"Zone [%1]: key %2 (ZSK, ECDSAP256SHA256) has been removed"_s.arg(ZskZone, oldZsk)));
}

void TestE2eRollover::cskByDoubleDs() {
    signThroughApi(CskZone, {u"csk"_s});
    const QStringList oldDs = m_validation->dsFromServedKeys(CskZone);
    QCOMPARE(oldDs.size(), 1);
    setParentDs(CskZone, oldDs);
    verifyZone(CskZone, true, oldDs);
    const QString oldKey = serverKeys(CskZone).value(0).section(u' ', 0, 0);
    openConnected();
    driver().openZone(CskZone, Timeout);

    FrmRollover* wizard = openWizard(CskZone, 1);
    QVERIFY(wizard != nullptr);
    QVERIFY(control<QRadioButton>(*wizard, "rbRolloverKsk")->isChecked());
    QVERIFY(checkUntilReady(*wizard));
    QVERIFY(goOn(*wizard, 2));  // a second CSK, active and published; its DS is shown for the parent
    QCOMPARE(serverKeys(CskZone).filter(u" active published"_s).size(), 2);
    verifyZone(CskZone, true, oldDs);

    auto* dsTable = control<QTableWidget>(*wizard, "tblRolloverDs");
    QTRY_VERIFY_WITH_TIMEOUT(dsTable->rowCount() > 0, Timeout);
    const QStringList servedDs = m_validation->dsFromServedKeys(CskZone);
    QCOMPARE(servedDs.size(), 2);
    QString newDs;
    for (const QString& ds : servedDs) {
        if (!oldDs.contains(ds)) {
            newDs = ds;
        }
    }
    QVERIFY(!newDs.isEmpty());
    bool shown = false;
    for (int row = 0; row < dsTable->rowCount(); ++row) {
        shown = shown || dsTable->item(row, 0)->text().toLower().endsWith(newDs.section(u' ', 3).toLower());
    }
    QVERIFY2(shown, qPrintable(newDs));

    // The parent does not serve the new DS yet: the wizard does not let the user go on.
    QTest::mouseClick(control<QPushButton>(*wizard, "btnRolloverCheck"), Qt::LeftButton);
    auto* checks = control<QTableWidget>(*wizard, "tblRolloverChecks");
    QTRY_VERIFY_WITH_TIMEOUT(
        checks->rowCount() == 2 && checks->item(1, FrmRollover::CheckResultColumn)->text() == u"not yet"_s, Timeout);
    QVERIFY(!control<QPushButton>(*wizard, "btnRolloverNext")->isEnabled());

    setParentDs(CskZone, {oldDs.first(), newDs});
    QVERIFY(checkUntilReady(*wizard));
    QVERIFY(goOn(*wizard, 3));  // the old key retired; the parent is to drop its DS
    QVERIFY(serverKeys(CskZone).contains(oldKey + u" csk inactive unpublished"_s));
    verifyZone(CskZone, true, {oldDs.first(), newDs});
    QVERIFY(control<QLabel>(*wizard, "lblRolloverWaitingFor")->text().contains(u"drop the DS record"_s));

    setParentDs(CskZone, {newDs});
    QVERIFY(checkUntilReady(*wizard));
    QVERIFY(goOn(*wizard, 1));  // the old key removed: done
    const QStringList keysAfter = serverKeys(CskZone);
    QCOMPARE(keysAfter.size(), 1);
    QVERIFY(!keysAfter.first().startsWith(oldKey + u' '));
    verifyZone(CskZone, true, {newDs});
}

QTEST_MAIN(TestE2eRollover)
#include "tst_e2e_rollover.moc"
