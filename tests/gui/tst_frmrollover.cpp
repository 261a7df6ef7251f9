/*
 * Runs the main window and its rollover wizard against a fake server component and compares the
 * widgets with the key state the fake holds. For every test function the framework calls init,
 * which builds the fake and then the windows; the test then calls seed, connectAndOpen and
 * openWizard in that order, because the keys must exist before the window reads them. From there a
 * test clicks buttons, finds controls by object name, and checks texts, the clipboard, the log and
 * the writes the fake recorded. The fake and the windows are the shared state, and cleanup drops
 * both, so nothing is carried from one test to the next through them.
 */
#include "app/dnssec/FrmRollover.h"
#include "app/dnssec/RolloverCountdown.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "fakes/FakeComponent.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for each single wait. The waits poll and end as soon as their
// condition holds, so a large value costs time only when a test fails.
constexpr int Timeout = 15000;
const QString Zone = u"a.test"_s;

// Role and the two flags are what the tests vary. The algorithm is fixed because expected texts
// name it, both as ECDSAP256SHA256 and as its DNSSEC number 13.
api::NewCryptoKey newKey(api::KeyRole role, bool active, bool published) {
    api::NewCryptoKey key;
    key.role = role;
    key.algorithm = u"ECDSAP256SHA256"_s;
    key.active = active;
    key.published = published;
    return key;
}

// A loopback UDP port where nothing listens.
quint16 closedPort() {
    QUdpSocket socket;
    // Port 0 lets the system pick a free port. The socket is destroyed on return, which closes the
    // port again, so only the number is left for the caller.
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

}  // namespace

// The key rollover wizard with the fake component: it opens at the step the keys on the server say, for both kinds;
// it lets the user go on only once the checks hold and the wait is over; it offers nothing for keys no rollover
// explains; a step's key changes go through the worker, and a refused one shows the component's words and the keys
// read again.
class TestFrmRollover : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test pairs this slot with the one of the same name without _data and runs that one once
    // per row, with init and cleanup around each row.
    void opensAtTheStepTheKeysSay_data();
    void opensAtTheStepTheKeysSay();
    void refusesToGoOnWhileACheckFails();
    void newDsIsCopiedAsTheDnssecWindowCopiesIt();
    void unexplainedKeysOfferNothing();
    void stepGoesThroughTheWorker();
    void refusedChangeShowsWhyAndTheKeysReadAgain();

private:
    // Valid only between init and cleanup, since it dereferences m_windows.
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    // The zone's keys as the seed names them, made in the fake before the window connects.
    void seed(const QString& keys);
    // The first key with this role and active flag, or null if there is none. The pointer leads
    // into a snapshot that the next call replaces, so copy the key if it must outlive that.
    const api::CryptoKey* keyOnServer(api::KeyRole role, bool active) const;
    void connectAndOpen();
    // The wizard, open on the zone and showing the keys as read.
    FrmRollover* openWizard();

    // Kept beside the windows so that a test can read or change the server's state without going
    // through the user interface.
    std::shared_ptr<FakeComponent> m_fake;
    std::unique_ptr<AppWindows> m_windows;
};

void TestFrmRollover::init() {
    PrivateSettings::clearJournal();  // each test starts with no changes on record on the fake server
    // The fake is installed and filled, and the settings are cleared, before AppWindows is built,
    // so the windows find both in place from the start.
    m_fake = FakeComponent::install();
    m_fake->addZone(Zone);
    m_fake->addSoaAndNs(Zone);
    // The TTL of 7200 seconds is what the retired ZSK row expects as a wait of 2:00:00. It has to
    // stay the largest TTL in the zone, or that row's text changes.
    m_fake->addRecord(Zone, u"www.a.test"_s, u"A"_s, 7200, {}, {u"192.0.2.80"_s});
    PrivateSettings::clear();
    m_windows = std::make_unique<AppWindows>();
    frm().show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm()));
}

void TestFrmRollover::cleanup() {
    // The windows go first, while the fake is still installed, so nothing in them outlives the
    // component they talk to.
    m_windows.reset();
    FakeComponent::uninstall();
    m_fake.reset();
}

const api::CryptoKey* TestFrmRollover::keyOnServer(api::KeyRole role, bool active) const {
    // Static so that the returned pointer stays valid after the return. Each call reads the keys
    // afresh, so the snapshot shows the server as it was at the last call.
    static api::ZoneDnssec state;
    state = *m_fake->dnssec(Zone);
    for (const api::CryptoKey& key : state.keys) {
        if (key.role == role && key.active == active) {
            return &key;
        }
    }
    return nullptr;
}

// The start of the name picks the key layout and its end picks the state: "zsk old retired" gives
// split keys with a second active ZSK and the first one deactivated. Plain "zsk" and "csk" match
// no branch below and stay as signing left them.
void TestFrmRollover::seed(const QString& keys) {
    const std::shared_ptr<api::_ZoneDnssec> dnssec = m_fake->GetZoneDnssec(Zone);
    api::SigningPlan plan;
    plan.splitKeys = keys.startsWith(u"zsk"_s) || keys.startsWith(u"three"_s);
    dnssec->Sign(plan);
    const api::KeyRole role = plan.splitKeys ? api::KeyRole::Zsk : api::KeyRole::Csk;
    if (keys.endsWith(u"new unpublished"_s)) {
        dnssec->AddKey(newKey(role, false, false));
    } else if (keys.endsWith(u"new published"_s)) {
        dnssec->AddKey(newKey(role, false, true));
    } else if (keys.endsWith(u"both sign"_s) || keys.endsWith(u"old retired"_s)) {
        // Copied and looked up before the new key is added. Afterwards two keys of this role are
        // active, and the search could no longer tell the old one by its flags.
        const api::CryptoKey old = *keyOnServer(role, true);
        dnssec->AddKey(newKey(role, true, true));
        if (keys.endsWith(u"old retired"_s)) {
            // Both kinds of old key stop signing, but a retired ZSK stays published, since
            // signatures made with it may still be cached, while a retired CSK is withdrawn as
            // well.
            dnssec->SetKeyFlags(old, 0, role == api::KeyRole::Zsk ? 1 : 0);
        }
    } else if (keys == u"three zsks"_s) {
        // Two inactive new ZSKs at once, where a rollover has one. This is the state the wizard
        // must refuse to explain.
        dnssec->AddKey(newKey(role, false, true));
        dnssec->AddKey(newKey(role, false, true));
    }
}

void TestFrmRollover::connectAndOpen() {
    driver().connectTo(u"127.0.0.1"_s, u"8053"_s, u"secret"_s);
    QTRY_VERIFY_WITH_TIMEOUT(driver().connected(), Timeout);
    driver().openZone(Zone, Timeout);
    // Log and recorded calls start empty here, so later comparisons with an exact list see only
    // what the wizard caused.
    driver().clearLog();
    m_fake->clearCalls();  // the seed's own
}

// Returns null on a timeout instead of failing, because the QVERIFY and QTRY macros return without
// a value and cannot be used here. Callers check the result.
FrmRollover* TestFrmRollover::openWizard() {
    if (!QTest::qWaitFor([&] { return control<QAction>(frm(), "actZoneRollover")->isEnabled(); }, Timeout)) {
        return nullptr;
    }
    control<QAction>(frm(), "actZoneRollover")->trigger();
    FrmRollover* wizard = nullptr;
    // The wizard is looked up again on each poll, as it may not exist yet. Being visible is not
    // enough: a filled situation label and an enabled Check button show that the keys have been
    // read.
    const bool read = QTest::qWaitFor(
        [&] {
            wizard = frm().findChild<FrmRollover*>(u"FrmRollover"_s);
            return wizard != nullptr && wizard->isVisible() && wizard->zone() == Zone &&
                   !control<QLabel>(*wizard, "lblRolloverSituation")->text().isEmpty() &&
                   control<QPushButton>(*wizard, "btnRolloverCheck")->isEnabled();
        },
        Timeout);
    return read ? wizard : nullptr;
}

void TestFrmRollover::opensAtTheStepTheKeysSay_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("kind");  // the radio button checked
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("canGoOn");   // Next at once: the step checks nothing and waits for nothing
    QTest::addColumn<QString>("shown");  // a part of what the wizard says

    QTest::newRow("ZSK: none under way") << u"zsk"_s << u"rbRolloverZsk"_s << 1 << true << u"Add a new ZSK"_s;
    // Same step number as the next two rows, yet Next is enabled: publishing the key needs no
    // wait, whereas activating it does.
    QTest::newRow("ZSK: the new key is not published")
        << u"zsk new unpublished"_s << u"rbRolloverZsk"_s << 2 << true << u"still inactive"_s;
    QTest::newRow("ZSK: the new key is published, inactive")
        << u"zsk new published"_s << u"rbRolloverZsk"_s << 2 << false << u"DNSKEY TTL"_s;
    QTest::newRow("ZSK: both sign") << u"zsk both sign"_s << u"rbRolloverZsk"_s << 2 << false << u"Deactivate"_s;
    // The old ZSK no longer signs but is still published, so the last step has to wait until its
    // signatures have left the caches.
    QTest::newRow("ZSK: the old key stopped signing")
        << u"zsk old retired"_s << u"rbRolloverZsk"_s << 3 << false << u"2:00:00"_s;
    QTest::newRow("CSK: none under way") << u"csk"_s << u"rbRolloverKsk"_s << 1 << true << u"Add a new CSK"_s;
    QTest::newRow("CSK: the new key is not active")
        << u"csk new published"_s << u"rbRolloverKsk"_s << 2 << true << u"Activate and publish"_s;
    // Both CSKs sign already, so what holds the user back is the parent zone, and the DS text
    // comes from the table rather than from a label.
    QTest::newRow("CSK: both sign, the parent is to serve the new DS")
        << u"csk both sign"_s << u"rbRolloverKsk"_s << 2 << false << u"IN DS"_s;
    QTest::newRow("CSK: the old key is retired")
        << u"csk old retired"_s << u"rbRolloverKsk"_s << 3 << false << u"drop the DS record"_s;
}

void TestFrmRollover::opensAtTheStepTheKeysSay() {
    QFETCH(QString, keys);
    QFETCH(QString, kind);
    QFETCH(int, step);
    QFETCH(bool, canGoOn);
    QFETCH(QString, shown);
    seed(keys);
    connectAndOpen();
    FrmRollover* wizard = openWizard();
    QVERIFY(wizard != nullptr);
    // The byte array made by toLatin1 lives until the end of this expression, so the pointer into
    // it is good for the lookup.
    QVERIFY(control<QRadioButton>(*wizard, kind.toLatin1().constData())->isChecked());
    QCOMPARE(control<QLabel>(*wizard, "lblRolloverStep")->text(), u"Step %1 of 3"_s.arg(step));
    // The waits are counted down with the time left; the one for old signatures is the largest TTL of the records.
    if (keys.endsWith(u"old retired"_s) && keys.startsWith(u"zsk"_s)) {
        // The countdown text must be there before the labels are gathered below, because this row
        // looks for 2:00:00 in them.
        QTRY_VERIFY_WITH_TIMEOUT(control<QLabel>(*wizard, "lblRolloverWait")->text().contains(u" left of "_s), Timeout);
    }
    // All texts are pooled, so a row states only what must be said and not which control says it.
    // On a failure the whole pool is printed.
    QStringList texts;
    for (const char* name : {"lblRolloverSituation", "lblRolloverWaitingFor", "lblRolloverActions",
                             "lblRolloverReminder", "lblRolloverWait"}) {
        texts << control<QLabel>(*wizard, name)->text();
    }
    auto* ds = control<QTableWidget>(*wizard, "tblRolloverDs");
    for (int row = 0; row < ds->rowCount(); ++row) {
        texts << ds->item(row, 0)->text();
    }
    QVERIFY2(texts.join(u'\n').contains(shown), qPrintable(texts.join(u'\n')));
    QVERIFY(!control<QLabel>(*wizard, "lblRolloverActions")->text().isEmpty());
    QCOMPARE(control<QPushButton>(*wizard, "btnRolloverNext")->isEnabled(), canGoOn);
    // Nothing was asked over DNS before the user pressed Check: every check waits for it.
    auto* checks = control<QTableWidget>(*wizard, "tblRolloverChecks");
    // A step without checks has no rows, and the loop then passes without comparing anything.
    for (int row = 0; row < checks->rowCount(); ++row) {
        QCOMPARE(checks->item(row, FrmRollover::CheckResultColumn)->text(), u"not checked yet"_s);
    }
    // Opening the wizard only reads; no row may cause a write on the server.
    QCOMPARE(m_fake->writes(), QStringList());
}

void TestFrmRollover::refusesToGoOnWhileACheckFails() {
    seed(u"csk both sign"_s);
    connectAndOpen();
    FrmRollover* wizard = openWizard();
    QVERIFY(wizard != nullptr);
    const quint16 port = closedPort();
    control<QSpinBox>(*wizard, "spnRolloverDnsPort")->setValue(port);
    QTest::mouseClick(control<QPushButton>(*wizard, "btnRolloverCheck"), Qt::LeftButton);
    auto* checks = control<QTableWidget>(*wizard, "tblRolloverChecks");
    // A row counts as answered once it shows neither of the two interim texts, whether the check
    // held or failed.
    const auto answered = [checks](int row) {
        const QString text = checks->item(row, FrmRollover::CheckResultColumn)->text();
        return text != u"not checked yet"_s && text != u"checking..."_s;
    };
    // The row count is tested first, since item() returns null for a row that does not exist and
    // answered() would dereference it.
    QTRY_VERIFY_WITH_TIMEOUT(checks->rowCount() == 2 && answered(0) && answered(1), Timeout);
    const QString dnskey = checks->item(0, FrmRollover::CheckResultColumn)->text();
    QVERIFY2(dnskey.contains(u"127.0.0.1 port %1"_s.arg(port)), qPrintable(dnskey));  // where nothing answered
    // The parent is not on this server, and no resolver was given to ask it.
    QVERIFY(checks->item(1, FrmRollover::CheckResultColumn)->text().contains(u"give a resolver"_s));
    // Check is enabled again when the round is over. Only then does a disabled Next prove that the
    // failures, and not a running check, hold it back.
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(*wizard, "btnRolloverCheck")->isEnabled(), Timeout);
    QVERIFY(!control<QPushButton>(*wizard, "btnRolloverNext")->isEnabled());

    // A resolver that does not answer either: its check fails in words too.
    const quint16 resolverPort = closedPort();
    control<QLineEdit>(*wizard, "edtRolloverResolver")->setText(u"127.0.0.1"_s);
    control<QSpinBox>(*wizard, "spnRolloverResolverPort")->setValue(resolverPort);
    QTest::mouseClick(control<QPushButton>(*wizard, "btnRolloverCheck"), Qt::LeftButton);
    // Waits for the resolver's port rather than for answered(1), because the row may still show
    // the answer of the first round, which would pass at once.
    QTRY_VERIFY_WITH_TIMEOUT(
        checks->item(1, FrmRollover::CheckResultColumn)->text().contains(u"port %1"_s.arg(resolverPort)), Timeout);
    QVERIFY(!control<QPushButton>(*wizard, "btnRolloverNext")->isEnabled());
    QCOMPARE(m_fake->writes(), QStringList());
}

void TestFrmRollover::newDsIsCopiedAsTheDnssecWindowCopiesIt() {
    seed(u"csk both sign"_s);
    // The new CSK is the last in the list because seed added it after signing. It is copied, so
    // the expected texts below do not depend on later reads.
    const api::CryptoKey newCsk = m_fake->dnssec(Zone)->keys.back();
    connectAndOpen();
    FrmRollover* wizard = openWizard();
    QVERIFY(wizard != nullptr);
    auto* ds = control<QTableWidget>(*wizard, "tblRolloverDs");
    QCOMPARE(ds->rowCount(), static_cast<int>(newCsk.ds.size()));  // only the new key's, one per digest type
    const QString tag = QString::number(10000 + newCsk.id);        // as the fake gives it
    ds->selectRow(1);                                              // SHA-256
    QTest::mouseClick(control<QPushButton>(*wizard, "btnRolloverCopyDs"), Qt::LeftButton);
    // section(' ', 3) keeps everything from the fourth field on, which is the digest. With id 3
    // and a digest of ab12 the clipboard must hold "a.test. IN DS 10003 13 2 AB12": name in front,
    // digest in upper case.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             u"a.test. IN DS "_s + tag + u" 13 2 "_s + newCsk.ds.at(1).section(u' ', 3).toUpper());
    QTest::mouseClick(control<QPushButton>(*wizard, "btnRolloverCopyFields"), Qt::LeftButton);
    const QString fields = QGuiApplication::clipboard()->text();
    QVERIFY2(fields.startsWith(u"Key tag: "_s + tag + u"\nAlgorithm: 13 (ECDSAP256SHA256)\nDigest type: 2 (SHA-256)"_s),
             qPrintable(fields));
    // 257 is the zone key flag 256 plus 1 for a secure entry point, which a CSK carries because
    // the parent's DS refers to it.
    QVERIFY(fields.contains(u"\nFlags: 257\nProtocol: 3\nPublic key: "_s));
    QTest::mouseClick(control<QPushButton>(*wizard, "btnRolloverCopyDnskey"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"a.test. IN DNSKEY "_s + newCsk.dnskey);
}

void TestFrmRollover::unexplainedKeysOfferNothing() {
    seed(u"three zsks"_s);
    connectAndOpen();
    FrmRollover* wizard = openWizard();
    QVERIFY(wizard != nullptr);
    QVERIFY(control<QRadioButton>(*wizard, "rbRolloverZsk")->isChecked());
    QCOMPARE(control<QLabel>(*wizard, "lblRolloverStep")->text(), u"No step can be offered"_s);
    QVERIFY(control<QLabel>(*wizard, "lblRolloverSituation")->text().contains(u"no ZSK rollover explains"_s));
    QVERIFY(control<QLabel>(*wizard, "lblRolloverActions")->isHidden());
    QCOMPARE(control<QTableWidget>(*wizard, "tblRolloverChecks")->rowCount(), 0);
    // Check can still be pressed with nothing to check. It must come back enabled and must not
    // unlock Next.
    QTest::mouseClick(control<QPushButton>(*wizard, "btnRolloverCheck"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(*wizard, "btnRolloverCheck")->isEnabled(), Timeout);
    QVERIFY(!control<QPushButton>(*wizard, "btnRolloverNext")->isEnabled());
    QCOMPARE(m_fake->writes(), QStringList());
}

void TestFrmRollover::stepGoesThroughTheWorker() {
    m_fake->addZone(u"unsigned.test"_s);
    m_fake->addSoaAndNs(u"unsigned.test"_s);
    seed(u"zsk"_s);
    // A copy taken before the step, so the key count can be compared with the state afterwards.
    const api::ZoneDnssec signedState = *m_fake->dnssec(Zone);
    connectAndOpen();
    // Passing through an unsigned zone and back shows that the action follows the zone on display.
    // openWizard then waits for it to be enabled again.
    driver().openZone(u"unsigned.test"_s, Timeout);
    QVERIFY(!control<QAction>(frm(), "actZoneRollover")->isEnabled());  // nothing to roll in an unsigned zone
    driver().openZone(Zone, Timeout);
    FrmRollover* wizard = openWizard();
    QVERIFY(wizard != nullptr);
    QVERIFY(control<QPushButton>(*wizard, "btnRolloverNext")->isEnabled());
    // Cleared again because zones were opened since connectAndOpen, and the log is compared with
    // exactly one message below.
    driver().clearLog();
    QTest::mouseClick(control<QPushButton>(*wizard, "btnRolloverNext"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(*wizard, "lblRolloverStep")->text(), u"Step 2 of 3"_s, Timeout);
    const api::ZoneDnssec after = *m_fake->dnssec(Zone);
    QCOMPARE(after.keys.size(), signedState.keys.size() + 1);
    const api::CryptoKey& added = after.keys.back();
    QCOMPARE(added.role, api::KeyRole::Zsk);
    // Step 1 adds the key published but inactive, so resolvers can learn it before it signs. This
    // is the same state that the "zsk new published" seed makes by hand.
    QVERIFY(!added.active);
    QVERIFY(added.published);
    QCOMPARE(driver().logMessages(),
             QStringList{u"Zone [a.test]: key %1 (ZSK, ECDSAP256SHA256) has been added"_s.arg(added.id)});
    QVERIFY(control<QLabel>(*wizard, "lblRolloverMessage")->isHidden());
}

void TestFrmRollover::refusedChangeShowsWhyAndTheKeysReadAgain() {
    seed(u"zsk new unpublished"_s);
    connectAndOpen();
    FrmRollover* wizard = openWizard();
    QVERIFY(wizard != nullptr);
    QVERIFY(control<QPushButton>(*wizard, "btnRolloverNext")->isEnabled());
    // Someone else publishes the new key after the wizard read it, with another change the wizard did not see.
    const api::CryptoKey* fresh = keyOnServer(api::KeyRole::Zsk, false);
    QVERIFY(fresh != nullptr);
    // Goes straight to the fake, past the wizard, which still holds the key as unpublished. Its
    // own publish request therefore rests on an outdated key and is refused.
    m_fake->GetZoneDnssec(Zone)->SetKeyFlags(*fresh, 0, 1);
    QTest::mouseClick(control<QPushButton>(*wizard, "btnRolloverNext"), Qt::LeftButton);
    auto* message = control<QLabel>(*wizard, "lblRolloverMessage");
    QTRY_VERIFY_WITH_TIMEOUT(message->isVisible(), Timeout);
    QVERIFY2(message->text().contains(u"has been changed or removed on the server"_s), qPrintable(message->text()));
    // The log line is a fixed prefix plus the label's text, so the user reads the same reason in
    // both places.
    QVERIFY(driver().logMessages().contains(u"Error publish key: a.test. "_s + message->text()));
    // Read again: the new key is published, so the wizard stands at the wait for its DNSKEY.
    QTRY_VERIFY_WITH_TIMEOUT(
        control<QLabel>(*wizard, "lblRolloverSituation")->text().contains(u"published and waits"_s), Timeout);
    // Next is judged only after the second read has ended. It was enabled before the click and
    // must now be disabled, since the published key has its DNSKEY wait ahead.
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(*wizard, "btnRolloverCheck")->isEnabled(), Timeout);
    QVERIFY(!control<QPushButton>(*wizard, "btnRolloverNext")->isEnabled());
}

// Supplies main() with an application object for the widgets. The moc file is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestFrmRollover)
#include "tst_frmrollover.moc"
