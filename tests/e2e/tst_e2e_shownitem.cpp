#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/recordlist/RecordListModel.h"
#include "component/PowerDnsComponent.h"
#include "dialogs/TFrmCreateZone.h"
#include "fixtures/PdnsServer.h"
#include "gui/DialogAnswer.h"
#include "gui/ModalAnswer.h"
#include "support/MainWindowDriver.h"
#include "support/PrivateSettings.h"
#include "worker/TDnsThread.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Timeout = 30000;

const QString ExampleCom =
    uR"($TTL 3600
@     IN SOA  ns1.example.com. hostmaster.example.com. 2024010101 10800 3600 604800 3600
@     IN NS   ns1.example.com.
ns1   IN A    192.0.2.1
www   IN A    192.0.2.10
@     IN MX   10 mail.example.com.
mail  IN A    192.0.2.20
)"_s;

// Group 0 as the tree lists it: example.com, example.mid (secondary), example.net, example.org.
const QStringList PrimaryZones{u"example.com"_s, u"example.net"_s, u"example.org"_s};
const QString SecondaryZone = u"example.mid"_s;
const QStringList GroupZeroZones{PrimaryZones.at(0), SecondaryZone, PrimaryZones.at(1), PrimaryZones.at(2)};
const QStringList GroupFiveZones{u"five.example.org"_s, u"five2.example.org"_s};
const QString MadeZone = u"made.example"_s;

QString smallZone(const QString& zone) {
    return u"$TTL 3600\n@ IN SOA ns1."_s + zone + u". hostmaster."_s + zone +
           u". 1 10800 3600 604800 3600\n@ IN NS ns1."_s + zone + u".\nns1 IN A 192.0.2.1\n"_s;
}

// A served line is "name. ttl IN type data…".
QString lineType(const QString& line) {
    return line.section(u' ', 3, 3);
}

QStringList withoutSoa(const QStringList& lines) {
    QStringList kept;
    for (const QString& line : lines) {
        if (lineType(line) != u"SOA"_s) {
            kept.append(line);
        }
    }
    return kept;
}

// The lines with the record of name and type served with ttl instead.
QStringList withTtl(QStringList lines, const QString& name, const QString& type, const QString& ttl) {
    for (QString& line : lines) {
        if (line.section(u' ', 0, 0) == name + u'.' && lineType(line) == type) {
            line = line.section(u' ', 0, 0) + u' ' + ttl + u' ' + line.section(u' ', 2);
        }
    }
    return lines;
}

QStringList withoutRecord(QStringList lines, const QString& name, const QString& type) {
    lines.removeIf(
        [&](const QString& line) { return line.section(u' ', 0, 0) == name + u'.' && lineType(line) == type; });
    return lines;
}

// How the highlight is moved: a key, or a name typed for the view's type-ahead.
struct Move {
    Qt::Key key = Qt::Key_unknown;
    QString typed;
};

}  // namespace

Q_DECLARE_METATYPE(Move)

// Save, Save zone and Remove act on the highlighted item only while the panes show its values; every move of the
// highlight loads what it lands on. The window, its worker and the real component against a private PowerDNS
// server on 127.0.0.1; what the server serves is read back with dig.
class TestE2eShownItem : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void recordSaveActsOnHighlightedRecord_data();
    void recordSaveActsOnHighlightedRecord();
    void recordRemoveActsOnHighlightedRecord_data();
    void recordRemoveActsOnHighlightedRecord();
    void zoneSaveActsOnHighlightedZone_data();
    void zoneSaveActsOnHighlightedZone();
    void removeTwiceRemovesOneRecord();
    void savedRowShowsSavedData_data();
    void savedRowShowsSavedData();
    void zoneCountFollowsTree();
    void zoneStripEmptyAfterNewZoneList_data();
    void zoneStripEmptyAfterNewZoneList();

private:
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    bool resetZones();
    void move(QAbstractItemView* view, const Move& how) const;
    void waitPasses(int passes) const;
    QString minimumTtl(const QString& zone) const;
    int zoneCount() const;

    std::unique_ptr<PdnsServer> m_server;
    std::unique_ptr<AppWindows> m_windows;
};

void TestE2eShownItem::initTestCase() {
    qRegisterMetaType<Move>();
    m_server = std::make_unique<PdnsServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    component::registerPowerDnsComponent();
}

void TestE2eShownItem::cleanupTestCase() {
    component::unregisterPowerDnsComponent();
    m_server.reset();
}

void TestE2eShownItem::init() {
    QVERIFY(resetZones());
    PrivateSettings::clear();  // every test starts as on a first start
    m_windows = std::make_unique<AppWindows>();
    driver().show();
}

void TestE2eShownItem::cleanup() {
    m_windows.reset();
}

bool TestE2eShownItem::resetZones() {
    m_server->pdnsutil({u"delete-zone"_s, MadeZone});
    m_server->pdnsutil({u"delete-zone"_s, SecondaryZone});
    QString error;
    bool loaded = m_server->loadZone(u"example.com"_s, ExampleCom, {}, &error) &&
                  m_server->createSecondaryZone(SecondaryZone, u"127.0.0.2"_s, {}, &error);
    for (const QString& zone : PrimaryZones.mid(1)) {
        loaded = loaded && m_server->loadZone(zone, smallZone(zone), {}, &error);
    }
    for (const QString& zone : GroupFiveZones) {
        loaded = loaded && m_server->loadZone(zone, smallZone(zone), u"5"_s, &error);
    }
    if (!loaded) {
        qWarning() << error;
    }
    return loaded;
}

void TestE2eShownItem::move(QAbstractItemView* view, const Move& how) const {
    if (how.typed.isEmpty()) {
        QTest::keyClick(view, how.key);
    } else {
        QTest::keyClicks(view, how.typed);
    }
}

// Whatever was raised before has been served once the worker has finished two more passes.
void TestE2eShownItem::waitPasses(int passes) const {
    const quint64 target = frm().dnsThread().passCount() + static_cast<quint64>(passes);
    QTRY_VERIFY_WITH_TIMEOUT(frm().dnsThread().passCount() >= target, Timeout);
}

QString TestE2eShownItem::minimumTtl(const QString& zone) const {
    return m_server->dig(zone, u"SOA"_s).value(0).section(u' ', -1);
}

int TestE2eShownItem::zoneCount() const {
    bool number = false;
    const int count = control<QLabel>(frm(), "lblStatusZones")->text().trimmed().toInt(&number);
    return number ? count : -1;
}

void TestE2eShownItem::recordSaveActsOnHighlightedRecord_data() {
    QTest::addColumn<Move>("how");
    QTest::addColumn<QString>("target");  // name of the record the highlight lands on; all are A records but SOA
    QTest::addColumn<bool>("savedAtOnce");

    // The list shows SOA, NS, MX of the apex, then mail, ns1, www; the highlight starts on ns1.
    QTest::newRow("Down") << Move{Qt::Key_Down, {}} << u"www.example.com"_s << false;
    QTest::newRow("Up") << Move{Qt::Key_Up, {}} << u"mail.example.com"_s << false;
    QTest::newRow("Home") << Move{Qt::Key_Home, {}} << u"example.com"_s << false;
    QTest::newRow("End") << Move{Qt::Key_End, {}} << u"www.example.com"_s << false;
    QTest::newRow("type-ahead") << Move{Qt::Key_unknown, u"ma"_s} << u"mail.example.com"_s << false;
    QTest::newRow("Down, saved at once") << Move{Qt::Key_Down, {}} << u"www.example.com"_s << true;
    QTest::newRow("Home, saved at once") << Move{Qt::Key_Home, {}} << u"example.com"_s << true;
    QTest::newRow("type-ahead, saved at once") << Move{Qt::Key_unknown, u"ma"_s} << u"mail.example.com"_s << true;
}

// Moved by keyboard, the editors show the record the highlight lands on, and Save writes to that record only what
// the editors show for it. Saved at once, before the editors follow, Save writes nothing: neither the values of
// the record left to the target, nor anything to the record left.
void TestE2eShownItem::recordSaveActsOnHighlightedRecord() {
    QFETCH(Move, how);
    QFETCH(QString, target);
    QFETCH(bool, savedAtOnce);
    const QString type = target == u"example.com"_s ? u"SOA"_s : u"A"_s;
    driver().connectAndList(*m_server, GroupZeroZones, Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    const QStringList before = m_server->digAxfrOrList(u"example.com"_s);
    driver().openRecord(u"ns1.example.com"_s, u"A"_s, Timeout);
    const int targetRow = driver().findRecord(target, type);

    if (savedAtOnce) {
        // The editors still hold ns1's values when Save is pressed; none of them may reach the target.
        move(control<RecordListView>(frm(), "lvRecords"), how);
        driver().click(control<QPushButton>(frm(), "btnRecordSave"));
        QCOMPARE(driver().highlightedRow(), targetRow);
        waitPasses(2);
        QCOMPARE(withoutSoa(m_server->digAxfrOrList(u"example.com"_s)), withoutSoa(before));
        QCOMPARE(m_server->dig(u"ns1.example.com"_s, u"A"_s), QStringList({u"192.0.2.1"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(driver().recordShown(targetRow), Timeout);
        return;
    }

    move(control<RecordListView>(frm(), "lvRecords"), how);
    QCOMPARE(driver().highlightedRow(), targetRow);
    QTRY_VERIFY_WITH_TIMEOUT(driver().recordShown(targetRow), Timeout);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtRecTTL"), u"4321"_s);
    driver().click(control<QPushButton>(frm(), "btnRecordSave"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been saved."_s}), Timeout);

    const QStringList after = m_server->digAxfrOrList(u"example.com"_s);
    QCOMPARE(withoutSoa(after), withoutSoa(withTtl(before, target, type, u"4321"_s)));
    if (type == u"SOA"_s) {
        const QStringList soa = after.filter(u" IN SOA "_s);
        QCOMPARE(soa.size(), 1);
        QVERIFY2(soa.first().startsWith(u"example.com. 4321 IN SOA ns1.example.com. hostmaster.example.com. "_s),
                 qPrintable(soa.first()));
    }
}

void TestE2eShownItem::recordRemoveActsOnHighlightedRecord_data() {
    QTest::addColumn<Move>("how");
    QTest::addColumn<QString>("target");  // empty: the highlight lands on the SOA row, which is never removed

    QTest::newRow("Down") << Move{Qt::Key_Down, {}} << u"www.example.com"_s;
    QTest::newRow("Up") << Move{Qt::Key_Up, {}} << u"mail.example.com"_s;
    QTest::newRow("Home") << Move{Qt::Key_Home, {}} << QString();
    QTest::newRow("End") << Move{Qt::Key_End, {}} << u"www.example.com"_s;
    QTest::newRow("type-ahead") << Move{Qt::Key_unknown, u"ma"_s} << u"mail.example.com"_s;
}

void TestE2eShownItem::recordRemoveActsOnHighlightedRecord() {
    QFETCH(Move, how);
    QFETCH(QString, target);
    driver().connectAndList(*m_server, GroupZeroZones, Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    const QStringList before = m_server->digAxfrOrList(u"example.com"_s);
    driver().openRecord(u"ns1.example.com"_s, u"A"_s, Timeout);
    const int targetRow = target.isEmpty() ? 0 : driver().findRecord(target, u"A"_s);

    move(control<RecordListView>(frm(), "lvRecords"), how);
    QCOMPARE(driver().highlightedRow(), targetRow);
    QTRY_VERIFY_WITH_TIMEOUT(driver().recordShown(targetRow), Timeout);
    driver().click(control<QPushButton>(frm(), "btnRecordRemove"));
    if (target.isEmpty()) {
        waitPasses(2);
        QCOMPARE(driver().logMessages(), QStringList());
        QCOMPARE(m_server->digAxfrOrList(u"example.com"_s), before);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been removed."_s}), Timeout);
    QCOMPARE(driver().findRecord(target, u"A"_s), -1);
    QCOMPARE(withoutSoa(m_server->digAxfrOrList(u"example.com"_s)), withoutSoa(withoutRecord(before, target, u"A"_s)));
    QCOMPARE(m_server->dig(u"ns1.example.com"_s, u"A"_s), QStringList({u"192.0.2.1"_s}));
}

void TestE2eShownItem::zoneSaveActsOnHighlightedZone_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<Move>("how");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("savedAtOnce");

    QTest::newRow("Down") << u"example.net"_s << Move{Qt::Key_Down, {}} << u"example.org"_s << false;
    QTest::newRow("Up") << u"example.org"_s << Move{Qt::Key_Up, {}} << u"example.net"_s << false;
    QTest::newRow("Home") << u"example.net"_s << Move{Qt::Key_Home, {}} << u"example.com"_s << false;
    QTest::newRow("End") << u"example.com"_s << Move{Qt::Key_End, {}} << u"example.org"_s << false;
    QTest::newRow("type-ahead") << u"example.com"_s << Move{Qt::Key_unknown, u"example.n"_s} << u"example.net"_s
                                << false;
    QTest::newRow("Down, saved at once") << u"example.net"_s << Move{Qt::Key_Down, {}} << u"example.org"_s << true;
    QTest::newRow("Home, saved at once") << u"example.net"_s << Move{Qt::Key_Home, {}} << u"example.com"_s << true;
    QTest::newRow("type-ahead, saved at once")
        << u"example.com"_s << Move{Qt::Key_unknown, u"example.n"_s} << u"example.net"_s << true;
}

// The zone strip follows the highlight, and "Save zone" writes the strip to the zone it shows only. Saved at once,
// before the strip follows, no zone takes the settings left on screen.
void TestE2eShownItem::zoneSaveActsOnHighlightedZone() {
    QFETCH(QString, start);
    QFETCH(Move, how);
    QFETCH(QString, target);
    QFETCH(bool, savedAtOnce);
    driver().connectAndList(*m_server, GroupZeroZones, Timeout);
    driver().openZone(target, Timeout);  // loaded once before, as a zone the user has looked at
    driver().openZone(start, Timeout);
    driver().clearLog();

    if (savedAtOnce) {
        MainWindowDriver::setText(control<QLineEdit>(frm(), "edtZoneMinTTL"), u"999"_s);
        move(control<QTreeWidget>(frm(), "tvZones"), how);
        driver().click(control<QPushButton>(frm(), "btnZoneSave"));
        QCOMPARE(driver().highlightedZone(), target);
        waitPasses(2);
        for (const QString& zone : PrimaryZones) {
            QCOMPARE(minimumTtl(zone), u"3600"_s);
        }
        for (const QString& line : driver().logMessages()) {  // saved as shown, or not at all
            QCOMPARE(line, u"Zone ["_s + target + u"] has been updated"_s);
        }
        QTRY_VERIFY_WITH_TIMEOUT(driver().zoneShown(target), Timeout);
        return;
    }

    move(control<QTreeWidget>(frm(), "tvZones"), how);
    QCOMPARE(driver().highlightedZone(), target);
    QTRY_VERIFY_WITH_TIMEOUT(driver().zoneShown(target), Timeout);
    // Type-ahead moves the highlight over several nodes; a load raised by one of them may still be pending and
    // would show the zone again over what is typed next. A user types once the strip has settled.
    waitPasses(2);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtZoneMinTTL"), u"1234"_s);
    driver().click(control<QPushButton>(frm(), "btnZoneSave"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Zone ["_s + target + u"] has been updated"_s}),
                              Timeout);
    for (const QString& zone : PrimaryZones) {
        QCOMPARE(minimumTtl(zone), zone == target ? u"1234"_s : u"3600"_s);
    }
}

// After a removal nothing is highlighted, so a second press of Remove removes nothing.
void TestE2eShownItem::removeTwiceRemovesOneRecord() {
    driver().connectAndList(*m_server, GroupZeroZones, Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    const QStringList before = m_server->digAxfrOrList(u"example.com"_s);
    driver().openRecord(u"mail.example.com"_s, u"A"_s, Timeout);
    driver().click(control<QPushButton>(frm(), "btnRecordRemove"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been removed."_s}), Timeout);
    QCOMPARE(driver().highlightedRow(), -1);
    QVERIFY(!control<RecordListView>(frm(), "lvRecords")->currentIndex().isValid());
    QVERIFY(driver().fieldRows().isEmpty());
    QVERIFY(frm().selectedRecord().isNull());

    driver().click(control<QPushButton>(frm(), "btnRecordRemove"));
    waitPasses(2);
    QCOMPARE(driver().logMessages(), QStringList({u"Record has been removed."_s}));
    QCOMPARE(withoutSoa(m_server->digAxfrOrList(u"example.com"_s)),
             withoutSoa(withoutRecord(before, u"mail.example.com"_s, u"A"_s)));
}

void TestE2eShownItem::savedRowShowsSavedData_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("typed");  // field values as typed into the editor
    QTest::addColumn<QString>("data");       // the row's "Data" cell afterwards
    QTest::addColumn<QString>("served");     // what dig answers afterwards

    QTest::newRow("address") << u"www.example.com"_s << u"A"_s << QStringList{u"192.0.2.99"_s} << u"192.0.2.99"_s
                             << u"192.0.2.99"_s;
    QTest::newRow("address with blanks around")
        << u"www.example.com"_s << u"A"_s << QStringList{u"  192.0.2.98 "_s} << u"192.0.2.98"_s << u"192.0.2.98"_s;
    QTest::newRow("mail exchanger") << u"example.com"_s << u"MX"_s << QStringList{u"20"_s, u"mx.example.com"_s}
                                    << u"20,mx.example.com"_s << u"20 mx.example.com."_s;
}

// The row of a saved record shows what was saved, without a new click on the zone.
void TestE2eShownItem::savedRowShowsSavedData() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QStringList, typed);
    QFETCH(QString, data);
    QFETCH(QString, served);
    driver().connectAndList(*m_server, GroupZeroZones, Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    driver().openRecord(name, type, Timeout);
    const int row = driver().findRecord(name, type);
    const int rows = driver().recordCount();
    for (int field = 0; field < typed.size(); ++field) {
        driver().setFieldValue(field, typed.at(field));
    }
    driver().click(control<QPushButton>(frm(), "btnRecordSave"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(), QStringList({u"Record has been saved."_s}), Timeout);
    QCOMPARE(driver().recordCell(row, RecordListModel::NameColumn), name);
    QCOMPARE(driver().recordCell(row, RecordListModel::TypeColumn), type);
    QCOMPARE(driver().recordCell(row, RecordListModel::DataColumn), data);
    QCOMPARE(driver().recordCount(), rows);
    QCOMPARE(m_server->dig(name, type), QStringList({served}));
}

// The status bar's count is the number of zones in the tree after every change of the tree.
void TestE2eShownItem::zoneCountFollowsTree() {
    driver().connectAndList(*m_server, GroupZeroZones, Timeout);
    QCOMPARE(zoneCount(), 4);

    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtGroupId"), u"5"_s);
    control<QAction>(frm(), "mnuFileRefresh")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes(), GroupFiveZones, Timeout);
    QCOMPARE(zoneCount(), 2);

    DialogAnswer<TFrmCreateZone> create([](TFrmCreateZone& dialog) {
        MainWindowDriver::setText(dialog.edtZone, MadeZone);
        MainWindowDriver::setText(dialog.edtIP, u"127.0.0.9"_s);
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    });
    driver().click(control<QPushButton>(frm(), "btnZoneCreate"));
    QVERIFY(create.appeared());
    QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes().size(), 3, Timeout);
    QCOMPARE(zoneCount(), 3);
    QCOMPARE(m_server->dig(MadeZone, u"SOA"_s).size(), 1);

    QTRY_VERIFY_WITH_TIMEOUT(driver().zoneShown(MadeZone), Timeout);
    ModalAnswer confirm(QMessageBox::Yes);
    driver().click(control<QPushButton>(frm(), "btnZoneRemove"));
    QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes(), GroupFiveZones, Timeout);
    QCOMPARE(zoneCount(), 2);
    QCOMPARE(m_server->dig(MadeZone, u"SOA"_s), QStringList());
    QCOMPARE(driver().highlightedZone(), QString());

    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtGroupId"), u"0"_s);
    control<QAction>(frm(), "mnuFileRefresh")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes().size(), 4, Timeout);
    QCOMPARE(zoneCount(), 4);
}

void TestE2eShownItem::zoneStripEmptyAfterNewZoneList_data() {
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("refresh") << false;
    QTest::newRow("reconnect") << true;
}

// A new zone list leaves no zone selected, and the strip shows no zone's settings; a click shows them again.
void TestE2eShownItem::zoneStripEmptyAfterNewZoneList() {
    QFETCH(bool, reconnect);
    driver().connectAndList(*m_server, GroupZeroZones, Timeout);
    QVERIFY(driver().clickZone(SecondaryZone));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(frm(), "lblZoneSecondary")->text(), u" YES "_s, Timeout);
    QCOMPARE(control<QLineEdit>(frm(), "edtZonePrimaryIP")->text(), u"127.0.0.2"_s);

    driver().markZoneNodes();
    if (reconnect) {
        driver().click(control<QPushButton>(frm(), "btnConnDisconnect"));
        QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnConnConnect")->isEnabled(), Timeout);
        driver().click(control<QPushButton>(frm(), "btnConnConnect"));
    } else {
        control<QAction>(frm(), "mnuFileRefresh")->trigger();
    }
    QTRY_VERIFY_WITH_TIMEOUT(driver().zoneNodes().size() == 4 && driver().zoneNodesRefilled(), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(frm(), "btnConnDisconnect")->isEnabled(), Timeout);
    QCOMPARE(driver().highlightedZone(), QString());
    QCOMPARE(control<QLabel>(frm(), "lblZoneSecondary")->text(), u"..."_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtZonePrimaryIP")->text(), QString());
    QCOMPARE(control<QLineEdit>(frm(), "edtZoneDefTTL")->text(), QString());
    QCOMPARE(control<QLineEdit>(frm(), "edtZoneMinTTL")->text(), QString());
    QCOMPARE(control<QLineEdit>(frm(), "edtZoneComments")->text(), QString());

    // Nothing shown, nothing saved.
    driver().click(control<QPushButton>(frm(), "btnZoneSave"));
    waitPasses(2);
    QVERIFY(driver().logMessages().filter(u"update zone"_s, Qt::CaseInsensitive).isEmpty());
    QVERIFY(driver().logMessages().filter(u"] has been updated"_s).isEmpty());

    driver().openZone(u"example.net"_s, Timeout);
    QCOMPARE(control<QLabel>(frm(), "lblZoneSecondary")->text(), u"no"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtZonePrimaryIP")->text(), QString());
    QCOMPARE(control<QLineEdit>(frm(), "edtZoneMinTTL")->text(), u"3600"_s);
}

QTEST_MAIN(TestE2eShownItem)
#include "app/recordlist/RecordListView.h"
#include "support/Controls.h"
#include "tst_e2e_shownitem.moc"
