/*
 * Signs, rekeys and unsigns zones through the window's own actions and dialogs, then compares what
 * the window shows with the server's API, its DNS answers and outside validation tools. The server
 * and its zones are set up once for the class, while each test row gets cleared settings and new
 * windows. Rows that change a zone have one of their own, so none depends on the keys another left
 * behind. These tests start with openConnected and signThroughWindow, which hands back the DNSSEC
 * window once it is ready for use. Message boxes and dialogs are given their answers before the
 * action that raises them.
 */
#include "app/dnssec/FrmAddKey.h"
#include "app/dnssec/FrmDnssec.h"
#include "app/dnssec/FrmSignZone.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "component/PowerDnsComponent.h"
#include "component/transport/HttpClient.h"
#include "dnssec/DnssecAlgorithm.h"
#include "fixtures/DnssecValidation.h"
#include "fixtures/PdnsServer.h"
#include "gui/DialogAnswer.h"
#include "support/MainWindowDriver.h"
#include "support/MessageBoxAnswers.h"
#include "support/PrivateSettings.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for one wait, not a fixed delay.
constexpr int Timeout = 60000;
const QString Parent = u"test"_s;
const QString Secondary = u"secondary.test"_s;

// Names without a trailing dot, here ns1 and www, are relative to the zone being loaded. The www
// address is what the validation tests ask for and what must still be served after unsigning.
QString zoneText(const QString& zone) {
    return u"$TTL 3600\n@ IN SOA ns1."_s + zone + u". hostmaster."_s + zone +
           u". 1 10800 3600 604800 3600\n@ IN NS ns1."_s + zone + u".\nns1 IN A 192.0.2.1\nwww IN A 192.0.2.80\n"_s;
}

// One zone for each data row of the tests that sign. initTestCase loads them all and openConnected
// derives the expected number of zones from the size, so a new row needs only its zone added here.
const QStringList SignedZones = {u"sign-ecdsa.test"_s, u"sign-ed25519.test"_s, u"sign-rsa.test"_s,
                                 u"only.test"_s,       u"removeksk.test"_s,    u"refused.test"_s,
                                 u"changed.test"_s,    u"unsign.test"_s,       u"keepsigned.test"_s};

// Returns the first row whose text matches exactly, or -1. The column must have an item in each
// row, since item() gives null for a cell without one.
int rowWithText(const QTableWidget& table, int column, const QString& text) {
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.item(row, column)->text() == text) {
            return row;
        }
    }
    return -1;
}

}  // namespace

// DNSSEC through the window against a private PowerDNS server on 127.0.0.1: signing for NSEC and NSEC3, judged by
// dnssec-verify and delv with the DS the window shows; key changes and what the checks before them let through;
// unsigning a zone whose parent on the server still holds its DS; a secondary zone shown read-only.
class TestE2eDnssec : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void signedZoneValidatesWithTheShownDs_data();
    void signedZoneValidatesWithTheShownDs();
    void keyActions_data();
    void keyActions();
    void unsignWithTheParentsDsAsksTwice_data();
    void unsignWithTheParentsDsAsksTwice();
    void secondaryZoneIsReadOnly();

private:
    // Valid only after openConnected, as cleanup drops the windows at the end of each test row.
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void openConnected();
    // Signs the zone through Sign zone...; the DNSSEC window then shows its DS.
    FrmDnssec* signThroughWindow(const QString& zone, bool splitKeys, const QString& algorithm, bool nsec3);
    // The SHA-256 DS records the window shows, "tag algorithm 2 digest" with the digest in lower case.
    static QStringList shownDs(FrmDnssec& dialog);
    // The zone's keys as the server holds them, read through its API: "id type active published", sorted; the server
    // calls every key that signs alone in its algorithm and role a "csk".
    QStringList serverKeys(const QString& zone) const;
    long apiRequest(const QByteArray& method, const QString& path, const QByteArray& body = {}) const;
    static void highlightKey(FrmDnssec& dialog, const QString& role);

    // Declared first and so destroyed last: m_validation is built on this server, and the windows
    // connect to it.
    PdnsServer m_server;
    std::unique_ptr<DnssecValidation> m_validation;
    std::unique_ptr<AppWindows> m_windows;
};

void TestE2eDnssec::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(m_server.loadZone(Parent, zoneText(Parent), {}, &error), qPrintable(error));
    for (const QString& zone : SignedZones) {
        QVERIFY2(m_server.loadZone(zone, zoneText(zone), {}, &error), qPrintable(error));
    }
    QVERIFY2(m_server.createSecondaryZone(Secondary, u"127.0.0.2"_s, {}, &error), qPrintable(error));
    m_validation = std::make_unique<DnssecValidation>(m_server);
    component::registerPowerDnsComponent();
}

// Runs before each data row, so settings saved by one row's windows do not reach the next.
void TestE2eDnssec::init() {
    PrivateSettings::clear();
}

// Runs after each row, failed ones included, so the next openConnected starts without windows from
// the row before.
void TestE2eDnssec::cleanup() {
    m_windows.reset();
}

void TestE2eDnssec::cleanupTestCase() {
    component::unregisterPowerDnsComponent();
}

void TestE2eDnssec::openConnected() {
    m_windows = std::make_unique<AppWindows>();
    driver().show();
    driver().connectAndWait(m_server, Timeout);
    // The two extra zones are the parent and the secondary one: with nine names in SignedZones the
    // tree must show eleven.
    QTRY_VERIFY_WITH_TIMEOUT(driver().zoneNodes().size() == SignedZones.size() + 2, Timeout);
    // From here on the log holds only what the test itself causes, beginning with the signing.
    driver().clearLog();
}

// Returns null when the zone cannot be signed, the dialog does not appear or the result is not
// complete in time, and leaves it to the caller to fail with a message.
FrmDnssec* TestE2eDnssec::signThroughWindow(const QString& zone, bool splitKeys, const QString& algorithm, bool nsec3) {
    driver().openZone(zone, Timeout);
    // A disabled action would open no dialog, so there is nothing to wait for.
    if (!control<QAction>(frm(), "actZoneSign")->isEnabled()) {
        return nullptr;
    }
    DialogAnswer<FrmSignZone> answer([&](FrmSignZone& dialog) {
        control<QRadioButton>(dialog, splitKeys ? "rbSignKskZsk" : "rbSignCsk")->setChecked(true);
        auto* algorithms = control<QComboBox>(dialog, "cmbSignAlgorithm");
        // The text must match an entry exactly; findText gives -1 otherwise, which would leave the
        // list without a choice.
        algorithms->setCurrentIndex(algorithms->findText(algorithm));
        control<QRadioButton>(dialog, nsec3 ? "rbSignNsec3" : "rbSignNsec")->setChecked(true);
        dialog.accept();
    });
    control<QAction>(frm(), "actZoneSign")->trigger();
    if (!answer.appeared()) {
        return nullptr;
    }
    const QString caption = nsec3 ? u"DNSSEC: signed, NSEC3"_s : u"DNSSEC: signed, NSEC"_s;
    FrmDnssec* dialog = nullptr;
    // Signing and reading the keys back take their time, so the wait goes on until all conditions
    // hold in the same pass: the main window's caption, a visible DNSSEC window for this very
    // zone, DS rows and an enabled add button. The window is looked up again in each pass because
    // it may not exist at first.
    const bool shown = QTest::qWaitFor(
        [&] {
            dialog = frm().findChild<FrmDnssec*>(u"FrmDnssec"_s);
            return control<QLabel>(frm(), "lblZoneDnssec")->text() == caption && dialog != nullptr &&
                   dialog->isVisible() && dialog->zone() == zone &&
                   control<QTableWidget>(*dialog, "tblDnssecDs")->rowCount() > 0 &&
                   control<QPushButton>(*dialog, "btnDnssecAddKey")->isEnabled();
        },
        Timeout);
    return shown ? dialog : nullptr;
}

// Turns the table into the text form of DS records so that they can be compared as strings with
// those from other sources. A SHA-256 row for ECDSAP256SHA256 with tag 12345 becomes "12345 13 2 "
// and the digest; rows with other digest types are skipped.
QStringList TestE2eDnssec::shownDs(FrmDnssec& dialog) {
    const auto* table = control<QTableWidget>(dialog, "tblDnssecDs");
    QStringList ds;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, FrmDnssec::DigestTypeColumn)->text() != u"SHA-256"_s) {
            continue;
        }
        // The table shows the algorithm by name, while a DS record carries its number. An unknown
        // name becomes 0, which then fails the comparison with the served keys.
        const std::optional<qint32> algorithm =
            dnssec::DnssecAlgorithm::fromText(table->item(row, FrmDnssec::DsAlgorithmColumn)->text());
        ds << table->item(row, FrmDnssec::KeyTagColumn)->text() + u' ' + QString::number(algorithm.value_or(0)) +
                  u" 2 "_s + table->item(row, FrmDnssec::DigestColumn)->text().toLower();
    }
    return ds;
}

// Talks to the server past the window, which is how a test changes a key without the window
// knowing. The path starts with a slash and is appended to the API's base URL; only the HTTP
// status is returned.
long TestE2eDnssec::apiRequest(const QByteArray& method, const QString& path, const QByteArray& body) const {
    component::HttpRequest request;
    request.method = method;
    request.url = m_server.apiBaseUrl() + path;
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8(), "Content-Type: application/json"};
    request.body = body;
    return component::HttpClient::perform(request).status;
}

// An entry reads like "3 csk active published". A reply that is not a JSON array gives an empty
// list, just like a zone without keys, so a test that relies on existing keys has to check that
// the list is not empty.
QStringList TestE2eDnssec::serverKeys(const QString& zone) const {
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
    // Sorted as text, so two lists can be compared whatever order the server replied in.
    keys.sort();
    return keys;
}

// Selects the first key with this role; the window's buttons for deactivating and removing are
// clicked after it.
void TestE2eDnssec::highlightKey(FrmDnssec& dialog, const QString& role) {
    auto* keys = control<QTableWidget>(dialog, "tblDnssecKeys");
    const int row = rowWithText(*keys, FrmDnssec::RoleColumn, role);
    QVERIFY2(row >= 0, qPrintable(role));
    keys->selectRow(row);
}

// Together the rows cover both key layouts, three algorithms and both ways of proving that a name
// does not exist.
void TestE2eDnssec::signedZoneValidatesWithTheShownDs_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<bool>("splitKeys");
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<bool>("nsec3");
    QTest::newRow("CSK, ECDSAP256SHA256, NSEC") << u"sign-ecdsa.test"_s << false << u"ECDSAP256SHA256"_s << false;
    QTest::newRow("KSK and ZSK, ED25519, NSEC3") << u"sign-ed25519.test"_s << true << u"ED25519"_s << true;
    QTest::newRow("CSK, RSASHA256, NSEC3") << u"sign-rsa.test"_s << false << u"RSASHA256"_s << true;
}

void TestE2eDnssec::signedZoneValidatesWithTheShownDs() {
    QFETCH(QString, zone);
    QFETCH(bool, splitKeys);
    QFETCH(QString, algorithm);
    QFETCH(bool, nsec3);
    openConnected();
    FrmDnssec* dialog = signThroughWindow(zone, splitKeys, algorithm, nsec3);
    QVERIFY2(dialog != nullptr, qPrintable(driver().logMessages().join(u'\n')));
    // For the third row the line is "Zone [sign-rsa.test] has been signed (CSK, RSASHA256 2048
    // bits, NSEC3)"; a key size is expected for RSA only.
    QVERIFY(driver().logMessages().contains(
        u"Zone ["_s + zone + u"] has been signed ("_s + (splitKeys ? u"KSK and ZSK, "_s : u"CSK, "_s) + algorithm +
        (algorithm == u"RSASHA256"_s ? u" 2048 bits"_s : QString()) + (nsec3 ? u", NSEC3)"_s : u", NSEC)"_s)));
    QCOMPARE(control<QTableWidget>(*dialog, "tblDnssecKeys")->rowCount(), splitKeys ? 2 : 1);

    const QStringList ds = shownDs(*dialog);
    // One SHA-256 DS even with two keys, since the parent points to the KSK and not to the ZSK.
    QCOMPARE(ds.size(), 1);
    // The shown DS is checked against two other sources: one computed from the keys the server
    // serves, which must be equal, and the list from pdnsutil, which may hold further records and
    // only has to contain it.
    QCOMPARE(m_validation->dsFromServedKeys(zone), ds);
    const QStringList byPdnsutil = m_validation->dsShownByPdnsutil(zone);
    QVERIFY2(byPdnsutil.contains(ds.first()), qPrintable(byPdnsutil.join(u'\n') + u"\n--\n"_s + ds.first()));
    QString report;
    QVERIFY2(m_validation->zoneVerifies(zone, !splitKeys, &report), qPrintable(report));
    QVERIFY2(m_validation->answerValidates(zone, ds, u"www."_s + zone, u"A"_s, &report), qPrintable(report));
    // A name that does not exist makes the server prove its absence, so this validates the NSEC or
    // NSEC3 records, while the www query above validates an ordinary answer.
    QVERIFY2(m_validation->answerValidates(zone, ds, u"no-such-name."_s + zone, u"A"_s, &report), qPrintable(report));
    QVERIFY(m_validation->dnssecTypesServed(zone, u"www."_s + zone, u"A"_s).contains(nsec3 ? u"NSEC3"_s : u"NSEC"_s));
}

// The text in change steers keyActions: "ksk" asks for split keys, "changed" for an edit through
// the API beforehand, and the first word picks the button. No boxes together with no change means
// that the failure comes from the component and not from a check in the window.
void TestE2eDnssec::keyActions_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("boxes");  // the questions and refusals shown, in order
    QTest::addColumn<bool>("changed");       // whether the server's keys changed

    QTest::newRow("deactivate the only active key: refused")
        << u"only.test"_s << u"deactivate csk"_s << QStringList{u"RefusedDnssecChange"_s} << false;
    QTest::newRow("remove a published KSK once it signs no more: confirmed")
        << u"removeksk.test"_s << u"remove ksk"_s << QStringList{u"ConfirmDnssecChange"_s} << true;
    QTest::newRow("a key the server refuses: its reason, nothing changed")
        << u"refused.test"_s << u"import unknown algorithm"_s << QStringList{} << false;
    QTest::newRow("a key changed through the API after the window read it")
        << u"changed.test"_s << u"deactivate changed ksk"_s << QStringList{} << false;
}

void TestE2eDnssec::keyActions() {
    QFETCH(QString, zone);
    QFETCH(QString, change);
    QFETCH(QStringList, boxes);
    QFETCH(bool, changed);
    openConnected();
    // With "ksk" in the change the zone gets a KSK and a ZSK, otherwise a single CSK.
    FrmDnssec* dialog = signThroughWindow(zone, change.contains(u"ksk"_s), u"ECDSAP256SHA256"_s, false);
    QVERIFY2(dialog != nullptr, qPrintable(driver().logMessages().join(u'\n')));
    auto* keys = control<QTableWidget>(*dialog, "tblDnssecKeys");
    auto* message = control<QLabel>(*dialog, "lblDnssecMessage");

    QString kskId;
    if (change.contains(u"ksk"_s)) {
        highlightKey(*dialog, u"KSK"_s);
        // The id is kept because it stays the same when the key's role is shown differently later
        // on.
        kskId = keys->item(keys->selectedItems().first()->row(), FrmDnssec::IdColumn)->text();
    }
    if (change == u"remove ksk"_s) {
        // Deactivated first (nothing at the parent points to it), then removed.
        QTest::mouseClick(control<QPushButton>(*dialog, "btnDnssecDeactivate"), Qt::LeftButton);
        // Waits for the server first and then for the window's button, so that the removal does
        // not start while the deactivation is still under way.
        QTRY_VERIFY2_WITH_TIMEOUT(serverKeys(zone).contains(kskId + u" csk inactive published"_s),
                                  qPrintable(serverKeys(zone).join(u'\n')), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(*dialog, "btnDnssecAddKey")->isEnabled(), Timeout);
        // Read again: the server may now call it otherwise, as the only key of its kind that signs is the ZSK.
        keys->selectRow(rowWithText(*keys, FrmDnssec::IdColumn, kskId));
    } else if (change.contains(u"changed"_s)) {
        // The window still shows this key as active, so its deactivate button is clicked on
        // outdated data. Status 204 confirms that the server took the edit.
        QCOMPARE(apiRequest("PUT", u"/zones/%1./cryptokeys/%2"_s.arg(zone, kskId), R"({"active":false})"), 204);
    } else if (change.contains(u"csk"_s)) {
        highlightKey(*dialog, u"CSK"_s);
    }
    // Taken after the preparation above, so a key deactivated there does not count as a change
    // made by the action under test.
    const QStringList before = serverKeys(zone);
    QVERIFY(!before.isEmpty());
    driver().clearLog();

    // A refusal is acknowledged with Ok, a question confirmed with Yes. Rows without boxes get Yes
    // as well, which then goes unused; value(0) on an empty list gives an empty string.
    MessageBoxAnswers answers({boxes.value(0) == u"RefusedDnssecChange"_s ? QMessageBox::Ok : QMessageBox::Yes});
    if (change.startsWith(u"deactivate"_s)) {
        QTest::mouseClick(control<QPushButton>(*dialog, "btnDnssecDeactivate"), Qt::LeftButton);
    } else if (change.startsWith(u"remove"_s)) {
        QTest::mouseClick(control<QPushButton>(*dialog, "btnDnssecRemove"), Qt::LeftButton);
    } else {
        // The text has the form of a private key file, but for an algorithm that the server is
        // expected to turn down, so the failure comes back from there.
        DialogAnswer<FrmAddKey> importKey([](FrmAddKey& add) {
            control<QPlainTextEdit>(add, "edtKeyPrivate")
                ->setPlainText(
                    u"Private-key-format: v1.2\nAlgorithm: 3 (DSA)\nPrime(p): AQID\nSubprime(q): AQID\n"
                    "Base(g): AQID\nPrivate_value(x): AQID\nPublic_value(y): AQID\n"_s);
            add.accept();
        });
        QTest::mouseClick(control<QPushButton>(*dialog, "btnDnssecImportKey"), Qt::LeftButton);
        QVERIFY(importKey.appeared());
    }
    QStringList shown;
    for (const MessageBoxAnswers::Seen& seen : answers.seen()) {
        shown << seen.name;
    }
    // Compared as a whole list, so a missing box, an extra one or a different order fails.
    QCOMPARE(shown, boxes);
    if (change == u"remove ksk"_s) {
        QVERIFY(answers.seen().first().text.contains(u"key "_s + kskId));  // the question names the key
    }

    if (changed) {
        // First the server's keys must differ from before, then the window's table must catch up
        // with them, and the removed id must be gone.
        QTRY_VERIFY_WITH_TIMEOUT(serverKeys(zone) != before, Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(keys->rowCount(), static_cast<int>(serverKeys(zone).size()), Timeout);
        QVERIFY(!serverKeys(zone).join(u'\n').contains(kskId + u' '));
        return;
    }
    if (!boxes.isEmpty()) {
        QCOMPARE(driver().logMessages(), QStringList());  // refused before anything was sent
    } else {
        // The component's reason, in the window and in the log; the keys as the server holds them.
        QTRY_VERIFY_WITH_TIMEOUT(message->isVisible(), Timeout);
        QVERIFY(!message->text().isEmpty());
        // The log line joins the action, the zone and the text shown in the window, for example
        // "Error import key: refused.test. " followed by the label's text.
        const QString failed = change.startsWith(u"import"_s) ? u"Error import key: "_s : u"Error deactivate key: "_s;
        QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().contains(failed + zone + u". "_s + message->text()), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(keys->rowCount(), static_cast<int>(before.size()), Timeout);
    }
    // Holds for refused and failed actions alike. In the row with the API edit, before already has
    // the key as inactive, so this shows that the window's attempt altered nothing more.
    QCOMPARE(serverKeys(zone), before);
    QVERIFY(!driver().logMessages().join(u'\n').contains(u"Public_value"_s));  // no private key in the log
}

// Both rows answer yes to the first question, so the second answer alone decides whether the zone
// stays signed.
void TestE2eDnssec::unsignWithTheParentsDsAsksTwice_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed twice") << u"unsign.test"_s << true;
    QTest::newRow("no at the second question") << u"keepsigned.test"_s << false;
}

void TestE2eDnssec::unsignWithTheParentsDsAsksTwice() {
    QFETCH(QString, zone);
    QFETCH(bool, confirmed);
    openConnected();
    FrmDnssec* dialog = signThroughWindow(zone, false, u"ECDSAP256SHA256"_s, true);
    QVERIFY(dialog != nullptr);
    const QStringList ds = shownDs(*dialog);
    QCOMPARE(ds.size(), 1);
    dialog->close();
    // The parent on the same server gets the zone's DS, as its administrator would add it.
    const QString label = zone.section(u'.', 0, 0);
    bool added = false;
    m_server.pdnsutil({u"add-record"_s, Parent, label, u"DS"_s, u"3600"_s, ds.first()}, &added);
    QVERIFY(added);
    // Makes sure that the server really serves the DS before the test relies on the window finding
    // it.
    QVERIFY(m_server.dig(zone, u"DS"_s).size() == 1);
    const QStringList keysBefore = serverKeys(zone);

    // The answers are used in order, the first for the question about the DS and the second for
    // its repetition.
    MessageBoxAnswers answers({QMessageBox::Yes, confirmed ? QMessageBox::Yes : QMessageBox::No});
    control<QAction>(frm(), "actZoneUnsign")->trigger();
    // The questions need not have come up by the time trigger() returns, so the test waits until
    // both have been seen.
    QTRY_COMPARE_WITH_TIMEOUT(answers.seen().size(), 2, Timeout);
    QCOMPARE(answers.seen().at(0).name, u"ConfirmDnssecChange"_s);
    QVERIFY2(answers.seen().at(0).text.contains(zone + u". IN DS "_s), qPrintable(answers.seen().at(0).text));
    QCOMPARE(answers.seen().at(1).name, u"ConfirmDnssecChangeAgain"_s);
    // With No as the default button, pressing Enter out of habit does not unsign the zone.
    QCOMPARE(answers.seen().at(1).defaultButton, QMessageBox::No);
    auto* label2 = control<QLabel>(frm(), "lblZoneDnssec");
    if (!confirmed) {
        QTest::qWait(0);
        // Declining must leave the same keys on the server and the NSEC3 caption in the window.
        QCOMPARE(serverKeys(zone), keysBefore);
        QCOMPARE(label2->text(), u"DNSSEC: signed, NSEC3"_s);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(label2->text(), u"DNSSEC: not signed"_s, Timeout);
    QVERIFY(driver().logMessages().contains(u"Zone ["_s + zone + u"] has been unsigned"_s));
    // No keys and no DNSSEC records in the answer may remain, while the plain address of www must
    // still be served.
    QCOMPARE(serverKeys(zone), QStringList());
    QCOMPARE(m_validation->dnssecTypesServed(zone, u"www."_s + zone, u"A"_s), QStringList());
    QCOMPARE(m_server.dig(u"www."_s + zone, u"A"_s), QStringList{u"192.0.2.80"_s});
}

void TestE2eDnssec::secondaryZoneIsReadOnly() {
    openConnected();
    // Highlighted, not loaded: the server has never transferred the zone.
    QVERIFY(driver().clickZone(Secondary));
    // Waiting for this action first gives the next two checks their meaning: the zone's state has
    // arrived by then, and signing is disabled because of it and not because nothing is known yet.
    QTRY_VERIFY_WITH_TIMEOUT(control<QAction>(frm(), "actZoneDnssec")->isEnabled(), Timeout);
    QVERIFY(!control<QAction>(frm(), "actZoneSign")->isEnabled());
    QVERIFY(!control<QAction>(frm(), "actZoneUnsign")->isEnabled());
    control<QAction>(frm(), "actZoneDnssec")->trigger();
    FrmDnssec* dialog = nullptr;
    // The lookup is part of the polled condition, so it is repeated until the window exists. The
    // null test comes first and keeps the label lookup from using a null pointer.
    QTRY_VERIFY_WITH_TIMEOUT((dialog = frm().findChild<FrmDnssec*>(u"FrmDnssec"_s)) != nullptr &&
                                 control<QLabel>(*dialog, "lblDnssecReadOnly")->isVisible(),
                             Timeout);
    // The buttons that would change, add or remove keys; the name is passed on as the message, so
    // a failure tells which one was enabled.
    for (const char* name : {"btnDnssecActivate", "btnDnssecDeactivate", "btnDnssecPublish", "btnDnssecUnpublish",
                             "btnDnssecRemove", "btnDnssecAddKey", "btnDnssecImportKey"}) {
        QVERIFY2(!control<QPushButton>(*dialog, name)->isEnabled(), name);
    }
}

// The moc file follows the class because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestE2eDnssec)
#include "tst_e2e_dnssec.moc"
