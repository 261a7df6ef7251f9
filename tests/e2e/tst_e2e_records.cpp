/*
 * Adds and saves records through the real windows and compares what a private pdns_server serves
 * afterwards with what was typed. The tests share one server, one window and one connection, so
 * zones keep what earlier tests added, and checks that nothing changed compare listings taken
 * before and after. A modal dialog is handled by a callback installed before the click that opens
 * it. A new log message is the sign that the worker has answered, so the log is cleared before an
 * action and awaited after it. Existing records take another path: the row is clicked, its fields
 * are edited and the save button is pressed.
 */
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/MessageBar.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/recordlist/RecordListModel.h"
#include "component/PowerDnsComponent.h"
#include "dialogs/DataNameHints.h"
#include "dialogs/MessageBoxWatcher.h"
#include "dialogs/TFrmAddRec.h"
#include "fixtures/PdnsServer.h"
#include "gui/DialogAnswer.h"
#include "support/MainWindowDriver.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds; an upper limit for waits, which end as soon as their condition holds.
constexpr int Timeout = 30000;

QString zoneFile(const QString& zone, const QString& records = {}) {
    return u"$ORIGIN %1.\n"
           u"@ 3600 IN SOA ns1.%1. hostmaster.%1. 1 10800 3600 604800 3600\n"
           u"@ 3600 IN NS ns1.%1.\n"
           u"ns1 3600 IN A 192.0.2.1\n"_s.arg(zone) +
           records;
}

// Takes the records that the add dialog tests create, and keeps them from test to test.
const QString NamesZone = u"names.test"_s;
// Receives the newer record types through the dialog, one after another.
const QString TypesZone = u"types.test"_s;
// Loaded again by the tests that need known contents: one record to compare with, or a long list
// to scroll.
const QString ReferenceZone = u"reference.test"_s;
// Holds the records below. It also serves as the neighbouring zone that a refused absolute name
// must not reach.
const QString OutsideZone = u"outside.test"_s;

// Records of types the catalogue does not hold, and NAPTR records spelled as a zone file may spell them.
const QString OutsideRecords =
    uR"(pgp 3600 IN OPENPGPKEY AQIDBAUGBwgJ
generic 3600 IN TYPE65226 \# 3 abcdef
eui 3600 IN EUI48 00-00-5e-00-53-2a
naptr 3600 IN NAPTR 100 10 "" "" "!^.*$!sip:info@outside.test!" .
naptr 3600 IN NAPTR 102 10 "S" "SIP+D2T" "" _sip._tcp.outside.test.
)"_s;

// The dialog's message word for word; both a label that is too long and a forbidden character lead
// to it.
const QString NameMessage = u"Please check record name, allowed chars: 0..9, a..z, A..Z, -, ."_s;

// Chooses type with the arrow keys on the closed list, one entry at a time, as a user does.
void chooseType(TFrmAddRec& dialog, const QString& type) {
    // findText gives -1 for a type that is not in the list. The check stops that here, since the
    // loop would otherwise press Up forever for an index that is never reached. Going from index 2
    // to 5 takes three presses of Down.
    const int target = dialog.cmdRecordType->findText(type);
    QVERIFY(target >= 0);
    while (dialog.cmdRecordType->currentIndex() != target) {
        QTest::keyClick(dialog.cmdRecordType,
                        dialog.cmdRecordType->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
}

// The type has to be chosen before the values, because it decides which rows the value table has.
// The row count is compared first, so a type with more or fewer fields fails here and item() is
// not called on a missing row. For an MX record, {"10", "mail3"} fills the two rows' column 1.
void fillAddRecord(TFrmAddRec& dialog, const QString& name, const QString& type, const QStringList& values) {
    MainWindowDriver::setText(dialog.edtRecordName, name);
    chooseType(dialog, type);
    QCOMPARE(dialog.vleData->rowCount(), values.size());
    for (int row = 0; row < values.size(); ++row) {
        dialog.vleData->item(row, 1)->setText(values.at(row));
    }
}

}  // namespace

// Records of today's zones through the windows, the worker and the component, checked with dig against a real
// pdns_server: owner names the dialog takes, the newer record types, and records of types outside the catalogue.
class TestE2eRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // A slot ending in _data supplies the rows for the test of the same name, which then runs once
    // per row.
    void ownerNamesFromTheDialog_data();
    void ownerNamesFromTheDialog();
    void newTypesAreServedLikeAZoneFile_data();
    void newTypesAreServedLikeAZoneFile();
    void badValuesOfNewTypesAreLoggedAndNothingIsSent_data();
    void badValuesOfNewTypesAreLoggedAndNothingIsSent();
    void recordsOutsideTheCatalogueShowTheServersText();
    void unchangedSavesOutsideTheCatalogueChangeNothing();
    void editedRecordOutsideTheCatalogueArrivesExactly();
    void refusedEditOutsideTheCatalogueIsLogged();
    void singleLabelDataNameAsAnswered_data();
    void singleLabelDataNameAsAnswered();
    void refusedAddIsShownAndComesBack();
    void addOfAnExistingRecordChangesNothing();
    void addedRecordIsHighlighted();

private:
    // Needs a live m_windows, which exists from the end of initTestCase() until cleanupTestCase().
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void addThroughDialog(const QString& zone, const QString& name, const QString& type, const QStringList& values);
    void openRecord(const QString& name, const QString& type, const QString& data = {});
    void saveShownRecord();

    // Declared before the windows and therefore destroyed after them, so the server outlives the
    // window connected to it.
    std::unique_ptr<PdnsServer> m_server;
    std::unique_ptr<AppWindows> m_windows;
};

void TestE2eRecords::initTestCase() {
    m_server = std::make_unique<PdnsServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    // These three begin with the same SOA, NS and A records, apart from the zone name.
    for (const QString& zone : {NamesZone, TypesZone, ReferenceZone}) {
        QVERIFY2(m_server->loadZone(zone, zoneFile(zone), {}, &error), qPrintable(error));
    }
    QVERIFY2(m_server->loadZone(OutsideZone, zoneFile(OutsideZone, OutsideRecords), {}, &error), qPrintable(error));
    // Registered before the window is built and connected, and unregistered only once the window
    // is gone.
    component::registerPowerDnsComponent();
    m_windows = std::make_unique<AppWindows>();
    driver().show();
    // Only ever the private server on the loopback address.
    driver().connectAndWait(*m_server, Timeout);
    // Four zones were loaded above: names, types, reference and outside. Waiting for the full
    // count keeps the first test from opening a zone that is not listed yet.
    QTRY_COMPARE_WITH_TIMEOUT(driver().zoneNodes().size(), 4, Timeout);
}

void TestE2eRecords::cleanupTestCase() {
    // Null when initTestCase() failed before it built the windows, for example because the server
    // did not start; this slot runs even then.
    if (m_windows) {
        // The worker is stopped while the window, the component and the server it works with still
        // exist.
        frm().stopWorker();
    }
    m_windows.reset();
    component::unregisterPowerDnsComponent();
    m_server.reset();
}

// Opens the zone, adds one record and returns at the first log message, whether that reports
// success or a refusal. Callers have to check which it was, and those that need "has been created"
// wait for that text themselves.
void TestE2eRecords::addThroughDialog(const QString& zone, const QString& name, const QString& type,
                                      const QStringList& values) {
    QVERIFY(driver().openZoneRetrying(zone, Timeout));
    // Cleared after the zone is open, so that a message from opening it cannot be taken for the
    // answer to the add.
    driver().clearLog();
    // Installed before the click, because the dialog is modal: the click below returns only after
    // this callback has filled it and pressed OK.
    DialogAnswer<TFrmAddRec> answer([&](TFrmAddRec& dialog) {
        fillAddRecord(dialog, name, type, values);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(frm(), "btnRecordAdd"), Qt::LeftButton);
    QVERIFY(answer.appeared());
    QTRY_VERIFY_WITH_TIMEOUT(!driver().logMessages().isEmpty(), Timeout);
}

// Shows the record's fields; data picks one of several records of a name and type by its Data cell.
void TestE2eRecords::openRecord(const QString& name, const QString& type, const QString& data) {
    QTRY_VERIFY_WITH_TIMEOUT(driver().findRecord(name, type) >= 0, Timeout);
    int row = -1;
    // Takes the first matching row. With empty data the name and type decide alone, so of the two
    // NAPTR records at one name the one listed first is opened.
    for (int r = 0; r < driver().recordCount() && row < 0; ++r) {
        if (driver().recordCell(r, RecordListModel::NameColumn) == name &&
            driver().recordCell(r, RecordListModel::TypeColumn) == type &&
            (data.isEmpty() || driver().recordCell(r, RecordListModel::DataColumn) == data)) {
            row = r;
        }
    }
    QVERIFY2(row >= 0, qPrintable(name + u' ' + type + u' ' + data));
    // Empties the editors before the click. Otherwise the fields of the previous record would
    // satisfy the wait below, and the caller would read or change the wrong ones.
    frm().setFieldRows({});
    driver().clickRecordRow(row);
    QTRY_VERIFY_WITH_TIMEOUT(!driver().fieldRows().isEmpty(), Timeout);
}

// Saves whatever the editors show and returns at the first log message; whether that is a success
// or a refusal is for the caller to compare.
void TestE2eRecords::saveShownRecord() {
    driver().clearLog();
    driver().click(control<QPushButton>(frm(), "btnRecordSave"));
    QTRY_VERIFY_WITH_TIMEOUT(!driver().logMessages().isEmpty(), Timeout);
}

void TestE2eRecords::ownerNamesFromTheDialog_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("owner");    // served there; empty: refused
    QTest::addColumn<QString>("message");  // the refusal's message box

    // One octet more than the 63 that DNS allows in a label.
    const QString label64(64, u'a');
    QTest::newRow("apex empty") << QString() << NamesZone << QString();
    QTest::newRow("apex @") << u"@"_s << NamesZone << QString();
    QTest::newRow("dmarc") << u"_dmarc"_s << u"_dmarc.names.test"_s << QString();
    QTest::newRow("service") << u"_sip._tcp"_s << u"_sip._tcp.names.test"_s << QString();
    QTest::newRow("wildcard") << u"*"_s << u"*.names.test"_s << QString();
    QTest::newRow("wildcard below a host") << u"*.dev"_s << u"*.dev.names.test"_s << QString();
    // The final dot makes a name absolute: abs.names.test. lies in the zone and is taken as it
    // stands, without the zone being appended again.
    QTest::newRow("absolute inside") << u"abs.names.test."_s << u"abs.names.test"_s << QString();
    // The name belongs to another zone on the same server, so a missing check could put the record
    // there. This is why the test lists OutsideZone as well.
    QTest::newRow("absolute outside")
        << u"abs.outside.test."_s << QString()
        << u"The name \"abs.outside.test.\" is not inside the zone names.test. A name ending in \".\" is absolute; "
           u"leave the final dot out for a name relative to the zone."_s;
    QTest::newRow("label of 64 octets") << label64 << QString() << NameMessage;
    QTest::newRow("space") << u"my host"_s << QString() << NameMessage;
}

void TestE2eRecords::ownerNamesFromTheDialog() {
    QFETCH(QString, typed);
    QFETCH(QString, owner);
    QFETCH(QString, message);
    // The row's tag makes each text different. "apex empty" and "apex @" both write a TXT record
    // at names.test, and with equal texts the second would be a record that already exists.
    const QString text = u"v=DMARC1; p=none; row="_s + QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(driver().openZoneRetrying(NamesZone, Timeout));
    const QStringList servedBefore = m_server->digAxfrOrList(NamesZone);
    const QStringList otherBefore = m_server->digAxfrOrList(OutsideZone);
    driver().clearLog();
    QStringList boxes;
    DialogAnswer<TFrmAddRec> answer([&](TFrmAddRec& dialog) {
        fillAddRecord(dialog, typed, u"TXT"_s, {text});
        // Has to be in place before OK is pressed, since a refusal opens its message box during
        // that click.
        const MessageBoxWatcher watcher;
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        boxes = watcher.texts();
        // A refused name leaves the dialog open. It must be closed here, or the click that opened
        // it would never return.
        if (dialog.isVisible()) {
            dialog.reject();
        }
    });
    QTest::mouseClick(control<QPushButton>(frm(), "btnRecordAdd"), Qt::LeftButton);
    QVERIFY(answer.appeared());

    // A refusal happens in the dialog, before the worker is asked. There is no log message to wait
    // for, and both zones can be compared at once.
    if (owner.isEmpty()) {
        QCOMPARE(boxes, QStringList{message});
        QCOMPARE(driver().logMessages(), QStringList());
        QCOMPARE(m_server->digAxfrOrList(NamesZone), servedBefore);
        QCOMPARE(m_server->digAxfrOrList(OutsideZone), otherBefore);
        return;
    }
    QCOMPARE(boxes, QStringList());
    QTRY_VERIFY2_WITH_TIMEOUT(!driver().logMessages().filter(u"has been created"_s).isEmpty(),
                              qPrintable(driver().logMessages().join(u'\n')), Timeout);
    // dig prints TXT data in quotes. The answer is searched, not compared as a whole, because the
    // apex holds two TXT records after the second row.
    QVERIFY2(m_server->dig(owner, u"TXT"_s).contains(u'"' + text + u'"'),
             qPrintable(m_server->dig(owner, u"TXT"_s).join(u'\n')));
    QTRY_VERIFY_WITH_TIMEOUT(driver().findRecord(owner, u"TXT"_s) >= 0, Timeout);
    // mid(1) drops the asterisk: *.names.test becomes any.names.test, and *.dev.names.test becomes
    // any.dev.names.test. No record has those names, so an answer can only come from the wildcard.
    if (owner.startsWith(u"*."_s)) {
        // The wildcard answers for names below it that do not exist.
        QVERIFY(m_server->dig(u"any"_s + owner.mid(1), u"TXT"_s).contains(u'"' + text + u'"'));
    }
}

// Each new type added through the dialog must be served exactly as the same record loaded from a zone file, and read
// back into the fields that were typed.
void TestE2eRecords::newTypesAreServedLikeAZoneFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("zoneFileData");

    // 64 hexadecimal digits, the length of a SHA-256 digest, which TLSA matching type 1 and SSHFP
    // fingerprint type 2 call for.
    const QString sha256 = u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s;
    const auto row = [](const char* tag, const QString& name, const QString& type, const QStringList& typed,
                        const QString& data) { QTest::newRow(tag) << name << type << typed << data; };
    // typed holds one entry per field of the dialog, in its order, and the last argument is the
    // same record as zone file text. The quotes and final dots that the zone file needs are left
    // out of the typed form.
    row("CAA", u"@"_s, u"CAA"_s, {u"0"_s, u"issue"_s, u"ca.example.net"_s}, u"0 issue \"ca.example.net\""_s);
    row("CAA iodef", u"caa"_s, u"CAA"_s, {u"128"_s, u"iodef"_s, u"mailto:security@example.net"_s},
        u"128 iodef \"mailto:security@example.net\""_s);
    // Typed in lower case but loaded in upper case: the server must give the same answer for both,
    // while the fields must show the digest as typed.
    row("DS", u"child"_s, u"DS"_s, {u"60485"_s, u"5"_s, u"1"_s, u"2bb183af5f22588179a53b0a98631fad1a292118"_s},
        u"60485 5 1 2BB183AF5F22588179A53B0A98631FAD1A292118"_s);
    row("TLSA", u"_443._tcp.www"_s, u"TLSA"_s, {u"3"_s, u"1"_s, u"1"_s, sha256}, u"3 1 1 "_s + sha256);
    row("SSHFP", u"host"_s, u"SSHFP"_s, {u"4"_s, u"2"_s, sha256}, u"4 2 "_s + sha256);
    row("SVCB", u"_dns.resolver"_s, u"SVCB"_s, {u"1"_s, u"resolver.example.net"_s, u"alpn=dot port=853"_s},
        u"1 resolver.example.net. alpn=dot port=853"_s);
    row("HTTPS", u"@"_s, u"HTTPS"_s, {u"1"_s, u"."_s, u"alpn=h2,h3 ipv4hint=192.0.2.10 ipv6hint=2001:db8::10"_s},
        u"1 . alpn=h2,h3 ipv4hint=192.0.2.10 ipv6hint=2001:db8::10"_s);
    // Priority 0 makes this an alias, which has no parameters. The third field stays empty and
    // must come back empty.
    row("HTTPS alias", u"www"_s, u"HTTPS"_s, {u"0"_s, u"cdn.example.net"_s, QString()}, u"0 cdn.example.net."_s);
    row("DNAME", u"old"_s, u"DNAME"_s, {u"example.net"_s}, u"example.net."_s);
    row("URI", u"_http._tcp"_s, u"URI"_s, {u"10"_s, u"1"_s, u"https://www.example.net/"_s},
        u"10 1 \"https://www.example.net/\""_s);
}

void TestE2eRecords::newTypesAreServedLikeAZoneFile() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QStringList, typed);
    QFETCH(QString, zoneFileData);
    // "@" stands for the zone itself, so it gives types.test, while "host" gives host.types.test.
    // The reference owner is built the same way in its own zone.
    const QString owner = name == u"@"_s ? TypesZone : name + u'.' + TypesZone;
    const QString referenceOwner = name == u"@"_s ? ReferenceZone : name + u'.' + ReferenceZone;
    QString error;
    QVERIFY2(m_server->loadZone(ReferenceZone,
                                zoneFile(ReferenceZone, name + u" 3600 IN "_s + type + u' ' + zoneFileData + u'\n'), {},
                                &error),
             qPrintable(error));
    // The short answer leaves out the owner name, so answers from two different zones can be
    // compared directly. Requiring one line matters: if the server had dropped the reference
    // record, two empty answers would compare as equal.
    const QStringList reference = m_server->dig(referenceOwner, type);
    QCOMPARE(reference.size(), 1);

    addThroughDialog(TypesZone, name, type, typed);
    // addThroughDialog() returns at the first message of any kind; this wait makes sure that the
    // record was created before the server is asked.
    QTRY_VERIFY2_WITH_TIMEOUT(!driver().logMessages().filter(u"has been created"_s).isEmpty(),
                              qPrintable(driver().logMessages().join(u'\n')), Timeout);
    QCOMPARE(m_server->dig(owner, type), reference);

    // The zone is shown again with the new record after the creation; no new click is needed.
    openRecord(owner, type);
    // The second part of a field row is its value, the first its caption. Only the values are
    // compared with what was typed.
    QStringList shown;
    for (const IMainView::FieldRow& field : driver().fieldRows()) {
        shown.append(field.second);
    }
    QCOMPARE(shown, typed);
}

void TestE2eRecords::badValuesOfNewTypesAreLoggedAndNothingIsSent_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("field");  // the caption the logged message names

    // Each row has one bad value among good ones, so the message can be expected to name that
    // field. 256 is the first number too large for one octet and 65536 the first too large for
    // two; "abc" has three hexadecimal digits, which do not make whole octets.
    QTest::newRow("CAA flags above 255") << u"CAA"_s << QStringList{u"256"_s, u"issue"_s, u"ca.example.net"_s}
                                         << u"Flags (0-255, 128 = critical)"_s;
    QTest::newRow("CAA tag with a space") << u"CAA"_s << QStringList{u"0"_s, u"is sue"_s, u"ca.example.net"_s}
                                          << u"Property tag (issue, issuewild, iodef)"_s;
    QTest::newRow("DS odd-length digest")
        << u"DS"_s << QStringList{u"1"_s, u"8"_s, u"2"_s, u"abc"_s} << u"Digest (hexadecimal)"_s;
    QTest::newRow("TLSA usage above 255")
        << u"TLSA"_s << QStringList{u"300"_s, u"1"_s, u"0"_s, u"abcd"_s} << u"Certificate usage (0-255)"_s;
    QTest::newRow("SSHFP odd-length fingerprint")
        << u"SSHFP"_s << QStringList{u"4"_s, u"2"_s, u"abc"_s} << u"Fingerprint (hexadecimal)"_s;
    QTest::newRow("SVCB empty target") << u"SVCB"_s << QStringList{u"1"_s, QString(), u"port=853"_s}
                                       << u"Target name (FQDN, . = this name)"_s;
    QTest::newRow("HTTPS priority above 65535")
        << u"HTTPS"_s << QStringList{u"65536"_s, u"."_s, QString()} << u"Priority value (0-65535, 0 = alias)"_s;
    QTest::newRow("DNAME empty target") << u"DNAME"_s << QStringList{QString()} << u"Target name (FQDN)"_s;
    QTest::newRow("URI empty target") << u"URI"_s << QStringList{u"10"_s, u"1"_s, QString()} << u"Target URI"_s;
}

void TestE2eRecords::badValuesOfNewTypesAreLoggedAndNothingIsSent() {
    QFETCH(QString, type);
    QFETCH(QStringList, typed);
    QFETCH(QString, field);
    // The listing includes the SOA record, so even a change of the serial alone would show in the
    // comparison below.
    const QStringList servedBefore = m_server->digAxfrOrList(TypesZone);

    addThroughDialog(TypesZone, u"bad"_s, type, typed);

    const QStringList log = driver().logMessages();
    // filter() looks for plain text here, so the brackets in a caption have no special meaning.
    // The first row, for example, looks for: CAA record, field "Flags (0-255, 128 = critical)".
    // One match is required, so a refusal logged twice fails too.
    QVERIFY2(log.filter(type + u" record, field \""_s + field + u'"').size() == 1, qPrintable(log.join(u'\n')));
    QVERIFY2(log.filter(u"has been created"_s).isEmpty(), qPrintable(log.join(u'\n')));
    QCOMPARE(m_server->digAxfrOrList(TypesZone), servedBefore);
    // After the refusal the zone is shown again, without a new click.
    QTRY_VERIFY_WITH_TIMEOUT(driver().findRecord(TypesZone, u"SOA"_s) >= 0, Timeout);
}

void TestE2eRecords::recordsOutsideTheCatalogueShowTheServersText() {
    QVERIFY(driver().openZoneRetrying(OutsideZone, Timeout));
    // A missing record gives "(no row)", so the comparison fails with a readable text and
    // recordCell() is never asked for row -1.
    const auto dataOf = [this](const QString& name, const QString& type) {
        const int row = driver().findRecord(name + u'.' + OutsideZone, type);
        return row < 0 ? u"(no row)"_s : driver().recordCell(row, RecordListModel::DataColumn);
    };
    QCOMPARE(dataOf(u"pgp"_s, u"OPENPGPKEY"_s), u"AQIDBAUGBwgJ"_s);
    // The general notation for unknown types: the number of octets, then the octets in
    // hexadecimal, here three.
    QCOMPARE(dataOf(u"generic"_s, u"TYPE65226"_s), u"\\# 3 abcdef"_s);
    QCOMPARE(dataOf(u"eui"_s, u"EUI48"_s), u"00-00-5e-00-53-2a"_s);

    openRecord(u"generic.outside.test"_s, u"TYPE65226"_s);
    // Without a catalogue entry there are no separate fields, so the whole text stands in a single
    // one called Data.
    QCOMPARE(driver().fieldRows(), (QList<IMainView::FieldRow>{{u"Data"_s, u"\\# 3 abcdef"_s}}));
}

// A save of each record as shown, without an edit, must leave everything the server serves as it was.
void TestE2eRecords::unchangedSavesOutsideTheCatalogueChangeNothing() {
    const QStringList servedBefore = m_server->digAxfrOrList(OutsideZone);
    // Three basic records and the five of OutsideRecords make eight. An empty or partial listing
    // would otherwise equal itself at the end and prove nothing.
    QVERIFY(servedBefore.size() >= 8);
    // Two NAPTR records share one name. Saving the first must also leave its neighbour alone, and
    // neither may lose its spelling, such as "S" or the empty quotes.
    const QList<QPair<QString, QString>> records{
        {u"pgp"_s, u"OPENPGPKEY"_s}, {u"generic"_s, u"TYPE65226"_s}, {u"eui"_s, u"EUI48"_s}, {u"naptr"_s, u"NAPTR"_s}};
    for (const auto& [name, type] : records) {
        QVERIFY(driver().openZoneRetrying(OutsideZone, Timeout));
        openRecord(name + u'.' + OutsideZone, type);
        saveShownRecord();
        // Exactly one message: a warning beside the success would fail as well.
        QCOMPARE(driver().logMessages(), QStringList{u"Record has been saved."_s});
    }
    QCOMPARE(m_server->digAxfrOrList(OutsideZone), servedBefore);
}

// Changes the generic and pgp records for good. The tests that expect the loaded values are
// declared before this one, and Qt Test runs the slots in that order.
void TestE2eRecords::editedRecordOutsideTheCatalogueArrivesExactly() {
    QVERIFY(driver().openZoneRetrying(OutsideZone, Timeout));
    openRecord(u"generic.outside.test"_s, u"TYPE65226"_s);
    // The count must agree with the data: four octets, eight digits. The test types them in lower
    // case and expects dig to print them in upper case.
    driver().setFieldValue(0, u"\\# 4 0a0b0c0d"_s);
    saveShownRecord();
    QCOMPARE(driver().logMessages(), QStringList{u"Record has been saved."_s});
    QCOMPARE(m_server->dig(u"generic.outside.test"_s, u"TYPE65226"_s), QStringList{u"\\# 4 0A0B0C0D"_s});

    QVERIFY(driver().openZoneRetrying(OutsideZone, Timeout));
    openRecord(u"pgp.outside.test"_s, u"OPENPGPKEY"_s);
    driver().setFieldValue(0, u"BAUGBwgJCgsM"_s);
    saveShownRecord();
    QCOMPARE(driver().logMessages(), QStringList{u"Record has been saved."_s});
    QCOMPARE(m_server->dig(u"pgp.outside.test"_s, u"OPENPGPKEY"_s), QStringList{u"BAUGBwgJCgsM"_s});
}

void TestE2eRecords::refusedEditOutsideTheCatalogueIsLogged() {
    const QStringList servedBefore = m_server->digAxfrOrList(OutsideZone);
    QVERIFY(driver().openZoneRetrying(OutsideZone, Timeout));
    openRecord(u"eui.outside.test"_s, u"EUI48"_s);
    driver().setFieldValue(0, u"not-an-eui"_s);
    saveShownRecord();
    const QStringList log = driver().logMessages();
    // The wording of the refusal is left open. It only has to be a single message that quotes the
    // bad value and is not the success text.
    QVERIFY2(log.size() == 1 && log.first().contains(u"not-an-eui"_s) && log.first() != u"Record has been saved."_s,
             qPrintable(log.join(u'\n')));
    QCOMPARE(m_server->digAxfrOrList(OutsideZone), servedBefore);
}

// The mail server typed as a single label: the server holds what the answer to the question chose.
void TestE2eRecords::singleLabelDataNameAsAnswered_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("served");  // dig's short answer
    QTest::addColumn<QString>("listed");  // the record list's Data cell
    // The two forms differ by design: dig separates the parts with a space and ends the name with
    // a dot, while the list's cell uses a comma and leaves the dot out. Each row has its own host,
    // so the second add does not meet the first one's record.
    QTest::newRow("name in the zone") << u"mx-in-zone"_s << u"btnUseNameInZone"_s << u"10 mail3.names.test."_s
                                      << u"10,mail3.names.test"_s;
    QTest::newRow("top-level kept") << u"mx-top-level"_s << u"btnKeepTopLevelName"_s << u"10 mail3."_s << u"10,mail3"_s;
}

void TestE2eRecords::singleLabelDataNameAsAnswered() {
    frm().setFieldRows({});  // edits an earlier case left unsaved would be asked about first
    QFETCH(QString, host);
    QFETCH(QString, button);
    QFETCH(QString, served);
    QFETCH(QString, listed);
    QVERIFY(driver().openZoneRetrying(NamesZone, Timeout));
    driver().clearLog();
    QStringList asked;
    QString hint;
    DialogAnswer<TFrmAddRec> answer([&](TFrmAddRec& dialog) {
        fillAddRecord(dialog, host, u"MX"_s, {u"10"_s, u"mail3"_s});
        // Read before OK is pressed, while the typed value is still in the table. Row 1 is the
        // mail server, and the role holds the name that would be stored: a single label counts as
        // top-level, so "mail3" gives "mail3.".
        hint = dialog.vleData->item(1, 1)->data(DataNameHints::StoredNameRole).toString();
        // The question opens from inside the click on OK, so its answer must be installed here,
        // within the callback for the dialog.
        DialogAnswer<QMessageBox> question([&](QMessageBox& box) {
            asked << box.text();
            box.findChild<QPushButton*>(button)->click();
        });
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(frm(), "btnRecordAdd"), Qt::LeftButton);
    QVERIFY(answer.appeared());
    QCOMPARE(hint, u"mail3."_s);
    // The list also shows that the question came exactly once.
    QCOMPARE(asked, QStringList{u"mail3. is a top-level name. Did you mean mail3.names.test.?"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!driver().logMessages().filter(u"has been created"_s).isEmpty(), Timeout);
    QCOMPARE(m_server->dig(host + u'.' + NamesZone, u"MX"_s), QStringList{served});
    QTRY_VERIFY_WITH_TIMEOUT(driver().findRecord(host + u'.' + NamesZone, u"MX"_s) >= 0, Timeout);
    QCOMPARE(driver().recordCell(driver().findRecord(host + u'.' + NamesZone, u"MX"_s), RecordListModel::DataColumn),
             listed);
}

// A CNAME beside other data: the server's reason above the record list, and the record typed once more in the
// dialog at one click.
void TestE2eRecords::refusedAddIsShownAndComesBack() {
    frm().setFieldRows({});  // edits an earlier case left unsaved would be asked about first
    const QStringList servedBefore = m_server->digAxfrOrList(NamesZone);
    // ns1 already has an A record from the zone file, and DNS allows no CNAME beside other data,
    // so the server has to refuse this.
    addThroughDialog(NamesZone, u"ns1"_s, u"CNAME"_s, {u"elsewhere.names.test"_s});
    QTRY_VERIFY_WITH_TIMEOUT(control<MessageBar>(frm(), "frmMessageBar")->isVisible(), Timeout);
    const QStringList log = driver().logMessages();
    QCOMPARE(log.size(), 1);
    QCOMPARE(control<MessageBar>(frm(), "frmMessageBar")->text(), log.first());
    QVERIFY(control<MessageBar>(frm(), "frmMessageBar")->btnMessageAction->isVisible());
    QCOMPARE(m_server->digAxfrOrList(NamesZone), servedBefore);

    QString name;
    QString type;
    TDataValues values;
    // Reads what the dialog was filled with and then rejects it, so the record is not sent a
    // second time.
    DialogAnswer<TFrmAddRec> again([&](TFrmAddRec& dialog) {
        name = dialog.recordName();
        type = dialog.recordType();
        values = dialog.values();
        dialog.reject();
    });
    QTest::mouseClick(control<MessageBar>(frm(), "frmMessageBar")->btnMessageAction, Qt::LeftButton);
    // Waited for, since the dialog need not have opened by the time the click returns.
    QTRY_VERIFY_WITH_TIMEOUT(again.appeared(), Timeout);
    QCOMPARE(name, u"ns1"_s);
    QCOMPARE(type, u"CNAME"_s);
    // TDataValues is compared as a whole: the one value of a CNAME comes first and the other six
    // places must be empty.
    const TDataValues expected{u"elsewhere.names.test"_s, {}, {}, {}, {}, {}, {}};
    QCOMPARE(values, expected);
    QVERIFY(!control<MessageBar>(frm(), "frmMessageBar")->isVisible());
}

void TestE2eRecords::addOfAnExistingRecordChangesNothing() {
    frm().setFieldRows({});  // edits an earlier case left unsaved would be asked about first
    const QStringList servedBefore = m_server->digAxfrOrList(NamesZone);
    // The same name, type and address that zoneFile() puts into the zone.
    addThroughDialog(NamesZone, u"ns1"_s, u"A"_s, {u"192.0.2.1"_s});
    QTRY_COMPARE_WITH_TIMEOUT(driver().logMessages(),
                              QStringList{u"Record [ns1(A)] in zone names.test already exists; nothing was changed"_s},
                              Timeout);
    // Not even the serial moved: nothing was written.
    QCOMPARE(m_server->digAxfrOrList(NamesZone), servedBefore);
    QVERIFY(!control<MessageBar>(frm(), "frmMessageBar")->isVisible());
}

void TestE2eRecords::addedRecordIsHighlighted() {
    frm().setFieldRows({});  // edits an earlier case left unsaved would be asked about first
    // Enough records that the new one lies out of view until the list scrolls to it.
    QString records;
    for (int i = 0; i < 60; ++i) {
        records += u"filler%1 3600 IN A 192.0.2.%2\n"_s.arg(i, 2, 10, QChar(u'0')).arg(i + 1);
    }
    QString error;
    QVERIFY2(m_server->loadZone(ReferenceZone, zoneFile(ReferenceZone, records), {}, &error), qPrintable(error));
    // The name sorts behind the fillers alphabetically, so the new record belongs at the far end
    // of the list.
    addThroughDialog(ReferenceZone, u"zz-new"_s, u"TXT"_s, {u"just added"_s});
    QTRY_VERIFY_WITH_TIMEOUT(driver().highlightedRow() >= 0, Timeout);
    const int row = driver().highlightedRow();
    QCOMPARE(driver().recordCell(row, RecordListModel::NameColumn), u"zz-new.reference.test"_s);
    QCOMPARE(driver().recordCell(row, RecordListModel::TypeColumn), u"TXT"_s);
    // visualRect() uses the coordinates of the viewport, so the cell is in view only if the
    // viewport's own rectangle contains it completely. A row that is highlighted but not scrolled
    // to fails the check.
    const QRect shown = control<RecordListView>(frm(), "lvRecords")
                            ->visualRect(control<RecordListView>(frm(), "lvRecords")->model()->index(row, 0));
    QVERIFY(control<RecordListView>(frm(), "lvRecords")->viewport()->rect().contains(shown));
    // The editors follow the highlight.
    QTRY_COMPARE_WITH_TIMEOUT(driver().fieldRows().value(0).second, u"just added"_s, Timeout);
}

QTEST_MAIN(TestE2eRecords)
#include "app/recordlist/RecordListView.h"
#include "support/Controls.h"
#include "tst_e2e_records.moc"
