/*
 * Drives the main window against one PowerDNS server, started for the whole run, and checks which
 * values a new window starts with. Each test begins with cleared settings, opens a window with
 * openWindow and usually connects; tests of remembered values then call closeWindow and open a
 * second window to see what was kept. The log is the main evidence, so the helpers clear it before
 * an action and then wait for the exact lines that action adds. The component is registered before
 * the first window exists and unregistered only after the last one is gone.
 */
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/startup/StartOptions.h"
#include "app/startup/WindowSettings.h"
#include "component/PowerDnsComponent.h"
#include "fixtures/PdnsServer.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"
#include "worker/TDnsThread.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds. The waiting macros return as soon as their condition holds, so only a failing test
// spends the full 30 seconds.
constexpr int Timeout = 30000;

const QString BuiltInServer = u"192.168.10.2"_s;
const QString BuiltInPort = u"8053"_s;

// Names ending in a dot are absolute: example.com gives ns1.example.com. and
// hostmaster.example.com. as written. The last ns1 has no dot, so the zone name is appended to it,
// which gives the name server its address.
QString smallZone(const QString& zone) {
    return u"$TTL 3600\n@ IN SOA ns1."_s + zone + u". hostmaster."_s + zone +
           u". 1 10800 3600 604800 3600\n@ IN NS ns1."_s + zone + u".\nns1 IN A 192.0.2.1\n"_s;
}

// Opens the file under the same format, scope and names that firstStartShowsBuiltInValues checks.
// An unreadable file gives an empty array, so a caller that looks for the absence of something
// must first find something it expects.
QByteArray settingsFileBytes() {
    QFile file(QSettings(QSettings::NativeFormat, QSettings::UserScope, u"varnel"_s, u"varnel-client"_s).fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// What the window starts with: the connection that last worked, its place and splitters, and the command line;
// against a private PowerDNS server on 127.0.0.1, with settings in the test's private folder.
class TestE2eStartup : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds these four by name: initTestCase and cleanupTestCase run once around the whole
    // run, init and cleanup around each test and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void firstStartShowsBuiltInValues();
    // A function ending in _data supplies the rows for the test of the same name without that
    // ending, so the two must be renamed together.
    void workingConnectionIsRememberedAndListedAgain_data();
    void workingConnectionIsRememberedAndListedAgain();
    void failedConnectionIsNotRemembered_data();
    void failedConnectionIsNotRemembered();
    void keyIsNeverWrittenToSettings();
    void layoutComesBack();
    void commandLineConnectsAtStart_data();
    void commandLineConnectsAtStart();
    void commandLineOverridesRemembered();

private:
    // Valid only while a window is open: m_windows is null before openWindow and after
    // closeWindow.
    TFrmMain& frm() const { return m_windows->frmMain(); }
    // Made anew on each call, so a driver never stays bound to a window that has been closed.
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void openWindow(const StartOptions& options = StartOptions());
    void closeWindow();
    QString port() const { return QString::number(m_server->apiPort()); }
    void connectWith(const QString& key);
    void expectListed(const QStringList& zones);
    void refreshGroup(const QString& group, const QStringList& zones);
    QString writeKeyFile() const;

    std::unique_ptr<PdnsServer> m_server;
    std::unique_ptr<AppWindows> m_windows;
    QTemporaryDir m_dir;
};

void TestE2eStartup::initTestCase() {
    // A failure in this function makes Qt Test skip the tests, so none of them has to check the
    // server or the folder again.
    QVERIFY(m_dir.isValid());
    m_server = std::make_unique<PdnsServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY2(m_server->loadZone(u"example.com"_s, smallZone(u"example.com"_s), {}, &error), qPrintable(error));
    QVERIFY2(m_server->loadZone(u"example.net"_s, smallZone(u"example.net"_s), {}, &error), qPrintable(error));
    // Loaded under group 5, unlike the two zones above. Listing group 0 therefore finds
    // example.com and example.net, and listing group 5 finds this zone alone.
    QVERIFY2(m_server->loadZone(u"five.example.org"_s, smallZone(u"five.example.org"_s), u"5"_s, &error),
             qPrintable(error));
    component::registerPowerDnsComponent();
}

void TestE2eStartup::init() {
    // Runs before each data row too, so what one row remembered is not there for the next.
    PrivateSettings::clear();
}

void TestE2eStartup::cleanup() {
    // Also runs after a failed check, so a window left open by it does not live into the next
    // test. After closeWindow the pointer is already null and this does nothing.
    m_windows.reset();
}

void TestE2eStartup::cleanupTestCase() {
    component::unregisterPowerDnsComponent();
    m_server.reset();
}

// A window as the program makes it: remembered values first, then what the command line gives.
void TestE2eStartup::openWindow(const StartOptions& options) {
    m_windows = std::make_unique<AppWindows>();
    // Default options stand for a start without arguments, which leaves the remembered or built-in
    // values in the boxes. The options go in before the window is shown.
    options.applyTo(frm());
    driver().show();
}

// As the user closes it; then it goes, as at the end of the program.
void TestE2eStartup::closeWindow() {
    // Destroying the window alone would not send it a close event, so it has to be closed first
    // for the code that runs on closing to take part.
    frm().close();
    m_windows.reset();
}

// Server and port boxes as they are; the server box must already hold the loopback address.
void TestE2eStartup::connectWith(const QString& key) {
    QCOMPARE(control<QLineEdit>(frm(), "edtConnServer")->text(), m_server->address());
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnPass"), key);
    // Cleared just before the click, so that the lines found afterwards belong to this attempt
    // alone; expectListed and failedConnectionIsNotRemembered count on that.
    driver().clearLog();
    QTest::mouseClick(control<QPushButton>(frm(), "btnConnConnect"), Qt::LeftButton);
}

void TestE2eStartup::expectListed(const QStringList& zones) {
    driver().waitConnected(Timeout);
    // The whole log is compared, so one extra line fails the test. With two zones it must be the
    // connect line followed by "Found zones: 2".
    QCOMPARE(driver().logMessages(), QStringList({u"Try connect to 127.0.0.1:"_s + port(),
                                                  u"Found zones: "_s + QString::number(zones.size())}));
    QStringList nodes = driver().zoneNodes();
    // The order in the tree is not under test. Callers must pass their zones already sorted.
    nodes.sort();
    QCOMPARE(nodes, zones);
}

void TestE2eStartup::refreshGroup(const QString& group, const QStringList& zones) {
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtGroupId"), group);
    driver().clearLog();
    control<QAction>(frm(), "mnuFileRefresh")->trigger();
    // A refresh works over the existing connection, so no connect line is expected: for group 5
    // the log holds just "Found zones: 1". The tree is waited for separately, and only its number
    // of nodes is compared.
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Found zones: "_s + QString::number(zones.size())}),
                              Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes().size(), zones.size(), Timeout);
}

QString TestE2eStartup::writeKeyFile() const {
    const QString path = m_dir.filePath(u"api-key"_s);
    QFile file(path);
    // Truncating lets each data row write the same path again. The file is flushed and closed when
    // it goes out of scope, before the caller passes the path on; an empty result means that
    // opening or writing failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(m_server->apiKey().toUtf8() + '\n') < 0) {
        return QString();
    }
    return path;
}

void TestE2eStartup::firstStartShowsBuiltInValues() {
    // This run's settings live in its private folder, never in the user's.
    const QString fileName =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, u"varnel"_s, u"varnel-client"_s).fileName();
    // The added slash keeps a sibling folder from matching: /tmp/ab/x starts with /tmp/a but not
    // with /tmp/a/.
    QVERIFY2(fileName.startsWith(PrivateSettings::location() + u'/'), qPrintable(fileName));
    openWindow();
    QCOMPARE(control<QLineEdit>(frm(), "edtConnServer")->text(), BuiltInServer);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPort")->text(), BuiltInPort);
    QCOMPARE(control<QLineEdit>(frm(), "edtGroupId")->text(), u"0"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPass")->text(), QString());
    // The box shows the group, but the worker is what uses it, so both must agree on 0.
    QCOMPARE(frm().dnsThread().GroupId, 0);
    QVERIFY(!WindowSettings::rememberedConnection().has_value());
}

void TestE2eStartup::workingConnectionIsRememberedAndListedAgain_data() {
    QTest::addColumn<QString>("group");  // empty: the group of the connect, no refresh
    QTest::addColumn<QStringList>("zones");
    QTest::newRow("group of the connect") << QString() << QStringList({u"example.com"_s, u"example.net"_s});
    // Here the connect still lists group 0, and the refresh then switches to group 5. The next
    // window must start with 5 and list that group's zone.
    QTest::newRow("group of a refresh") << u"5"_s << QStringList({u"five.example.org"_s});
}

void TestE2eStartup::workingConnectionIsRememberedAndListedAgain() {
    QFETCH(QString, group);
    QFETCH(QStringList, zones);
    openWindow();
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnServer"), m_server->address());
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnPort"), port());
    connectWith(m_server->apiKey());
    expectListed({u"example.com"_s, u"example.net"_s});
    if (!group.isEmpty()) {
        refreshGroup(group, zones);
    }
    // What the boxes hold later is not what worked: only the values the worker used are kept.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnServer"), u"127.0.0.99"_s);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnPort"), u"1"_s);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtGroupId"), u"7"_s);
    closeWindow();

    openWindow();
    QCOMPARE(control<QLineEdit>(frm(), "edtConnServer")->text(), m_server->address());
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPort")->text(), port());
    // In the refresh row this must be 5, the group last listed, and not the 7 typed afterwards
    // without a refresh.
    QCOMPARE(control<QLineEdit>(frm(), "edtGroupId")->text(), group.isEmpty() ? u"0"_s : group);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPass")->text(), QString());
    // Only the key is typed again; server, port and group come from the settings, so the listing
    // that follows shows that they work together.
    connectWith(m_server->apiKey());
    expectListed(zones);
}

void TestE2eStartup::failedConnectionIsNotRemembered_data() {
    QTest::addColumn<QString>("port");  // empty: the server's
    QTest::addColumn<QString>("key");   // empty: the server's
    QTest::addColumn<QString>("message");
    // The message is compared as a prefix, which leaves the details after it free to vary.
    QTest::newRow("wrong key") << QString() << u"wrong key"_s << u"DnsObj.GetAllZone.VarnelApi: "_s;
    QTest::newRow("port out of range") << u"1"_s << QString() << u"Wrong value PORT for connect to DNS server!"_s;
}

void TestE2eStartup::failedConnectionIsNotRemembered() {
    QFETCH(QString, port);
    QFETCH(QString, key);
    QFETCH(QString, message);
    openWindow();
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnServer"), m_server->address());
    // The fetched column hides the member function of the same name, hence this->.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnPort"), port.isEmpty() ? this->port() : port);
    connectWith(key.isEmpty() ? m_server->apiKey() : key);
    // The failure is expected as the second line. Waiting for two lines first also keeps at(1)
    // within the list.
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages().size(), 2, Timeout);
    QVERIFY2(driver().logMessages().at(1).startsWith(message), qPrintable(driver().logMessages().at(1)));
    QVERIFY(control<QPushButton>(frm(), "btnConnConnect")->isEnabled());
    closeWindow();

    QVERIFY(!WindowSettings::rememberedConnection().has_value());
    openWindow();
    QCOMPARE(control<QLineEdit>(frm(), "edtConnServer")->text(), BuiltInServer);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPort")->text(), BuiltInPort);
    QCOMPARE(control<QLineEdit>(frm(), "edtGroupId")->text(), u"0"_s);
}

void TestE2eStartup::keyIsNeverWrittenToSettings() {
    openWindow();
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnServer"), m_server->address());
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnPort"), port());
    connectWith(m_server->apiKey());
    expectListed({u"example.com"_s, u"example.net"_s});
    // A refresh updates what is remembered as well, so the settings are examined after both ways
    // of saving.
    refreshGroup(u"5"_s, {u"five.example.org"_s});
    closeWindow();

    const QByteArray stored = settingsFileBytes();
    QVERIFY(stored.contains(port().toUtf8()));  // the file that holds the connection is the one read
    const QByteArray key = m_server->apiKey().toUtf8();
    QVERIFY(!stored.contains(key));
    // Base64 and hex are looked for too, since a key stored in either form would pass the plain
    // search.
    QVERIFY(!stored.contains(key.toBase64()));
    QVERIFY(!stored.contains(key.toHex()));
}

void TestE2eStartup::layoutComesBack() {
    openWindow();
    frm().resize(900, 650);
    QTRY_COMPARE_WITH_TIMEOUT(frm().size(), QSize(900, 650), Timeout);
    // The two panes and the handle must add up to the full width, or the splitter would adjust the
    // sizes it is given. A width of 880 with a handle of 5 gives 260 and 615.
    const QList<int> zonesSizes{260, control<QSplitter>(frm(), "splZones")->width() -
                                         control<QSplitter>(frm(), "splZones")->handleWidth() - 260};
    control<QSplitter>(frm(), "splZones")->setSizes(zonesSizes);
    const QList<int> logSizes{
        control<QSplitter>(frm(), "splLog")->height() - control<QSplitter>(frm(), "splLog")->handleWidth() - 90, 90};
    control<QSplitter>(frm(), "splLog")->setSizes(logSizes);
    const QList<int> zoneSizes{
        control<QSplitter>(frm(), "splZone")->height() - control<QSplitter>(frm(), "splZone")->handleWidth() - 200,
        200};
    control<QSplitter>(frm(), "splZone")->setSizes(zoneSizes);
    // Checked before closing, so that a mismatch in the second window points to saving or
    // restoring and not to a size the splitter refused.
    QCOMPARE(control<QSplitter>(frm(), "splZones")->sizes(), zonesSizes);
    QCOMPARE(control<QSplitter>(frm(), "splLog")->sizes(), logSizes);
    QCOMPARE(control<QSplitter>(frm(), "splZone")->sizes(), zoneSizes);
    closeWindow();

    openWindow();
    QCOMPARE(frm().size(), QSize(900, 650));
    QCOMPARE(control<QSplitter>(frm(), "splZones")->sizes(), zonesSizes);
    QCOMPARE(control<QSplitter>(frm(), "splLog")->sizes(), logSizes);
    QCOMPARE(control<QSplitter>(frm(), "splZone")->sizes(), zoneSizes);
    QCOMPARE(control<QWidget>(frm(), "pnlZones")->width(), 260);
    QCOMPARE(control<QWidget>(frm(), "pnlLog")->height(), 90);
}

void TestE2eStartup::commandLineConnectsAtStart_data() {
    QTest::addColumn<QStringList>("group");  // extra arguments
    QTest::addColumn<QStringList>("zones");
    QTest::newRow("built-in group") << QStringList() << QStringList({u"example.com"_s, u"example.net"_s});
    // These arguments are appended after --connect, and the test takes the last of them, 5, as the
    // expected content of the group box.
    QTest::newRow("--group 5") << QStringList({u"--group"_s, u"5"_s}) << QStringList({u"five.example.org"_s});
}

void TestE2eStartup::commandLineConnectsAtStart() {
    QFETCH(QStringList, group);
    QFETCH(QStringList, zones);
    const QString keyFile = writeKeyFile();
    QVERIFY(!keyFile.isEmpty());
    const StartOptions options =
        StartOptions::parse(QStringList{u"varnel-client"_s, u"--server"_s, m_server->address(), u"--port"_s, port(),
                                        u"--key-file"_s, keyFile, u"--connect"_s} +
                            group);
    QCOMPARE(options.outcome(), StartOptions::Outcome::OpenWindow);
    openWindow(options);
    // Nothing is clicked and the log is not cleared, so the window must have connected by itself
    // and logged only the two expected lines since it was created.
    expectListed(zones);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnServer")->text(), m_server->address());
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPort")->text(), port());
    QCOMPARE(control<QLineEdit>(frm(), "edtGroupId")->text(), group.isEmpty() ? u"0"_s : group.last());
    // Unlike a remembered connection, a key file fills the key box, without the newline that
    // writeKeyFile added.
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPass")->text(), m_server->apiKey());
}

void TestE2eStartup::commandLineOverridesRemembered() {
    // Both port 1 and group 5 would make the final listing fail, so it passes only if the command
    // line replaces them. The explicit group 0 must win over 5 and not count as absent.
    WindowSettings::rememberConnection({m_server->address(), u"1"_s, 5});
    const StartOptions options = StartOptions::parse({u"varnel-client"_s, u"--port"_s, port(), u"--group"_s, u"0"_s});
    openWindow(options);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnServer")->text(),
             m_server->address());  // not given: the remembered one stays
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPort")->text(), port());
    QCOMPARE(control<QLineEdit>(frm(), "edtGroupId")->text(), u"0"_s);
    connectWith(m_server->apiKey());
    expectListed({u"example.com"_s, u"example.net"_s});
}

// The class uses Q_OBJECT inside a source file, so its generated .moc has to be included below.
QTEST_MAIN(TestE2eStartup)
#include "support/Controls.h"
#include "tst_e2e_startup.moc"
