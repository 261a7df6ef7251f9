/*
 * Types keys into the program's real windows and then checks where they end up, from outside the
 * program. The surroundings are built once and the process environment is pointed at them;
 * settings and windows are made anew before each test, but the secret store keeps its contents, so
 * the tests use different profile names. Store reads go through the keyring fixture, and a search
 * of the disk looks for stray copies of the key. Store writes and lookups may finish after the
 * click that caused them, so their results are awaited, not read at once.
 */
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/profiles/FrmProfileEdit.h"
#include "app/profiles/FrmServers.h"
#include "app/profiles/ProfileCommands.h"
#include "app/profiles/ProfileKeys.h"
#include "app/profiles/ProfileStore.h"
#include "app/startup/StartOptions.h"
#include "component/PowerDnsComponent.h"
#include "fixtures/PdnsServer.h"
#include "fixtures/PrivateKeyring.h"
#include "gui/ModalAnswer.h"
#include "support/Controls.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds. This is the longest a wait may take, not a delay: the QTRY macros go on as soon as
// their condition holds.
constexpr int Timeout = 30000;

}  // namespace

// The keys of server profiles in a real secret store: a private D-Bus session with gnome-keyring on it, started and
// stopped by the test, and a private pdns_server that the remembered key must open.
class TestE2eProfileKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void rememberedKeyConnectsAfterRestart();
    void keyTypedAtConnectIsRemembered();
    void commandLineConnectsWithRememberedKey();
    void renameMovesKeyAndRemoveDeletesIt();

private:
    // Needs a live m_windows. A reference kept from here dangles after makeWindows() or cleanup(),
    // so ask again instead of storing it.
    TFrmMain& frm() const { return m_windows->frmMain(); }
    // Built anew on each call, so it drives the current window even after makeWindows() has
    // replaced it.
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void makeWindows();
    FrmServers& openServers();
    // Adds the profile of the test server through File > Servers..., remembering key when it is not empty.
    void addProfile(const QString& name, bool rememberKey, const QString& key);
    void chooseInChooser(const QString& name) const;
    QString storedKey(const QString& profile) const;
    QStringList filesHolding(const QString& text) const;
    QString port() const { return QString::number(m_server->apiPort()); }

    // Members are destroyed in reverse order, so the windows go first, then the server, and the
    // keyring last, even when cleanupTestCase() has not reset them.
    std::unique_ptr<PrivateKeyring> m_keyring;
    std::unique_ptr<PdnsServer> m_server;
    std::unique_ptr<AppWindows> m_windows;
};

void TestE2eProfileKeys::initTestCase() {
    m_keyring = std::make_unique<PrivateKeyring>();
    QString error;
    QVERIFY2(m_keyring->start(&error), qPrintable(error));
    // Before the first secret store call of this process: it finds the private store, and files go to its HOME.
    const QProcessEnvironment environment = m_keyring->environment();
    // The program under test runs inside this process, so the environment is changed here and not
    // handed to a child. The XDG folders move together with HOME, because an XDG variable left
    // over from the desktop session would take precedence over it.
    for (const QString& name : {u"DBUS_SESSION_BUS_ADDRESS"_s, u"HOME"_s, u"XDG_RUNTIME_DIR"_s, u"XDG_CONFIG_HOME"_s,
                                u"XDG_DATA_HOME"_s, u"XDG_CACHE_HOME"_s, u"XDG_STATE_HOME"_s}) {
        qputenv(name.toLatin1().constData(), environment.value(name).toLocal8Bit());
    }
    // Cuts the ties to the desktop session of whoever runs the test. QTEST_MAIN has created the
    // application object by now, so Qt has already chosen its platform and is not affected.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DISPLAY", "WAYLAND_DISPLAY"}) {
        qunsetenv(name);
    }
    m_server = std::make_unique<PdnsServer>();
    QVERIFY2(m_server->start(&error), qPrintable(error));
    // The zone tree must list exactly this one zone after a connect, which shows that the key
    // really opened the server.
    QVERIFY2(m_server->loadZone(u"example.com"_s,
                                u"$TTL 3600\n@ SOA ns1.example.com. hostmaster.example.com. 1 7200 3600 1209600 3600\n"
                                u"@ NS ns1.example.com.\nns1 A 127.0.0.1\n"_s,
                                {}, &error),
             qPrintable(error));
    component::registerPowerDnsComponent();
}

// Settings are cleared before the window is built, so it starts without the profiles of earlier
// tests. Keys already in the store are not touched.
void TestE2eProfileKeys::init() {
    PrivateSettings::clear();
    makeWindows();
}

void TestE2eProfileKeys::cleanup() {
    m_windows.reset();
}

// Runs after the last cleanup(), so no window is left that could still use the component, the
// server or the store.
void TestE2eProfileKeys::cleanupTestCase() {
    component::unregisterPowerDnsComponent();
    m_server.reset();
    m_keyring.reset();
}

void TestE2eProfileKeys::makeWindows() {
    // Without this reset the assignment below would build the new window while the old one still
    // lives. A restart is only imitated if the old window is gone first.
    m_windows.reset();
    m_windows = std::make_unique<AppWindows>();
    driver().show();
}

FrmServers& TestE2eProfileKeys::openServers() {
    control<QAction>(frm(), "actServers")->trigger();
    auto* servers = frm().findChild<FrmServers*>(u"FrmServers"_s);
    // An absent window and one that is merely hidden, as after an earlier close, both count as
    // failure. qFatal ends the run because QVERIFY returns without a value, which a function
    // returning a reference cannot do.
    if (servers == nullptr || !servers->isVisible()) {
        qFatal("File > Servers... showed no servers window");
    }
    return *servers;
}

void TestE2eProfileKeys::addProfile(const QString& name, bool rememberKey, const QString& key) {
    FrmServers& servers = openServers();
    QTest::mouseClick(control<QPushButton>(servers, "btnServerAdd"), Qt::LeftButton);
    auto* editor = servers.findChild<FrmProfileEdit*>(u"FrmProfileEdit"_s);
    QVERIFY(editor != nullptr && editor->isVisible());
    control<QLineEdit>(*editor, "edtProfileName")->setText(name);
    control<QLineEdit>(*editor, "edtProfileServer")->setText(m_server->address());
    control<QLineEdit>(*editor, "edtProfilePort")->setText(port());
    control<QLineEdit>(*editor, "edtProfileDnsPort")->setText(QString::number(m_server->dnsPort()));
    control<QCheckBox>(*editor, "chkProfileRememberKey")->setChecked(rememberKey);
    control<QLineEdit>(*editor, "edtProfileKey")->setText(key);
    QTest::mouseClick(control<QPushButton>(*editor, "btnProfileOk"), Qt::LeftButton);
    // A closed editor is the sign that OK accepted the values; the key itself may reach the store
    // later, so callers wait for storedKey().
    QVERIFY(!editor->isVisible());
    QTest::mouseClick(control<QPushButton>(servers, "btnServerClose"), Qt::LeftButton);
    QVERIFY(!servers.isVisible());
}

// Ends the choice with a key press, because setCurrentIndex alone does not emit the combo box's
// activated signal as a user's choice does. The entry needs another above it: for a name at index
// 1, index 0 is set and Key_Down moves to 1. A missing name (-1) or one at index 0 fails the
// check.
void TestE2eProfileKeys::chooseInChooser(const QString& name) const {
    auto* chooser = control<QComboBox>(frm(), "cmbConnProfile");
    const int index = chooser->findText(name);
    QVERIFY2(index > 0, qPrintable(name));
    chooser->setCurrentIndex(index - 1);
    QTest::keyClick(chooser, Qt::Key_Down);
    QCOMPARE(chooser->currentText(), name);
}

// Asked of the store by the desktop's own tool, not through the program.
QString TestE2eProfileKeys::storedKey(const QString& profile) const {
    // The list alternates attribute names and values. A profile without a key gives an empty
    // string, which the tests compare with QString().
    return m_keyring->lookup({u"server"_s, ProfileKeys::ServiceName, u"user"_s, profile});
}

// Every file under the store's HOME (keyrings, settings of any program) and the run's own settings that holds text.
QStringList TestE2eProfileKeys::filesHolding(const QString& text) const {
    QStringList found;
    for (const QString& folder : {PrivateSettings::location(), m_keyring->home()}) {
        // Hidden is needed to enter dot folders such as .config; without it the search would pass
        // over them and find nothing there.
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // Compares raw bytes with the UTF-8 form of the text, so binary files are searched
            // too. A file that cannot be opened is skipped.
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8())) {
                found.append(file.fileName());
            }
        }
    }
    return found;
}

// The key typed in the profile goes to the store and nowhere else; a new window (as after a restart) reads it back
// and connects with it.
void TestE2eProfileKeys::rememberedKeyConnectsAfterRestart() {
    addProfile(u"Lab"_s, true, m_server->apiKey());
    // The key must have arrived before makeWindows() destroys the window that is storing it. The
    // file search below also means more once the write is done.
    QTRY_COMPARE_WITH_TIMEOUT(storedKey(u"Lab"_s), m_server->apiKey(), Timeout);
    QCOMPARE(filesHolding(m_server->apiKey()), QStringList());
    // Settings of this run belong in the PrivateSettings folder; a file here would mean that the
    // program wrote to the private HOME instead.
    QVERIFY(!QFile::exists(m_keyring->home() + u"/.config/varnel/varnel-client.conf"_s));

    makeWindows();
    chooseInChooser(u"Lab"_s);
    // The key comes from the store after the profile is chosen. Clicking Connect before the box is
    // filled would try without it.
    QTRY_COMPARE_WITH_TIMEOUT(control<QLineEdit>(frm(), "edtConnPass")->text(), m_server->apiKey(), Timeout);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnServer")->text(), m_server->address());
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPort")->text(), port());
    QTest::mouseClick(control<QPushButton>(frm(), "btnConnConnect"), Qt::LeftButton);
    driver().waitConnected(Timeout);
    QCOMPARE(driver().zoneNodes(), QStringList{u"example.com"_s});
    QCOMPARE(ProfileStore::lastUsed(), u"Lab"_s);
    // Searched a second time because the connect has written settings of its own, such as the last
    // used profile.
    QCOMPARE(filesHolding(m_server->apiKey()), QStringList());
}

// A profile that remembers its key but has none yet: the key typed for the connect that succeeds is kept.
void TestE2eProfileKeys::keyTypedAtConnectIsRemembered() {
    addProfile(u"Typed"_s, true, QString());
    chooseInChooser(u"Typed"_s);
    // Waits until choosing the profile has produced a status text, so that the typing below does
    // not run ahead of it.
    QTRY_VERIFY_WITH_TIMEOUT(!control<QLabel>(frm(), "lblStatusMessage")->text().isEmpty(), Timeout);
    QCOMPARE(storedKey(u"Typed"_s), QString());
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnPass"), m_server->apiKey());
    QTest::mouseClick(control<QPushButton>(frm(), "btnConnConnect"), Qt::LeftButton);
    driver().waitConnected(Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(storedKey(u"Typed"_s), m_server->apiKey(), Timeout);
    QCOMPARE(filesHolding(m_server->apiKey()), QStringList());
}

// --profile with --connect: the press waits for the key from the store.
void TestE2eProfileKeys::commandLineConnectsWithRememberedKey() {
    addProfile(u"Started"_s, true, m_server->apiKey());
    QTRY_COMPARE_WITH_TIMEOUT(storedKey(u"Started"_s), m_server->apiKey(), Timeout);
    // Closes the window that added the profile, so the next one can know it only from the settings
    // and the store.
    m_windows.reset();
    // The name is given in lower case while the profile is called "Started": the lookup ignores
    // case, and the last check expects the stored spelling.
    const StartOptions options =
        StartOptions::parse({u"varnel-client"_s, u"--profile"_s, u"started"_s, u"--connect"_s});
    QCOMPARE(options.outcome(), StartOptions::Outcome::OpenWindow);
    m_windows = std::make_unique<AppWindows>();
    // Applied before the window is shown. No test step presses Connect afterwards, so the
    // connection can only come from --connect.
    options.applyTo(frm());
    driver().show();
    driver().waitConnected(Timeout);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPass")->text(), m_server->apiKey());
    QCOMPARE(frm().profileCommands().current(), u"Started"_s);
}

void TestE2eProfileKeys::renameMovesKeyAndRemoveDeletesIt() {
    addProfile(u"Old name"_s, true, m_server->apiKey());
    QTRY_COMPARE_WITH_TIMEOUT(storedKey(u"Old name"_s), m_server->apiKey(), Timeout);

    FrmServers& servers = openServers();
    auto* table = control<QTableWidget>(servers, "tblServers");
    // Row 0 is the profile just added, since init() cleared the others.
    table->selectRow(0);
    QTest::mouseClick(control<QPushButton>(servers, "btnServerEdit"), Qt::LeftButton);
    auto* editor = servers.findChild<FrmProfileEdit*>(u"FrmProfileEdit"_s);
    QVERIFY(editor != nullptr && editor->isVisible());
    QCOMPARE(control<QLineEdit>(*editor, "edtProfileKey")->text(), QString());  // a remembered key is never shown
    control<QLineEdit>(*editor, "edtProfileName")->setText(u"New name"_s);
    QTest::mouseClick(control<QPushButton>(*editor, "btnProfileOk"), Qt::LeftButton);
    // The key box was left empty in this edit, so the key under the new name must come from the
    // store. Both names are awaited: the new entry has to appear and the old one has to go.
    QTRY_COMPARE_WITH_TIMEOUT(storedKey(u"New name"_s), m_server->apiKey(), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(storedKey(u"Old name"_s), QString(), Timeout);

    table->selectRow(0);
    // Must exist before the click, because the click does not return until the confirmation box
    // has been answered.
    ModalAnswer answer(QMessageBox::Yes);
    QTest::mouseClick(control<QPushButton>(servers, "btnServerRemove"), Qt::LeftButton);
    QVERIFY(answer.seen().shown);
    QTRY_COMPARE_WITH_TIMEOUT(storedKey(u"New name"_s), QString(), Timeout);
    QCOMPARE(table->rowCount(), 0);
}

QTEST_MAIN(TestE2eProfileKeys)
#include "tst_e2e_profilekeys.moc"
