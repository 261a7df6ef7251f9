/*
 * Drives the main window and its DNSSEC window against a fake server component, then checks
 * widgets, log, clipboard and the calls the fake recorded. A test arranges zones and keys directly
 * in the fake, connects the main window through the driver, triggers an action or button, and
 * compares what follows. Order matters: the state the windows should find goes into the fake
 * before connecting, and the answers to dialogs and message boxes are prepared before the click
 * that raises them. Requests go through a worker thread, so their results are polled for up to
 * Timeout instead of being read straight after the click.
 */
#include "DialogAnswer.h"
#include "app/dnssec/FrmAddKey.h"
#include "app/dnssec/FrmDnssec.h"
#include "app/dnssec/FrmSignZone.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/zonetree/ZoneTreePanel.h"
#include "fakes/FakeComponent.h"
#include "support/MainWindowDriver.h"
#include "support/MessageBoxAnswers.h"
#include "support/PrivateSettings.h"
#include "worker/TDnsThread.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Upper bound in milliseconds for a wait. The polling waits end as soon as their condition holds,
// so a large value costs time only when a test fails.
constexpr int Timeout = 15000;
const QString Zone = u"a.test"_s;

// Reads the cells of one row in column order, hidden columns included. Every cell needs an item,
// since QTableWidget::item() gives null for a cell that was never filled and the result is
// dereferenced here.
QStringList rowTexts(const QTableWidget& table, int row) {
    QStringList texts;
    for (int column = 0; column < table.columnCount(); ++column) {
        texts << table.item(row, column)->text();
    }
    return texts;
}

// Finds the first row whose cell equals the text exactly, case included, or gives -1. Later
// duplicates are not seen, so callers look for values that are unique in the column, such as a
// key's id.
int rowWithText(const QTableWidget& table, int column, const QString& text) {
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.item(row, column)->text() == text) {
            return row;
        }
    }
    return -1;
}

}  // namespace

// The DNSSEC of the main window with the fake component: the zone strip's label and the tree's mark, the DNSSEC
// window's tables and copies, the questions before each key change, Sign and Unsign, and a read-only secondary zone.
class TestFrmDnssec : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stripAndTreeTellTheSigning_data();
    void stripAndTreeTellTheSigning();
    void commandsFollowTheHighlightedZone();
    void signAndUnsignFollowAtOnce();
    void tablesShowTheState();
    void copyFormats();
    void keyActionsAreCheckedFirst_data();
    void keyActionsAreCheckedFirst();
    void addKey();
    void switchNsecAndRectify();
    void failedActionShowsWhyAndTheStateReadAgain();
    void readOnlyZones_data();
    void readOnlyZones();

private:
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void connectAndOpen(const QString& zone);
    // Signs Zone behind the windows' back and returns the resulting state, which tests use as the
    // reference for ids, DS and DNSKEY texts. Call it before connecting, so that the main window
    // reads the zone as already signed. Without nsec3param the zone gets NSEC.
    api::ZoneDnssec signInFake(bool splitKeys, const QString& nsec3param = {});
    // The DNSSEC window, open on the zone and showing its state as read.
    FrmDnssec* openDnssecWindow();
    // Every request raised before has been served once this returns.
    void workerBarrier();
    void highlightKey(FrmDnssec& dialog, api::KeyRole role);

    std::shared_ptr<FakeComponent> m_fake;
    std::unique_ptr<AppWindows> m_windows;
};

// Runs before every test function and again for every data row, so no row sees keys or flags left
// by another. The fake is installed and filled before the windows are built.
void TestFrmDnssec::init() {
    PrivateSettings::clearJournal();  // each test starts with no changes on record on the fake server
    m_fake = FakeComponent::install();
    // The parent of the other zones. Its presence is what lets the DNSSEC window speak of a parent
    // zone on this server, and it is where a test puts a DS record for a.test.
    m_fake->addZone(u"test"_s);
    m_fake->addSoaAndNs(u"test"_s);
    m_fake->addZone(Zone);
    m_fake->addSoaAndNs(Zone);
    // The secondary zone of the fixture: its DNSSEC can be looked at but not changed.
    m_fake->addZone(u"b.test"_s, 0, true, u"127.0.0.2"_s);
    m_fake->addSoaAndNs(u"b.test"_s);
    PrivateSettings::clear();
    m_windows = std::make_unique<AppWindows>();
    frm().show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm()));
}

// Undoes init in reverse: the windows are destroyed while the fake is still installed, and only
// then is the fake withdrawn and this fixture's reference to it dropped.
void TestFrmDnssec::cleanup() {
    m_windows.reset();
    FakeComponent::uninstall();
    m_fake.reset();
}

// The log is cleared last, so messages checked later come from the test's own actions and not from
// connecting or opening the zone. A failed wait returns from this helper only; the calling test
// continues, with the failure recorded.
void TestFrmDnssec::connectAndOpen(const QString& zone) {
    driver().connectTo(u"127.0.0.1"_s, u"8053"_s, u"secret"_s);
    QTRY_VERIFY_WITH_TIMEOUT(driver().connected(), Timeout);
    driver().openZone(zone, Timeout);
    driver().clearLog();
}

api::ZoneDnssec TestFrmDnssec::signInFake(bool splitKeys, const QString& nsec3param) {
    api::SigningPlan plan;
    plan.splitKeys = splitKeys;
    plan.nsec3param = nsec3param;
    return m_fake->GetZoneDnssec(Zone)->Sign(plan);
}

// Opens the window through the main window's action and polls until the zone's state has arrived.
// Gives null on a timeout, so callers verify the pointer before using it.
FrmDnssec* TestFrmDnssec::openDnssecWindow() {
    control<QAction>(frm(), "actZoneDnssec")->trigger();
    FrmDnssec* dialog = nullptr;
    const bool read = QTest::qWaitFor(
        [&] {
            dialog = frm().findChild<FrmDnssec*>(u"FrmDnssec"_s);
            // Exactly one of two signs must hold: Add key enabled for a zone that can be changed,
            // or the read-only line visible for one that cannot. While neither holds, false !=
            // false is false and the wait goes on; true != false or false != true ends it. The
            // window is looked up at each poll because it may not exist yet at the first.
            return dialog != nullptr && dialog->isVisible() &&
                   control<QPushButton>(*dialog, "btnDnssecAddKey")->isEnabled() !=
                       control<QLabel>(*dialog, "lblDnssecReadOnly")->isVisible();
        },
        Timeout);
    return read ? dialog : nullptr;
}

// Lets a test assert that nothing was sent. Without this wait, the fake's writes could be
// inspected before the worker has come to an unwanted request, and the check would pass for the
// wrong reason.
void TestFrmDnssec::workerBarrier() {
    // The count is taken before queueing, because the worker may serve the read before the next
    // line of this thread runs; taken later, the count might never rise above it.
    const int reads = m_fake->countCalls(u"get_State"_s);
    DnssecRequest read;
    read.zone = Zone;
    read.purpose = DnssecRequest::Purpose::Show;
    frm().dnsThread().QueueDnssec(read);
    QTRY_VERIFY_WITH_TIMEOUT(m_fake->countCalls(u"get_State"_s) > reads, Timeout);
    // Gives the event loop one turn, so that results already posted to the GUI thread are handled
    // too.
    QTest::qWait(0);
}

// Selects the first row with the given role, since the key buttons act on the highlighted key. Any
// role other than KSK or ZSK is looked up as CSK.
void TestFrmDnssec::highlightKey(FrmDnssec& dialog, api::KeyRole role) {
    auto* keys = control<QTableWidget>(dialog, "tblDnssecKeys");
    const QString name = role == api::KeyRole::Ksk ? u"KSK"_s : role == api::KeyRole::Zsk ? u"ZSK"_s : u"CSK"_s;
    const int row = rowWithText(*keys, FrmDnssec::RoleColumn, name);
    QVERIFY(row >= 0);
    keys->selectRow(row);
}

void TestFrmDnssec::stripAndTreeTellTheSigning_data() {
    // A separate marker is needed for the unsigned case because an empty parameter already means
    // signed with NSEC. In "1 0 0 -" the fields are those of an NSEC3PARAM record: hash algorithm
    // 1, flags 0, no extra iterations and no salt.
    QTest::addColumn<QString>("nsec3param");  // "-": not signed
    QTest::addColumn<QString>("caption");
    QTest::newRow("not signed") << u"-"_s << u"DNSSEC: not signed"_s;
    QTest::newRow("NSEC") << QString() << u"DNSSEC: signed, NSEC"_s;
    QTest::newRow("NSEC3") << u"1 0 0 -"_s << u"DNSSEC: signed, NSEC3"_s;
}

// The tree is checked before the zone is opened, so its mark has to come from the zone list read
// on connecting; the strip's label is empty until a zone is highlighted.
void TestFrmDnssec::stripAndTreeTellTheSigning() {
    QFETCH(QString, nsec3param);
    QFETCH(QString, caption);
    const bool isSigned = nsec3param != u"-"_s;
    if (isSigned) {
        signInFake(false, nsec3param);
    }
    auto* label = control<QLabel>(frm(), "lblZoneDnssec");
    driver().connectTo(u"127.0.0.1"_s, u"8053"_s, u"secret"_s);
    QTRY_VERIFY_WITH_TIMEOUT(driver().connected(), Timeout);
    QCOMPARE(label->text(), QString());  // no zone highlighted
    // The zone's position among the driver's nodes serves as the index of the top-level item, so
    // both must list the zones in the same order.
    QTreeWidgetItem* node = control<QTreeWidget>(frm(), "tvZones")->topLevelItem(driver().zoneNodes().indexOf(Zone));
    QCOMPARE(node->data(0, ZoneTreePanel::SignedRole).toBool(), isSigned);
    // For an unsigned zone the tooltip must not contain the word at all: even "not signed" would
    // fail here.
    QCOMPARE(node->toolTip(0).contains(u"signed"_s), isSigned);
    // The mark is drawn over the zone's own image: a signed node's icon differs from the plain one.
    const QImage plain = frm().imgList().at(0).pixmap(16, 16).toImage();
    // Both images are rendered at 16 by 16, because images of different sizes would compare as
    // different without any mark.
    QCOMPARE(node->icon(0).pixmap(16, 16).toImage() != plain, isSigned);
    driver().openZone(Zone, Timeout);
    QCOMPARE(label->text(), caption);
}

void TestFrmDnssec::commandsFollowTheHighlightedZone() {
    signInFake(false);
    m_fake->addZone(u"c.test"_s);
    driver().connectTo(u"127.0.0.1"_s, u"8053"_s, u"secret"_s);
    QTRY_VERIFY_WITH_TIMEOUT(driver().connected(), Timeout);
    auto* dnssec = control<QAction>(frm(), "actZoneDnssec");
    auto* sign = control<QAction>(frm(), "actZoneSign");
    auto* unsign = control<QAction>(frm(), "actZoneUnsign");
    auto* rollover = control<QAction>(frm(), "actZoneRollover");
    QVERIFY(!dnssec->isEnabled() && !sign->isEnabled() && !unsign->isEnabled() && !rollover->isEnabled());
    // One zone for each situation: a signed primary can only be unsigned, an unsigned primary can
    // only be signed, and a secondary allows neither. The DNSSEC window itself is available for
    // all three, as it can also show a zone read-only.
    const struct {
        QString zone;
        bool sign;
        bool unsign;
    } cases[] = {{Zone, false, true}, {u"c.test"_s, true, false}, {u"b.test"_s, false, false}};
    for (const auto& expected : cases) {
        QVERIFY(driver().clickZone(expected.zone));
        QTRY_VERIFY_WITH_TIMEOUT(dnssec->isEnabled(), Timeout);
        QCOMPARE(sign->isEnabled(), expected.sign);
        QCOMPARE(unsign->isEnabled(), expected.unsign);
        QCOMPARE(rollover->isEnabled(), expected.unsign);  // a signed primary zone's keys can be rolled
    }
    // In the zone tree's context menu too.
    const QList<QAction*> menu = control<QTreeWidget>(frm(), "tvZones")->actions();
    QVERIFY(menu.contains(dnssec) && menu.contains(sign) && menu.contains(unsign) && menu.contains(rollover));
}

// Goes through a full round from the main window: sign with NSEC3, see the label, tree, commands
// and log follow, then unsign and see them return.
void TestFrmDnssec::signAndUnsignFollowAtOnce() {
    connectAndOpen(Zone);
    auto* label = control<QLabel>(frm(), "lblZoneDnssec");
    QCOMPARE(label->text(), u"DNSSEC: not signed"_s);
    // Prepared before the action is triggered, because the dialog is shown and answered while
    // trigger() runs; appeared() is checked directly afterwards without waiting.
    DialogAnswer<FrmSignZone> signDialog([](FrmSignZone& dialog) {
        // The defaults: one CSK, ECDSAP256SHA256, NSEC.
        QVERIFY(control<QRadioButton>(dialog, "rbSignCsk")->isChecked());
        QCOMPARE(control<QComboBox>(dialog, "cmbSignAlgorithm")->currentText(), u"ECDSAP256SHA256"_s);
        // An ECDSA P-256 key has a fixed size, so there is nothing to choose.
        QVERIFY(!control<QComboBox>(dialog, "cmbSignSize")->isEnabled());
        control<QRadioButton>(dialog, "rbSignNsec3")->setChecked(true);
        dialog.accept();
    });
    control<QAction>(frm(), "actZoneSign")->trigger();
    QVERIFY(signDialog.appeared());
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), u"DNSSEC: signed, NSEC3"_s, Timeout);
    // The recorded call shows that the dialog's choices arrived: a CSK, the default algorithm and
    // the NSEC3 parameters "1 0 0 -". The count of 1 also rules out a request sent twice.
    QCOMPARE(m_fake->countCalls(u"Sign(csk,ECDSAP256SHA256,0,1 0 0 -,0)"_s), 1);
    // The item is kept and read again after Unsign, so the tree has to update it in place;
    // rebuilding the tree would leave this pointer dangling.
    QTreeWidgetItem* node = control<QTreeWidget>(frm(), "tvZones")->topLevelItem(driver().zoneNodes().indexOf(Zone));
    QVERIFY(node->data(0, ZoneTreePanel::SignedRole).toBool());
    QVERIFY(control<QAction>(frm(), "actZoneUnsign")->isEnabled());
    QVERIFY(driver().logMessages().contains(u"Zone [a.test] has been signed (CSK, ECDSAP256SHA256, NSEC3)"_s));
    // The DNSSEC window opens on the zone's DS, to hand to the parent.
    QTRY_VERIFY_WITH_TIMEOUT(frm().findChild<FrmDnssec*>(u"FrmDnssec"_s) != nullptr, Timeout);
    auto* dialog = frm().findChild<FrmDnssec*>(u"FrmDnssec"_s);
    // One CSK with three digest types makes three DS rows.
    QTRY_COMPARE_WITH_TIMEOUT(control<QTableWidget>(*dialog, "tblDnssecDs")->rowCount(), 3, Timeout);
    QVERIFY(dialog->isVisible());
    dialog->close();

    // Unsign: the parent on the server holds no DS for the zone, so one question.
    MessageBoxAnswers answers({QMessageBox::Yes});
    control<QAction>(frm(), "actZoneUnsign")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), u"DNSSEC: not signed"_s, Timeout);
    QCOMPARE(answers.seen().size(), 1);
    QVERIFY(!node->data(0, ZoneTreePanel::SignedRole).toBool());
    QVERIFY(control<QAction>(frm(), "actZoneSign")->isEnabled());
    QVERIFY(m_fake->dnssec(Zone)->keys.empty());
}

// Compares the tables with the state that signing returned, using split keys so that there is a
// KSK with DS records and a ZSK without.
void TestFrmDnssec::tablesShowTheState() {
    const api::ZoneDnssec state = signInFake(true);
    connectAndOpen(Zone);
    FrmDnssec* dialog = openDnssecWindow();
    QVERIFY(dialog != nullptr);
    auto* keys = control<QTableWidget>(*dialog, "tblDnssecKeys");
    auto* ds = control<QTableWidget>(*dialog, "tblDnssecDs");
    QVERIFY(!keys->accessibleName().isEmpty() && !ds->accessibleName().isEmpty());
    QCOMPARE(keys->rowCount(), 2);
    // The table keeps the order of state.keys, so row and key index match. With both keys in use,
    // a KSK's row reads: its id, KSK, ECDSAP256SHA256, 256, yes, yes.
    for (int row = 0; row < 2; ++row) {
        const api::CryptoKey& key = state.keys.at(static_cast<size_t>(row));
        QCOMPARE(rowTexts(*keys, row),
                 QStringList({QString::number(key.id), key.role == api::KeyRole::Ksk ? u"KSK"_s : u"ZSK"_s,
                              u"ECDSAP256SHA256"_s, u"256"_s, u"yes"_s, u"yes"_s}));
    }
    // The KSK's DS records, one row per digest type; none of the ZSK.
    const api::CryptoKey& ksk = state.keys.front().role == api::KeyRole::Ksk ? state.keys.front() : state.keys.back();
    QCOMPARE(ds->rowCount(), 3);
    const QStringList digestTypes{u"SHA-1"_s, u"SHA-256"_s, u"SHA-384"_s};
    for (int row = 0; row < 3; ++row) {
        // A DS text has four fields: key tag, algorithm number, digest type number and digest. For
        // example, "12345 13 2 ab01" is shown as 12345, ECDSAP256SHA256, SHA-256, AB01. The digest
        // names above must stay in the order of ksk.ds.
        const QStringList fields = ksk.ds.at(row).split(u' ');
        QCOMPARE(rowTexts(*ds, row),
                 QStringList({fields.at(0), u"ECDSAP256SHA256"_s, digestTypes.at(row), fields.at(3).toUpper()}));
    }
    QVERIFY(control<QLabel>(*dialog, "lblDnssecSituation")->text().contains(u"The parent zone test on this server"_s));
    // By keyboard: the tables and every button take the focus by Tab, and the buttons have mnemonics.
    QList<QWidget*> tabbed;
    // The focus chain is a ring, so the walk starts after the dialog and ends on coming back to
    // it. Widgets that are hidden or do not accept Tab are left out, as the user cannot reach them
    // that way.
    for (QWidget* widget = dialog->nextInFocusChain(); widget != dialog; widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isVisible()) {
            tabbed << widget;
        }
    }
    QVERIFY(tabbed.contains(keys) && tabbed.contains(ds));
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->window() != dialog) {
            continue;  // the add-key dialog's own
        }
        QVERIFY2(tabbed.contains(button), qPrintable(button->objectName()));
        // A button without an object name is let off the mnemonic, but it must still be reachable
        // by Tab.
        QVERIFY2(button->objectName().isEmpty() || button->text().contains(u'&'), qPrintable(button->text()));
    }
    QVERIFY(!control<QLabel>(*dialog, "lblDnssecReadOnly")->isVisible());
}

// Checks the text that each copy command puts on the clipboard, with the signed state as the
// source of the expected values.
void TestFrmDnssec::copyFormats() {
    const api::ZoneDnssec state = signInFake(false);
    const api::CryptoKey& csk = state.keys.front();
    connectAndOpen(Zone);
    FrmDnssec* dialog = openDnssecWindow();
    QVERIFY(dialog != nullptr);
    auto* ds = control<QTableWidget>(*dialog, "tblDnssecDs");
    const int sha256 = rowWithText(*ds, FrmDnssec::DigestTypeColumn, u"SHA-256"_s);
    ds->selectRow(sha256);
    // Index 1 is the SHA-256 record, matching the row selected above. "12345 13 2 ab01" becomes
    // the line "a.test. IN DS 12345 13 2 AB01".
    const QStringList fields = csk.ds.at(1).split(u' ');
    const QString dsLine = u"a.test. IN DS "_s + fields.mid(0, 3).join(u' ') + u' ' + fields.at(3).toUpper();

    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(control<QPushButton>(*dialog, "btnDnssecCopyDs"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), dsLine);

    // Cleared again because the shortcut must produce the same text as the button; the button's
    // leftover copy would otherwise hide a shortcut that does nothing.
    QGuiApplication::clipboard()->clear();
    dialog->activateWindow();
    ds->setFocus();
    QTest::keyClick(ds, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), dsLine);

    QTest::mouseClick(control<QPushButton>(*dialog, "btnDnssecCopyFields"), Qt::LeftButton);
    const QString registrar = QGuiApplication::clipboard()->text();
    // Only the beginning is compared, so further text may follow the public key. A DNSKEY reads
    // "257 3 13 key", and section(' ', 3) takes everything from the fourth field on. Flags 257 are
    // the zone key bit 256 plus the secure entry point bit 1.
    QVERIFY2(registrar.startsWith(u"Key tag: "_s + fields.at(0) +
                                  u"\nAlgorithm: 13 (ECDSAP256SHA256)\n"
                                  u"Digest type: 2 (SHA-256)\nDigest: "_s +
                                  fields.at(3).toUpper() + u"\nFlags: 257\nProtocol: 3\nPublic key: "_s +
                                  csk.dnskey.section(u' ', 3)),
             qPrintable(registrar));

    QTest::mouseClick(control<QPushButton>(*dialog, "btnDnssecCopyDnskey"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"a.test. IN DNSKEY "_s + csk.dnskey);
}

// The setup is a list of phrases that the test searches for, not a command: "deactivate" there
// only describes the case, and the button column decides what is clicked. The %1 in the expected
// call is replaced by the key's id.
void TestFrmDnssec::keyActionsAreCheckedFirst_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<QStringList>("boxes");  // the object names of the boxes shown, in order
    QTest::addColumn<QString>("sent");       // the call that reaches the fake; empty: none

    using Answers = QList<QMessageBox::StandardButton>;
    QTest::newRow("refused: the last key that signs the records")
        << u"split, deactivate zsk"_s << u"btnDnssecDeactivate"_s << Answers{QMessageBox::Ok}
        << QStringList{u"RefusedDnssecChange"_s} << QString();
    // With no answers prepared and no boxes expected, this change must go through without a
    // question. The two flags are active and published, in that order, so 0,1 keeps the key
    // inactive and publishes it.
    QTest::newRow("proceeds: publishing an inactive key") << u"split, added inactive zsk"_s << u"btnDnssecPublish"_s
                                                          << Answers{} << QStringList{} << u"SetKeyFlags(%1,0,1)"_s;
    QTest::newRow("confirm, yes: remove a key")
        << u"split, added inactive zsk"_s << u"btnDnssecRemove"_s << Answers{QMessageBox::Yes}
        << QStringList{u"ConfirmDnssecChange"_s} << u"RemoveKey(%1)"_s;
    QTest::newRow("confirm, no: remove a key")
        << u"split, added inactive zsk"_s << u"btnDnssecRemove"_s << Answers{QMessageBox::No}
        << QStringList{u"ConfirmDnssecChange"_s} << QString();
    // Deactivating leaves the key published, hence 0,1 again. The DS in the parent zone is what
    // brings the second question, and both need a yes before anything is sent.
    QTest::newRow("twice, yes and yes: the parent's DS points to the KSK")
        << u"split, parent ds, deactivate ksk"_s << u"btnDnssecDeactivate"_s
        << Answers{QMessageBox::Yes, QMessageBox::Yes}
        << QStringList{u"ConfirmDnssecChange"_s, u"ConfirmDnssecChangeAgain"_s} << u"SetKeyFlags(%1,0,1)"_s;
    QTest::newRow("twice, yes and no") << u"split, parent ds, deactivate ksk"_s << u"btnDnssecDeactivate"_s
                                       << Answers{QMessageBox::Yes, QMessageBox::No}
                                       << QStringList{u"ConfirmDnssecChange"_s, u"ConfirmDnssecChangeAgain"_s}
                                       << QString();
}

void TestFrmDnssec::keyActionsAreCheckedFirst() {
    QFETCH(QString, setup);
    QFETCH(QString, button);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(QString, sent);
    const api::ZoneDnssec state = signInFake(true);
    // Picks the key to act on: the KSK when the setup mentions one, else the ZSK. When a ZSK is
    // added below, its id replaces the one found here, so the original ZSK stays the signing key.
    api::KeyRole role = setup.contains(u"ksk"_s) ? api::KeyRole::Ksk : api::KeyRole::Zsk;
    qint32 keyId = 0;
    for (const api::CryptoKey& key : state.keys) {
        keyId = key.role == role ? key.id : keyId;
    }
    if (setup.contains(u"added inactive zsk"_s)) {
        api::NewCryptoKey zsk;
        zsk.role = api::KeyRole::Zsk;
        zsk.algorithm = u"ECDSAP256SHA256"_s;
        zsk.active = false;
        zsk.published = false;
        keyId = m_fake->GetZoneDnssec(Zone)->AddKey(zsk).id;
    }
    if (setup.contains(u"parent ds"_s)) {
        // The order of the keys is not assumed, so the KSK is picked by role. Its SHA-256 DS is
        // stored in the parent zone under the child's name, split into its four fields.
        const api::CryptoKey& ksk =
            state.keys.front().role == api::KeyRole::Ksk ? state.keys.front() : state.keys.back();
        m_fake->addRecord(u"test"_s, Zone, u"DS"_s, 3600, {}, ksk.ds.at(1).split(u' '));
    }
    connectAndOpen(Zone);
    FrmDnssec* dialog = openDnssecWindow();
    QVERIFY(dialog != nullptr);
    auto* keys = control<QTableWidget>(*dialog, "tblDnssecKeys");
    keys->selectRow(rowWithText(*keys, FrmDnssec::IdColumn, QString::number(keyId)));
    // Forgets the calls made so far, including the signing and key setup, so that the writes
    // counted below can only come from the click.
    m_fake->clearCalls();

    MessageBoxAnswers answered(answers);
    auto* target = dialog->findChild<QPushButton*>(button);
    QVERIFY(target != nullptr && target->isEnabled());
    QTest::mouseClick(target, Qt::LeftButton);
    QStringList shown;
    for (const MessageBoxAnswers::Seen& seen : answered.seen()) {
        shown << seen.name;
        QVERIFY(!seen.text.isEmpty());
    }
    // This must come before the indexed reads of seen() below: once it passes, the two-box rows
    // have a second entry and the Remove rows have a first.
    QCOMPARE(shown, boxes);
    if (boxes.size() == 2) {
        QCOMPARE(answered.seen().at(1).defaultButton, QMessageBox::No);  // making a zone bogus takes an explicit yes
    }
    if (button.endsWith(u"Remove"_s)) {
        QVERIFY2(answered.seen().at(0).text.contains(u"key "_s + QString::number(keyId)), "the question names the key");
    }
    // Needed above all for the refused and declined rows, where the test claims that no write took
    // place.
    workerBarrier();
    const QStringList writes = m_fake->writes();
    if (sent.isEmpty()) {
        QCOMPARE(writes, QStringList());
    } else {
        QCOMPARE(writes.size(), 1);
        // Only the end of the recorded write is compared, so whatever the fake puts before the
        // call does not matter. For key 7, "SetKeyFlags(%1,0,1)" becomes "SetKeyFlags(7,0,1)".
        QVERIFY2(writes.first().endsWith(sent.arg(keyId)), qPrintable(writes.first()));
    }
}

// Starts from a single CSK, so the second table row shows that the window has read the state again
// after the ZSK was added.
void TestFrmDnssec::addKey() {
    signInFake(false);
    connectAndOpen(Zone);
    FrmDnssec* dialog = openDnssecWindow();
    QVERIFY(dialog != nullptr);
    DialogAnswer<FrmAddKey> answer([](FrmAddKey& add) {
        QCOMPARE(control<QComboBox>(add, "cmbKeyAlgorithm")->currentText(), u"ECDSAP256SHA256"_s);
        auto* role = control<QComboBox>(add, "cmbKeyRole");
        role->setCurrentIndex(role->findText(u"ZSK"_s));
        add.accept();
    });
    QTest::mouseClick(control<QPushButton>(*dialog, "btnDnssecAddKey"), Qt::LeftButton);
    QVERIFY(answer.appeared());
    QTRY_COMPARE_WITH_TIMEOUT(control<QTableWidget>(*dialog, "tblDnssecKeys")->rowCount(), 2, Timeout);
    QCOMPARE(m_fake->countCalls(u"AddKey(zsk,ECDSAP256SHA256,0,1,1)"_s), 1);
}

// The switch button names the mode the zone would change to, so its text turns around once the new
// state has been read.
void TestFrmDnssec::switchNsecAndRectify() {
    signInFake(false);
    connectAndOpen(Zone);
    FrmDnssec* dialog = openDnssecWindow();
    QVERIFY(dialog != nullptr);
    auto* switchNsec = control<QPushButton>(*dialog, "btnDnssecSwitchNsec");
    QCOMPARE(switchNsec->text(), u"S&witch to NSEC3..."_s);
    MessageBoxAnswers answers({QMessageBox::Yes});
    QTest::mouseClick(switchNsec, Qt::LeftButton);
    QCOMPARE(answers.seen().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(frm(), "lblZoneDnssec")->text(), u"DNSSEC: signed, NSEC3"_s, Timeout);
    QCOMPARE(m_fake->dnssec(Zone)->nsec3param, u"1 0 0 -"_s);
    QTRY_COMPARE_WITH_TIMEOUT(switchNsec->text(), u"S&witch to NSEC..."_s, Timeout);
    // The wait is needed because a click on a disabled button has no effect, and the rectify check
    // would then time out.
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(*dialog, "btnDnssecRectify")->isEnabled(), Timeout);
    QTest::mouseClick(control<QPushButton>(*dialog, "btnDnssecRectify"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().contains(u"Zone [a.test] has been rectified"_s), Timeout);
    QCOMPARE(m_fake->countCalls(u"Rectify()"_s), 1);
}

void TestFrmDnssec::failedActionShowsWhyAndTheStateReadAgain() {
    const api::ZoneDnssec state = signInFake(true);
    connectAndOpen(Zone);
    FrmDnssec* dialog = openDnssecWindow();
    QVERIFY(dialog != nullptr);
    highlightKey(*dialog, api::KeyRole::Ksk);
    // Someone else changes the key after the window read it.
    const api::CryptoKey& ksk = state.keys.front().role == api::KeyRole::Ksk ? state.keys.front() : state.keys.back();
    // The flags are active 1 and published 0: the key keeps signing but is withdrawn, while the
    // open window still shows yes for both. The deactivation it sends is therefore based on an
    // outdated key.
    m_fake->GetZoneDnssec(Zone)->SetKeyFlags(ksk, 1, 0);
    MessageBoxAnswers answers({QMessageBox::Yes, QMessageBox::Yes});
    QTest::mouseClick(control<QPushButton>(*dialog, "btnDnssecDeactivate"), Qt::LeftButton);
    auto* message = control<QLabel>(*dialog, "lblDnssecMessage");
    QTRY_VERIFY_WITH_TIMEOUT(message->isVisible(), Timeout);
    QVERIFY2(message->text().contains(u"has been changed or removed on the server"_s), qPrintable(message->text()));
    auto* keys = control<QTableWidget>(*dialog, "tblDnssecKeys");
    // The row is looked up again by id. Published "no" comes from the other change, and Active
    // "yes" proves that the failed deactivation altered nothing.
    const int row = rowWithText(*keys, FrmDnssec::IdColumn, QString::number(ksk.id));
    QCOMPARE(keys->item(row, FrmDnssec::PublishedColumn)->text(), u"no"_s);  // as the server holds it now
    QCOMPARE(keys->item(row, FrmDnssec::ActiveColumn)->text(), u"yes"_s);
    // The log carries the same explanation as the window, after the action and the zone.
    QVERIFY(driver().logMessages().contains(u"Error deactivate key: a.test. "_s + message->text()));
}

void TestFrmDnssec::readOnlyZones_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("why");  // in the read-only line
    QTest::newRow("secondary") << u"b.test"_s << u"secondary"_s;
    QTest::newRow("presigned") << Zone << u"presigned"_s;
}

// Covers two reasons for a read-only window: a secondary zone and a presigned one. The presigned
// flag is set before connecting so that it is there when the state is read.
void TestFrmDnssec::readOnlyZones() {
    QFETCH(QString, zone);
    QFETCH(QString, why);
    if (why == u"presigned"_s) {
        m_fake->setZonePresigned(Zone, true);
    }
    connectAndOpen(zone);
    if (why == u"secondary"_s) {
        QVERIFY(!control<QAction>(frm(), "actZoneSign")->isEnabled());
        QVERIFY(!control<QAction>(frm(), "actZoneUnsign")->isEnabled());
    }
    control<QAction>(frm(), "actZoneDnssec")->trigger();
    FrmDnssec* dialog = nullptr;
    // The lookup is repeated at every poll, and && keeps the label from being sought in a window
    // that does not exist yet.
    QTRY_VERIFY_WITH_TIMEOUT((dialog = frm().findChild<FrmDnssec*>(u"FrmDnssec"_s)) != nullptr &&
                                 control<QLabel>(*dialog, "lblDnssecReadOnly")->isVisible(),
                             Timeout);
    QVERIFY(control<QLabel>(*dialog, "lblDnssecReadOnly")->text().contains(why));
    for (const char* name :
         {"btnDnssecActivate", "btnDnssecDeactivate", "btnDnssecPublish", "btnDnssecUnpublish", "btnDnssecRemove",
          "btnDnssecAddKey", "btnDnssecImportKey", "btnDnssecSwitchNsec", "btnDnssecRectify"}) {
        QVERIFY2(!control<QPushButton>(*dialog, name)->isEnabled(), name);
    }
    // Esc closes the window.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
}

// Provides main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is declared in a .cpp file and not in a header.
QTEST_MAIN(TestFrmDnssec)
#include "tst_frmdnssec.moc"
