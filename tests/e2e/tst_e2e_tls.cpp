/*
 * Checks which certificate authorities a window's https connections trust, by connecting through a
 * TLS proxy that offers a separate port for each kind of certificate. A CA file reaches a window
 * from the File menu, the settings or the command line; the tests set one of these up, connect,
 * and end in expectListed or expectRefused. The settings and the process-wide extra authorities
 * are cleared before each test. The PowerDNS server must run before the proxy, which forwards to
 * its port, and the component must be registered before a window opens.
 */
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/startup/CaFileChoice.h"
#include "app/startup/StartOptions.h"
#include "app/startup/WindowSettings.h"
#include "component/PowerDnsComponent.h"
#include "fixtures/PdnsServer.h"
#include "fixtures/TlsProxy.h"
#include "gui/FileDialogChoice.h"
#include "gui/ModalAnswer.h"
#include "platform/TrustedAuthorities.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Kind = TestCertificates::Kind;

// Lets the enum be stored as a column of test data. The macro has to stand outside any namespace
// and name the type in full.
Q_DECLARE_METATYPE(TestCertificates::Kind)

namespace {

constexpr int Timeout = 30000;
// The scheme is part of the server text, while the port is passed separately.
const QString SecureServer = u"https://127.0.0.1"_s;
// Expected in two situations: a valid certificate while its CA file is not in use, and a
// certificate from an unknown authority even though the CA file is in use.
const QString Untrusted = u"its certificate was not issued by a trusted authority"_s;

// The trailing dots keep the zone name from being appended twice; the last ns1 is relative on
// purpose and becomes the name server's own address record.
QString smallZone(const QString& zone) {
    return u"$TTL 3600\n@ IN SOA ns1."_s + zone + u". hostmaster."_s + zone +
           u". 1 10800 3600 604800 3600\n@ IN NS ns1."_s + zone + u".\nns1 IN A 192.0.2.1\n"_s;
}

}  // namespace

// The window on an https:// server behind nginx on 127.0.0.1: the CA file chosen in the File menu or given on the
// command line, remembered between runs; certificates that do not verify are refused with their reason in the log.
class TestE2eTls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void caFileChosenInTheMenuIsUsedAndRemembered();
    void fileThatHoldsNoCertificateIsNotTaken();
    void certificateThatDoesNotVerifyIsRefusedInTheLog_data();
    void certificateThatDoesNotVerifyIsRefusedInTheLog();
    void commandLineCaFileServesThisRunOnly();
    void caFileServesOnlyTheWindowItWasChosenIn();

private:
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void openWindow(const StartOptions& options = StartOptions());
    void closeWindow();
    void chooseInMenu(const QString& path);
    void expectListed();
    void expectRefused(Kind kind, const QString& reason);
    QString port(Kind kind) const { return QString::number(m_proxy.port(kind)); }

    // Members are destroyed in reverse order, so a window goes before the proxy, and the proxy
    // before the server it forwards to.
    PdnsServer m_server;
    TlsProxy m_proxy;
    std::unique_ptr<AppWindows> m_windows;
    QTemporaryDir m_dir;
};

void TestE2eTls::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(m_server.loadZone(u"example.com"_s, smallZone(u"example.com"_s), {}, &error), qPrintable(error));
    // Needs the server's port, so it can start only once the server is up.
    QVERIFY2(m_proxy.start(m_server.apiPort(), &error), qPrintable(error));
    component::registerPowerDnsComponent();
}

void TestE2eTls::init() {
    PrivateSettings::clear();
    // This is static state shared by the whole process; clearing the settings alone would leave a
    // file set by an earlier test in force.
    platform::TrustedAuthorities::setExtraFile({});
}

void TestE2eTls::cleanup() {
    // A test that fails or ends with its window open is cleaned up here, before the next one
    // clears the settings.
    m_windows.reset();
}

void TestE2eTls::cleanupTestCase() {
    component::unregisterPowerDnsComponent();
    m_proxy.stop();
}

void TestE2eTls::openWindow(const StartOptions& options) {
    m_windows = std::make_unique<AppWindows>();
    // With default options the window keeps the CA file found in the settings, so a test that
    // wants one remembered must store it before this call.
    options.applyTo(frm());
    driver().show();
}

void TestE2eTls::closeWindow() {
    frm().close();
    m_windows.reset();
}

void TestE2eTls::chooseInMenu(const QString& path) {
    // Checks only that the dialog took the path. Whether the window accepts the file is for the
    // caller to check: notes.pem passes here and is then turned down.
    QVERIFY2(chooseFileThrough(*control<QAction>(frm(), "mnuFileCaFile"), path),
             qPrintable(u"The file dialog did not take "_s + path));
}

void TestE2eTls::expectListed() {
    driver().waitConnected(Timeout);
    // Looks for the line among others, since the log may hold more than the result. The server has
    // one zone, hence the 1.
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().contains(u"Found zones: 1"_s), Timeout);
    QCOMPARE(driver().zoneNodes(), QStringList{u"example.com"_s});
}

// The listing failed with the reason in the log, and nothing is listed. (A disconnect just before may still add its
// own lines, so the failure is looked for rather than counted.)
void TestE2eTls::expectRefused(Kind kind, const QString& reason) {
    const QString failure = u"DnsObj.GetAllZone.VarnelApi: "_s;
    // Reads the log again on each call, so it can be polled: it gives an empty string until a
    // failure appears, and then the latest one.
    const auto failureLine = [&] {
        const QStringList lines = driver().logMessages().filter(failure);
        return lines.isEmpty() ? QString() : lines.constLast();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!failureLine().isEmpty(), Timeout);
    // The buttons may change after the line is logged, so the return to the disconnected state is
    // waited for before the rest is checked.
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnConnConnect")->isEnabled(), Timeout);
    QVERIFY(!control<QPushButton>(frm(), "btnConnDisconnect")->isEnabled());
    QVERIFY(driver().zoneNodes().isEmpty());
    const QString message = failureLine();
    // The port ties the failure to the certificate kind under test, and the reason must follow it
    // directly, so a refusal on other grounds does not pass.
    QVERIFY2(message.startsWith(failure + u"Unable to connect securely to the server at 127.0.0.1:"_s + port(kind) +
                                u": "_s + reason),
             qPrintable(message));
}

void TestE2eTls::caFileChosenInTheMenuIsUsedAndRemembered() {
    const QString caFile = m_proxy.certificates().caFile();
    openWindow();
    driver().clearLog();
    driver().connectThrough(SecureServer, m_proxy.port(Kind::Valid), m_server);
    // Refused first with the same certificate that is accepted later, so the success below can
    // only come from the chosen file.
    expectRefused(Kind::Valid, Untrusted);

    driver().clearLog();
    chooseInMenu(caFile);
    QCOMPARE(driver().logMessages(),
             QStringList{u"Secure connections trust the system's certificate authorities and those in "_s + caFile});
    // Checked while the window is still open: the choice is stored when it is made and not only on
    // closing.
    QCOMPARE(WindowSettings::caFile(), caFile);
    driver().clearLog();
    driver().connectThrough(SecureServer, m_proxy.port(Kind::Valid), m_server);
    expectListed();
    closeWindow();

    openWindow();
    // The second window gets the file from the settings alone; nothing is chosen again before it
    // connects.
    QCOMPARE(frm().caFileChoice().current(), caFile);
    driver().clearLog();
    driver().connectThrough(SecureServer, m_proxy.port(Kind::Valid), m_server);
    expectListed();
    // The check that follows needs a new connection, because only a new handshake shows what is
    // trusted after the file is cleared. Connect must be enabled again before that.
    QTest::mouseClick(control<QPushButton>(frm(), "btnConnDisconnect"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnConnConnect")->isEnabled(), Timeout);

    control<QAction>(frm(), "mnuFileCaFileClear")->trigger();
    QCOMPARE(WindowSettings::caFile(), QString());
    driver().clearLog();
    driver().connectThrough(SecureServer, m_proxy.port(Kind::Valid), m_server);
    expectRefused(Kind::Valid, Untrusted);
}

void TestE2eTls::fileThatHoldsNoCertificateIsNotTaken() {
    const QString notCertificates = m_dir.filePath(u"notes.pem"_s);
    QFile file(notCertificates);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("no certificate here\n");
    // Closing writes the text out, so the window reads the complete file and not an empty one.
    file.close();
    openWindow();
    driver().clearLog();
    // Must exist before the choice: the warning is modal and would otherwise hold up chooseInMenu
    // with nobody to answer it.
    const ModalAnswer warning(QMessageBox::Ok);
    chooseInMenu(notCertificates);
    QVERIFY(warning.seen().shown);
    QVERIFY2(warning.seen().text.contains(u"it holds no certificate in PEM form"_s), qPrintable(warning.seen().text));
    // A file that is turned down leaves no trace in the window, the settings or the log.
    QCOMPARE(frm().caFileChoice().current(), QString());
    QCOMPARE(WindowSettings::caFile(), QString());
    QVERIFY(driver().logMessages().isEmpty());
}

void TestE2eTls::certificateThatDoesNotVerifyIsRefusedInTheLog_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown authority") << Kind::UnknownAuthority << Untrusted;
    QTest::newRow("made out for another address")
        << Kind::OtherAddress << u"its certificate is not made out for this address"_s;
    QTest::newRow("expired") << Kind::Expired << u"its certificate has expired"_s;
}

void TestE2eTls::certificateThatDoesNotVerifyIsRefusedInTheLog() {
    QFETCH(Kind, kind);
    QFETCH(QString, reason);
    // The CA file is trusted here so that the expired certificate and the one for another address
    // fail for their own reason and not for an unknown authority.
    WindowSettings::rememberCaFile(m_proxy.certificates().caFile());
    openWindow();
    driver().clearLog();
    driver().connectThrough(SecureServer, m_proxy.port(kind), m_server);
    expectRefused(kind, reason);
    // An empty access log shows that the connection was given up before any request, and with it
    // the API key, went out.
    QCOMPARE(m_proxy.accessLog(kind), QString());
    closeWindow();
    QVERIFY(!WindowSettings::rememberedConnection().has_value());
}

void TestE2eTls::commandLineCaFileServesThisRunOnly() {
    const QString keyFile = m_dir.filePath(u"api-key"_s);
    QFile file(keyFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(m_server.apiKey().toUtf8() + '\n');
    file.close();
    const StartOptions options = StartOptions::parse({u"varnel-client"_s, u"--server"_s, SecureServer, u"--port"_s,
                                                      port(Kind::Valid), u"--key-file"_s, keyFile, u"--ca-file"_s,
                                                      m_proxy.certificates().caFile(), u"--connect"_s});
    // Confirms that the arguments were accepted and lead to a window before one is opened with
    // them.
    QCOMPARE(options.outcome(), StartOptions::Outcome::OpenWindow);
    openWindow(options);
    // With --connect nothing is clicked; Disconnect becoming enabled is the sign that the
    // connection was made.
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnConnDisconnect")->isEnabled(), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes(), QStringList{u"example.com"_s}, Timeout);
    QCOMPARE(WindowSettings::rememberedConnection()->server, SecureServer);
    QCOMPARE(WindowSettings::caFile(), QString());
}

// Two windows of one program: the CA file chosen in one is trusted by that window's connections alone; the other,
// opened before the choice, still trusts the system's authorities only.
void TestE2eTls::caFileServesOnlyTheWindowItWasChosenIn() {
    const QString caFile = m_proxy.certificates().caFile();
    openWindow();
    // Lives on the stack next to the window in m_windows and is destroyed when the test function
    // returns, before cleanup removes the first one.
    AppWindows other;
    MainWindowDriver otherDriver(other.frmMain());
    otherDriver.show();
    chooseInMenu(caFile);
    QCOMPARE(frm().caFileChoice().current(), caFile);
    QCOMPARE(other.frmMain().caFileChoice().current(), QString());

    driver().clearLog();
    driver().connectThrough(SecureServer, m_proxy.port(Kind::Valid), m_server);
    expectListed();
    otherDriver.clearLog();
    otherDriver.connectThrough(SecureServer, m_proxy.port(Kind::Valid), m_server);
    const QString failure = u"DnsObj.GetAllZone.VarnelApi: Unable to connect securely to the server at 127.0.0.1:"_s +
                            port(Kind::Valid) + u": "_s + Untrusted;
    // The filter text includes port and reason, so exactly one refusal of this certificate is
    // expected in the second window, although the first has just listed the zone through the same
    // port.
    QTRY_VERIFY_WITH_TIMEOUT(otherDriver.logMessages().filter(failure).size() == 1, Timeout);
    QVERIFY(otherDriver.zoneNodes().isEmpty());
    // The first window's connection, made again, still trusts its file.
    QTest::mouseClick(control<QPushButton>(frm(), "btnConnDisconnect"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnConnConnect")->isEnabled(), Timeout);
    driver().clearLog();
    driver().connectThrough(SecureServer, m_proxy.port(Kind::Valid), m_server);
    expectListed();
    other.frmMain().close();
}

// The generated .moc is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestE2eTls)
#include "support/Controls.h"
#include "tst_e2e_tls.moc"
