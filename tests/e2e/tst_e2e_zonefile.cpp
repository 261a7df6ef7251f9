#include "app/AppWindows.h"
#include "app/TFrmMain.h"
#include "component/PowerDnsComponent.h"
#include "fixtures/PdnsServer.h"
#include "gui/DialogAnswer.h"
#include "gui/FileDialogChoice.h"
#include "gui/MainWindowDriver.h"
#include "support/PrivateSettings.h"
#include "worker/TDnsThread.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Timeout = 30000;
const QString Zone = u"files.test"_s;
const QString OtherZone = u"other.test"_s;

QString smallZone(const QString& zone, const QString& extra) {
    return u"$TTL 3600\n@ IN SOA ns1."_s + zone + u". hostmaster."_s + zone +
           u". 1 10800 3600 604800 3600\n@ IN NS ns1."_s + zone + u".\nns1 IN A 192.0.2.1\n"_s + extra;
}

}  // namespace

// Zone files from the window, against a private PowerDNS server on 127.0.0.1: Export in the File menu and in the
// zone tree's context menu writes the highlighted zone as the server holds it.
class TestE2eZoneFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void exportWritesTheHighlightedZone();
    void exportThatCannotWriteSaysSoAndKeepsTheFile();
    void exportWithoutZoneAsksNothing();

private:
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void openConnected();
    bool exportTo(const QString& path);

    PdnsServer m_server;
    std::unique_ptr<AppWindows> m_windows;
    QTemporaryDir m_dir;
};

void TestE2eZoneFile::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(m_server.loadZone(Zone, smallZone(Zone, u"www IN A 192.0.2.80\n"_s), {}, &error), qPrintable(error));
    QVERIFY2(m_server.loadZone(OtherZone, smallZone(OtherZone, {}), {}, &error), qPrintable(error));
    component::registerPowerDnsComponent();
}

void TestE2eZoneFile::init() {
    PrivateSettings::clear();
}

void TestE2eZoneFile::cleanup() {
    m_windows.reset();
}

void TestE2eZoneFile::cleanupTestCase() {
    component::unregisterPowerDnsComponent();
}

void TestE2eZoneFile::openConnected() {
    m_windows = std::make_unique<AppWindows>();
    frm().show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm()));
    driver().connectTo(m_server.address(), QString::number(m_server.apiPort()), m_server.apiKey());
    // Connected once the window takes clicks on its body, not merely once the tree is filled.
    QTRY_VERIFY_WITH_TIMEOUT(frm().btnConnDisconnect->isEnabled(), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().contains(u"Found zones: 2"_s), Timeout);
    QCOMPARE(driver().zoneNodes(), (QStringList{Zone, OtherZone}));
}

// Answers the save dialog with path; false when no dialog came or it did not take the name.
bool TestE2eZoneFile::exportTo(const QString& path) {
    return chooseFileThrough(*frm().actZoneExport, path);
}

void TestE2eZoneFile::exportWritesTheHighlightedZone() {
    openConnected();
    driver().openZone(Zone, Timeout);
    QVERIFY2(driver().recordCount() == 4, qPrintable(frm().memLog->toPlainText()));
    QVERIFY(frm().tvZones->actions().contains(frm().actZoneExport));
    QCOMPARE(frm().tvZones->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(frm().actZoneExport->text(), u"&Export zone..."_s);

    // A change made elsewhere after the zone was shown is in the file: the zone is read afresh.
    QString error;
    QVERIFY2(m_server.loadZone(Zone, smallZone(Zone, u"www IN A 192.0.2.81\nmail IN A 192.0.2.25\n"_s), {}, &error),
             qPrintable(error));
    const QString path = m_dir.filePath(u"files.test.zone"_s);
    driver().clearLog();
    QVERIFY(exportTo(path));
    const QString done = u"Zone [files.test] has been exported to "_s + path + u": 5 records"_s;
    QTRY_VERIFY_WITH_TIMEOUT(driver().logMessages().contains(done), Timeout);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.startsWith(u"$ORIGIN files.test.\n$TTL "_s), qPrintable(text));
    QVERIFY2(text.contains(u"\nwww                     3600 IN A 192.0.2.81\n"_s), qPrintable(text));
    QVERIFY2(text.contains(u"\nmail                    3600 IN A 192.0.2.25\n"_s), qPrintable(text));
    QVERIFY(!text.contains(u"192.0.2.80"_s));
    // The list shown stays as it was: exporting reads, it does not reload.
    QCOMPARE(driver().recordCount(), 4);
}

void TestE2eZoneFile::exportThatCannotWriteSaysSoAndKeepsTheFile() {
    openConnected();
    driver().openZone(OtherZone, Timeout);
    QVERIFY2(driver().recordCount() == 3, qPrintable(frm().memLog->toPlainText()));
    // A folder in place of the file: the write fails, and the folder is untouched.
    const QString path = m_dir.filePath(u"taken"_s);
    QVERIFY(QDir(m_dir.path()).mkpath(u"taken/inside"_s));
    driver().clearLog();
    QVERIFY(!exportTo(path));  // the dialog itself will not take a folder as the file
    QVERIFY(QFileInfo(path + u"/inside"_s).isDir());

    // Given straight to the worker, as the dialog would, the failure is told in the log.
    const QString missing = m_dir.filePath(u"no-such-folder/other.test.zone"_s);
    frm().dnsThread().QueueZoneExport(OtherZone, missing);
    QTRY_VERIFY_WITH_TIMEOUT(
        driver().logMessages().filter(u"Error export zone: other.test. Unable to write "_s + missing).size() == 1,
        Timeout);
    QVERIFY(!QFileInfo::exists(missing));
}

void TestE2eZoneFile::exportWithoutZoneAsksNothing() {
    openConnected();
    frm().tvZones->clearSelection();
    frm().tvZones->setCurrentItem(nullptr);
    const DialogAnswer<QFileDialog> answer([](QFileDialog& dialog) { dialog.reject(); });
    frm().actZoneExport->trigger();
    QTest::qWait(100);
    QVERIFY(!answer.appeared());
}

QTEST_MAIN(TestE2eZoneFile)
#include "tst_e2e_zonefile.moc"
