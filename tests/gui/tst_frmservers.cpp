/*
 * Tests server profiles from the servers window and its editor through to the connection bar, the
 * command line and the connect itself. initTestCase() first points HOME, the XDG folders and the
 * D-Bus address into a temporary folder; init() then clears the settings, installs the fake server
 * and builds the windows. Some tests enter a profile through the editor, others put it straight
 * into ProfileStore and call makeWindows(), which stands for a new start of the program. The
 * temporary folder is shared by the whole run, while the settings, the fake and the windows are
 * renewed for each test function.
 */
#include "app/dnssec/FrmRollover.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/MessageBar.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/profiles/FrmProfileEdit.h"
#include "app/profiles/FrmServers.h"
#include "app/profiles/ProfileCommands.h"
#include "app/profiles/ProfileStore.h"
#include "app/startup/CaFileChoice.h"
#include "app/startup/StartOptions.h"
#include "fakes/FakeComponent.h"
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
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for the waits that name it; a wait ends as soon as its condition
// holds.
constexpr int Timeout = 20000;
const QString Loopback = u"127.0.0.1"_s;
const QString NoProfile = u"(no profile)"_s;
// Only the fixed start of the message. The reason that follows the bracket is not compared, so the
// tests use startsWith() with it.
const QString CannotRemember = u"The key cannot be remembered: no secret store answers ("_s;
// Just enough for a file that a profile accepts as its CA file. No test connects with it.
const QByteArray Certificate = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";

// The values typed into the profile editor, by the objectName of their box.
struct Typed {
    QString name;
    QString server = Loopback;
    QString port = u"8081"_s;
    QString group = u"5"_s;
    QString caFile;
    QString dnsPort = u"5353"_s;
    bool rememberKey = false;
    QString key;
    bool readOnly = false;
};

// A profile for ProfileStore::add(), which skips the editor. The fields not set here, such as the
// DNS port and the read-only flag, keep the defaults of ServerProfile.
ServerProfile savedProfile(const QString& name, const QString& caFile = {}) {
    ServerProfile profile;
    profile.name = name;
    profile.server = Loopback;
    profile.port = 8081;
    profile.groupId = 5;
    profile.caFile = caFile;
    return profile;
}

}  // namespace

// Lets Typed be the type of a test data column. The macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Typed)

// File > Servers..., its editor, the chooser in the connection bar and --profile, with the recording fake as the
// server and no secret store: the test's D-Bus address leads nowhere, so a key can be neither read nor written, and
// the user's own store is never reached.
class TestFrmServers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addEditRemove();
    void editorTabOrder();
    void refusedValues_data();
    void refusedValues();
    void chooserFills();
    void caFileGone();
    void noSecretStore();
    void commandLine_data();
    void commandLine();
    void lastUsedOffered();
    void dnsPortGoesToRollover();

private:
    TFrmMain& frm() const { return m_windows->frmMain(); }
    MainWindowDriver driver() const { return MainWindowDriver(frm()); }
    void makeWindows();
    // Returns a reference into the current windows, which the next makeWindows() leaves dangling.
    FrmServers& openServers();
    static FrmProfileEdit& openEditor(FrmServers& servers, const char* button);
    static void type(FrmProfileEdit& editor, const Typed& values);
    void chooseInChooser(const QString& name) const;
    QStringList chooserItems() const;
    // The text of the main window's message bar, read anew at each call so that it can stand
    // inside a wait.
    QString messageBarText() const { return control<MessageBar>(frm(), "frmMessageBar")->text(); }
    QString writeCertificate(const QString& name) const;
    QStringList filesHolding(const QString& text) const;

    // Lives as long as the test object, so files written by one test are still there for the next.
    // The tests therefore use different file names.
    QTemporaryDir m_home;  // HOME and the XDG folders of the run
    std::shared_ptr<FakeComponent> m_fake;
    std::unique_ptr<AppWindows> m_windows;
};

// Runs once, before init() builds the first windows, because the environment has to be in place
// before anything in the program reads it.
void TestFrmServers::initTestCase() {
    QVERIFY(m_home.isValid());
    // Before any secret store job: libsecret reads the address once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_home.filePath(u"no-bus-here"_s).toLocal8Bit());
    qputenv("HOME", m_home.path().toLocal8Bit());
    // Each variable gets a folder named after itself below m_home, so filesHolding() covers them
    // all by searching m_home.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        qputenv(name, m_home.filePath(QString::fromLatin1(name)).toLocal8Bit());
    }
}

// Settings are cleared before the windows are built: profiles or a last used one from an earlier
// test would otherwise show up in the chooser.
void TestFrmServers::init() {
    PrivateSettings::clear();
    m_fake = FakeComponent::install();
    m_fake->addZone(u"example.com"_s);
    m_fake->addSoaAndNs(u"example.com"_s);
    makeWindows();
}

void TestFrmServers::cleanup() {
    // The windows go before the fake, so that nothing they do while closing meets a fake that is
    // already gone.
    m_windows.reset();
    FakeComponent::uninstall();
    m_fake.reset();
}

// Stands for closing the program and starting it again; the settings and the fake stay. Tests that
// write to ProfileStore directly call it afterwards, so that the new windows start with those
// profiles.
void TestFrmServers::makeWindows() {
    // Destroys the old windows first. The assignment alone would build the new ones while the old
    // still exist.
    m_windows.reset();
    m_windows = std::make_unique<AppWindows>();
    frm().show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm()));
}

// Opens the window through the menu action and expects it on screen at once, without a wait. A
// reference cannot report a failure, so a missing window ends the whole run with qFatal().
FrmServers& TestFrmServers::openServers() {
    control<QAction>(frm(), "actServers")->trigger();
    auto* servers = frm().findChild<FrmServers*>(u"FrmServers"_s);
    if (servers == nullptr || !servers->isVisible()) {
        qFatal("File > Servers... showed no servers window");
    }
    return *servers;
}

// Clicks the named button, "btnServerAdd" or "btnServerEdit", and returns the editor it opens. For
// the second a row of the table must be selected first. The editor does not block, so the click
// returns while it is still open.
FrmProfileEdit& TestFrmServers::openEditor(FrmServers& servers, const char* button) {
    QTest::mouseClick(control<QPushButton>(servers, button), Qt::LeftButton);
    auto* editor = servers.findChild<FrmProfileEdit*>(u"FrmProfileEdit"_s);
    if (editor == nullptr || !editor->isVisible()) {
        qFatal("%s opened no profile editor", button);
    }
    return *editor;
}

// Writes every box, even with an empty text, so nothing the editor had filled in by itself is
// left. It does not press OK.
void TestFrmServers::type(FrmProfileEdit& editor, const Typed& values) {
    control<QLineEdit>(editor, "edtProfileName")->setText(values.name);
    control<QLineEdit>(editor, "edtProfileServer")->setText(values.server);
    control<QLineEdit>(editor, "edtProfilePort")->setText(values.port);
    control<QLineEdit>(editor, "edtProfileGroup")->setText(values.group);
    control<QLineEdit>(editor, "edtProfileCaFile")->setText(values.caFile);
    control<QLineEdit>(editor, "edtProfileDnsPort")->setText(values.dnsPort);
    control<QCheckBox>(editor, "chkProfileRememberKey")->setChecked(values.rememberKey);
    control<QLineEdit>(editor, "edtProfileKey")->setText(values.key);
    control<QCheckBox>(editor, "chkProfileReadOnly")->setChecked(values.readOnly);
}

// As a user does it, with the keyboard on the chooser: only a user's choice fills the boxes.
void TestFrmServers::chooseInChooser(const QString& name) const {
    auto* chooser = control<QComboBox>(frm(), "cmbConnProfile");
    const int index = chooser->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    // A choice made in code does not count as the user's, so this only parks the chooser on a
    // neighbour and the key press makes the real choice. For "Lab" at 1 it goes to 0 and Down
    // moves to 1; for the first entry it goes to 1 and Up moves to 0, which needs a second entry
    // in the list.
    chooser->setCurrentIndex(index > 0 ? index - 1 : 1);
    QTest::keyClick(chooser, index > 0 ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(chooser->currentText(), name);
}

QStringList TestFrmServers::chooserItems() const {
    auto* chooser = control<QComboBox>(frm(), "cmbConnProfile");
    QStringList items;
    for (int i = 0; i < chooser->count(); ++i) {
        items.append(chooser->itemText(i));
    }
    return items;
}

QString TestFrmServers::writeCertificate(const QString& name) const {
    const QString path = m_home.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. The file is closed, and so written out, when the
    // QFile goes out of scope at the return.
    if (!file.open(QIODevice::WriteOnly) || file.write(Certificate) != Certificate.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

// Every file of the run's settings, HOME and XDG folders that holds text.
QStringList TestFrmServers::filesHolding(const QString& text) const {
    QStringList found;
    // The settings have a folder of their own besides HOME, so both are searched.
    for (const QString& folder : {PrivateSettings::location(), m_home.path()}) {
        // The Hidden flag brings in dot files and dot folders, where programs tend to keep their
        // data under HOME.
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // Compares raw bytes, so that the text is found in files of any format that store it
            // as plain UTF-8.
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8())) {
                found.append(file.fileName());
            }
        }
    }
    return found;
}

// New, changed, removed: the table, the saved profiles and the chooser follow each step.
void TestFrmServers::addEditRemove() {
    const QString caFile = writeCertificate(u"lab-ca.pem"_s);
    FrmServers& servers = openServers();
    auto* table = control<QTableWidget>(servers, "tblServers");
    QCOMPARE(table->rowCount(), 0);
    FrmProfileEdit& editor = openEditor(servers, "btnServerAdd");
    Typed values;
    values.name = u"Lab"_s;
    values.caFile = caFile;
    values.readOnly = true;
    type(editor, values);
    QTest::keyClick(control<QLineEdit>(editor, "edtProfileServer"), Qt::Key_Return);  // Enter takes OK
    QTRY_VERIFY(!editor.isVisible());
    QCOMPARE(table->rowCount(), 1);
    QStringList row;
    // Collects the row in column order: name, server, port, group, CA file, DNS port, read-only.
    // The checks further down use the same numbers, 2 for the port and 6 for read-only.
    for (int column = 0; column < table->columnCount(); ++column) {
        row.append(table->item(0, column)->text());
    }
    QCOMPARE(row, (QStringList{u"Lab"_s, Loopback, u"8081"_s, u"5"_s, caFile, u"5353"_s, u"yes"_s}));
    // Asks for "lab" although "Lab" was saved: names are found regardless of case, and the profile
    // keeps its own spelling.
    const std::optional<ServerProfile> saved = ProfileStore::find(u"lab"_s);
    QVERIFY(saved.has_value());
    QCOMPARE(saved->name, u"Lab"_s);
    QCOMPARE(saved->port, quint16(8081));
    QCOMPARE(saved->groupId, 5);
    QCOMPARE(saved->caFile, caFile);
    QCOMPARE(saved->dnsPort, quint16(5353));
    QVERIFY(saved->readOnly);
    QVERIFY(!saved->rememberKey);
    // The chooser of the running main window has the new entry without a restart. "(no profile)"
    // stays in first place.
    QCOMPARE(chooserItems(), (QStringList{NoProfile, u"Lab"_s}));

    // Renamed, another port, no longer read-only.
    table->selectRow(0);
    FrmProfileEdit& changer = openEditor(servers, "btnServerEdit");
    // The editor opens with the saved values, so a value left alone is saved again as it was.
    QCOMPARE(control<QLineEdit>(changer, "edtProfilePort")->text(), u"8081"_s);
    QCOMPARE(control<QLineEdit>(changer, "edtProfileCaFile")->text(), caFile);
    QVERIFY(control<QCheckBox>(changer, "chkProfileReadOnly")->isChecked());
    control<QLineEdit>(changer, "edtProfileName")->setText(u"Lab 2"_s);
    control<QLineEdit>(changer, "edtProfilePort")->setText(u"8082"_s);
    control<QCheckBox>(changer, "chkProfileReadOnly")->setChecked(false);
    QTest::mouseClick(control<QPushButton>(changer, "btnProfileOk"), Qt::LeftButton);
    QTRY_VERIFY(!changer.isVisible());
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), u"Lab 2"_s);
    QCOMPARE(table->item(0, 2)->text(), u"8082"_s);
    QCOMPARE(table->item(0, 6)->text(), u"no"_s);
    // A rename replaces the profile: the old name is gone and the table still has one row. "Lab"
    // does not match "Lab 2", as the whole name counts.
    QVERIFY(!ProfileStore::find(u"Lab"_s).has_value());
    QCOMPARE(ProfileStore::find(u"Lab 2"_s)->port, quint16(8082));
    QCOMPARE(chooserItems(), (QStringList{NoProfile, u"Lab 2"_s}));

    // Esc leaves the editor without a change.
    table->selectRow(0);
    FrmProfileEdit& cancelled = openEditor(servers, "btnServerEdit");
    control<QLineEdit>(cancelled, "edtProfileName")->setText(u"Not saved"_s);
    // Sent to the editor, so it closes that window alone; the servers window stays open for the
    // steps below.
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    QTRY_VERIFY(!cancelled.isVisible());
    QCOMPARE(table->item(0, 0)->text(), u"Lab 2"_s);

    table->selectRow(0);
    // Must exist before the click, because the question is modal and the click returns only once
    // it has been answered.
    ModalAnswer answer(QMessageBox::Yes);
    QTest::mouseClick(control<QPushButton>(servers, "btnServerRemove"), Qt::LeftButton);
    QVERIFY(answer.seen().shown);
    QCOMPARE(answer.seen().text, u"Remove the server profile \"Lab 2\"?"_s);
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(ProfileStore::profiles().isEmpty());
    QCOMPARE(chooserItems(), QStringList{NoProfile});
    // With no profile left there is nothing to remove, so the button is disabled.
    QVERIFY(!control<QPushButton>(servers, "btnServerRemove")->isEnabled());
    QTest::keyClick(&servers, Qt::Key_Escape);
    QTRY_VERIFY(!servers.isVisible());
}

// Tab goes through the editor's controls as they stand, top to bottom, then OK and Cancel.
void TestFrmServers::editorTabOrder() {
    FrmProfileEdit& editor = openEditor(openServers(), "btnServerAdd");
    QWidget* first = control<QLineEdit>(editor, "edtProfileName");
    QStringList chain;
    QWidget* widget = first;
    // Follows the focus ring until it is back at the name box. Widgets whose names lack the three
    // prefixes, such as labels, are part of the ring but not of the result. The limit of 50 names,
    // far above the 12 expected, ends a walk that would never meet the first box again.
    do {
        const QString name = widget->objectName();
        if (name.startsWith(u"edtProfile"_s) || name.startsWith(u"btnProfile"_s) || name.startsWith(u"chkProfile"_s)) {
            chain.append(name);
        }
        widget = widget->nextInFocusChain();
    } while (widget != first && chain.size() < 50);
    QCOMPARE(chain, (QStringList{u"edtProfileName"_s, u"edtProfileServer"_s, u"edtProfilePort"_s, u"edtProfileGroup"_s,
                                 u"edtProfileCaFile"_s, u"btnProfileCaFileBrowse"_s, u"edtProfileDnsPort"_s,
                                 u"chkProfileRememberKey"_s, u"edtProfileKey"_s, u"chkProfileReadOnly"_s,
                                 u"btnProfileOk"_s, u"btnProfileCancel"_s}));
    // The key box takes input only for a profile that remembers its key, and hides what is typed.
    QVERIFY(!control<QLineEdit>(editor, "edtProfileKey")->isEnabled());
    // Ticking the box is enough to enable the key box; nothing needs to be saved first.
    control<QCheckBox>(editor, "chkProfileRememberKey")->setChecked(true);
    QVERIFY(control<QLineEdit>(editor, "edtProfileKey")->isEnabled());
    QCOMPARE(control<QLineEdit>(editor, "edtProfileKey")->echoMode(), QLineEdit::Password);
    QTest::keyClick(&editor, Qt::Key_Escape);
    QTRY_VERIFY(!editor.isVisible());
    // The ticked box was left with Esc, so no profile may have come of it.
    QVERIFY(ProfileStore::profiles().isEmpty());
}

// One Typed is carried from row to row, so each row first puts right what the row before it
// spoilt. That way a row has a single fault and its message can only be about that one.
void TestFrmServers::refusedValues_data() {
    QTest::addColumn<Typed>("values");
    QTest::addColumn<QString>("message");  // %home% stands for the run's HOME
    Typed values;
    values.name = u"Lab"_s;
    QTest::newRow("name given twice") << values
                                      << u"A server profile named \"Lab\" exists already: choose another name."_s;
    // Names that differ only in case count as the same name, and the message quotes the name as
    // typed.
    values.name = u"LAB"_s;
    QTest::newRow("name twice, other case")
        << values << u"A server profile named \"LAB\" exists already: choose another name."_s;
    values.name = QString();
    QTest::newRow("no name") << values << u"A server profile needs a name."_s;
    // Different from the saved "Lab" apart from the blank, so the refusal cannot come from the
    // name being taken.
    values.name = u" Lab 2"_s;
    QTest::newRow("blank before the name")
        << values << u"The name of a server profile cannot begin or end with a blank."_s;
    values.name = u"Lab 2"_s;
    // Blanks alone count as no address.
    values.server = u"  "_s;
    QTest::newRow("no server") << values << u"A server profile needs the server's address."_s;
    values.server = Loopback;
    // No test writes a file of this name, so it is missing in whatever order the tests run.
    values.caFile = u"%home%/gone.pem"_s;
    QTest::newRow("CA file gone")
        << values << u"The file '%home%/gone.pem' cannot serve as CA file: No such file or directory."_s;
}

// The editor stays open and says why; nothing is saved.
void TestFrmServers::refusedValues() {
    QFETCH(Typed, values);
    QFETCH(QString, message);
    // The "Lab" that the first two rows collide with. ProfileStore::add() returns an empty text
    // when it has saved the profile.
    QCOMPARE(ProfileStore::add(savedProfile(u"Lab"_s)), QString());
    makeWindows();
    // The placeholder is replaced in the typed path here and in the expected message below, so
    // both name the same file.
    values.caFile.replace(u"%home%"_s, m_home.path());
    FrmProfileEdit& editor = openEditor(openServers(), "btnServerAdd");
    type(editor, values);
    // Set up before the click on OK, which does not return until the message box is answered.
    ModalAnswer answer(QMessageBox::Ok);
    QTest::mouseClick(control<QPushButton>(editor, "btnProfileOk"), Qt::LeftButton);
    QVERIFY(answer.seen().shown);
    QCOMPARE(answer.seen().text, message.replace(u"%home%"_s, m_home.path()));
    // Still open after the refusal, so the user can correct the value; it takes Cancel to close
    // it.
    QVERIFY(editor.isVisible());
    QTest::mouseClick(control<QPushButton>(editor, "btnProfileCancel"), Qt::LeftButton);
    QTRY_VERIFY(!editor.isVisible());
    // Only the profile saved at the start is left.
    QCOMPARE(ProfileStore::profiles().size(), 1);
    QCOMPARE(chooserItems(), (QStringList{NoProfile, u"Lab"_s}));
}

// A fill, not a lock: the boxes stay free to edit, and "(no profile)" leaves them as they are.
void TestFrmServers::chooserFills() {
    const QString caFile = writeCertificate(u"chooser-ca.pem"_s);
    QCOMPARE(ProfileStore::add(savedProfile(u"Lab"_s, caFile)), QString());
    makeWindows();
    QCOMPARE(chooserItems(), (QStringList{NoProfile, u"Lab"_s}));
    // Saving a profile does not select it: without an earlier connect the program starts with none
    // chosen.
    QCOMPARE(control<QComboBox>(frm(), "cmbConnProfile")->currentText(), NoProfile);
    // In front of the boxes it fills.
    QVERIFY(control<QComboBox>(frm(), "cmbConnProfile")->x() < control<QLineEdit>(frm(), "edtConnServer")->x());

    // Filled before the choice, to show below that choosing a profile empties the box.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnPass"), u"typed before"_s);
    chooseInChooser(u"Lab"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnServer")->text(), Loopback);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPort")->text(), u"8081"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtGroupId")->text(), u"5"_s);
    QCOMPARE(frm().caFileChoice().current(), caFile);
    // Another server's key is not offered to this one.
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPass")->text(), QString());
    QCOMPARE(frm().profileCommands().current(), u"Lab"_s);

    // Changing a box that the profile filled does not drop the profile: it stays current and the
    // chooser keeps its name.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnServer"), u"127.0.0.9"_s);
    QCOMPARE(frm().profileCommands().current(), u"Lab"_s);
    QCOMPARE(control<QComboBox>(frm(), "cmbConnProfile")->currentText(), u"Lab"_s);

    chooseInChooser(NoProfile);
    QCOMPARE(frm().profileCommands().current(), QString());
    // The address typed by hand is still there. Leaving the profile touches only the CA file,
    // which belongs to the profile and not to a box.
    QCOMPARE(control<QLineEdit>(frm(), "edtConnServer")->text(), u"127.0.0.9"_s);
    QCOMPARE(frm().caFileChoice().current(), QString());  // back to the program's own choice: none
}

// Shown marked in the table, said when chosen, and refused at Connect before anything reaches the server.
void TestFrmServers::caFileGone() {
    const QString caFile = writeCertificate(u"gone-ca.pem"_s);
    QCOMPARE(ProfileStore::add(savedProfile(u"Old CA"_s, caFile)), QString());
    QCOMPARE(ProfileStore::add(savedProfile(u"Fine"_s)), QString());
    // The file is there while the profile is saved and goes only afterwards; the new windows then
    // start with a profile whose CA file is missing.
    QVERIFY(QFile::remove(caFile));
    makeWindows();

    FrmServers& servers = openServers();
    auto* table = control<QTableWidget>(servers, "tblServers");
    QCOMPARE(table->rowCount(), 2);
    // Row 0 is "Old CA" because the table keeps the order in which the profiles were added; sorted
    // by name, "Fine" would come first.
    QCOMPARE(table->item(0, 4)->text(), caFile + u" (cannot serve)"_s);
    QCOMPARE(table->item(0, 0)->toolTip(), u"The CA file cannot serve: No such file or directory."_s);
    QVERIFY(!table->item(0, 0)->icon().isNull());
    // A profile that names no CA file has nothing to check and gets no mark, tooltip or icon.
    QCOMPARE(table->item(1, 4)->text(), QString());
    QVERIFY(table->item(1, 0)->toolTip().isEmpty());
    QVERIFY(table->item(1, 0)->icon().isNull());
    QTest::mouseClick(control<QPushButton>(servers, "btnServerClose"), Qt::LeftButton);
    QTRY_VERIFY(!servers.isVisible());

    chooseInChooser(u"Old CA"_s);
    QVERIFY2(messageBarText().contains(u"cannot serve: No such file or directory"_s), qPrintable(messageBarText()));
    // The path of the missing file is not taken over as the current choice.
    QCOMPARE(frm().caFileChoice().current(), QString());
    // A password is typed, so that Connect has no missing key to complain about and the CA file
    // decides.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnPass"), u"secret"_s);
    driver().clearLog();
    QTest::mouseClick(control<QPushButton>(frm(), "btnConnConnect"), Qt::LeftButton);
    // Compared right after the click, without a wait: the refusal comes before any request is
    // made. A count of zero and an empty log confirm it below.
    QCOMPARE(messageBarText(), u"The server profile \"Old CA\" cannot connect: its CA file '"_s + caFile +
                                   u"' cannot serve: No such file or directory. Choose another one in File > "
                                   u"Servers..."_s);
    QCOMPARE(m_fake->initCount(), 0);
    QVERIFY(driver().logMessages().isEmpty());
}

// Without a store: the key box stays empty, the window says why, the key is typed at Connect, and no file holds it.
void TestFrmServers::noSecretStore() {
    // An unusual text, so that a file holding it could have it only from this test.
    const QString key = u"k3y-that-must-stay-out-of-files"_s;
    FrmServers& servers = openServers();
    FrmProfileEdit& editor = openEditor(servers, "btnServerAdd");
    Typed values;
    values.name = u"Lab"_s;
    values.port = u"8053"_s;
    values.rememberKey = true;
    values.key = key;
    type(editor, values);
    QTest::mouseClick(control<QPushButton>(editor, "btnProfileOk"), Qt::LeftButton);
    // The editor closes normally: failing to store the key does not stop the profile from being
    // saved.
    QTRY_VERIFY(!editor.isVisible());
    auto* note = control<QLabel>(servers, "lblServersNote");
    // The answer about the secret store comes later than the click on OK, so the note has to be
    // waited for.
    QTRY_VERIFY_WITH_TIMEOUT(note->isVisible(), Timeout);
    QVERIFY2(note->text().startsWith(CannotRemember), qPrintable(note->text()));
    QVERIFY2(messageBarText().startsWith(CannotRemember), qPrintable(messageBarText()));
    QTest::mouseClick(control<QPushButton>(servers, "btnServerClose"), Qt::LeftButton);
    QTRY_VERIFY(!servers.isVisible());
    // The wish to remember the key is saved even though the key itself could not be stored.
    QVERIFY(ProfileStore::find(u"Lab"_s)->rememberKey);

    // The same text is expected again after the choice below. Dismissing the bar first keeps that
    // wait from ending on the message already shown.
    control<MessageBar>(frm(), "frmMessageBar")->dismiss();
    chooseInChooser(u"Lab"_s);
    QTRY_VERIFY_WITH_TIMEOUT(messageBarText().startsWith(CannotRemember), Timeout);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPass")->text(), QString());

    // Connect asks for the key rather than sending none.
    QTest::mouseClick(control<QPushButton>(frm(), "btnConnConnect"), Qt::LeftButton);
    QCOMPARE(messageBarText(), u"Type the key of the server profile \"Lab\" in the Password box."_s);
    // The focus goes to the box named in the message, so the key can be typed straight away.
    QCOMPARE(frm().focusWidget(), control<QLineEdit>(frm(), "edtConnPass"));
    QCOMPARE(m_fake->initCount(), 0);

    // Typed, it connects; remembering it fails again and says so.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnPass"), key);
    QTest::mouseClick(control<QPushButton>(frm(), "btnConnConnect"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(driver().connected(), Timeout);
    // The typed key is what reaches the server, although it could not be remembered.
    QCOMPARE(m_fake->initPassword(), key);
    // The bar last asked for the key, so finding this text now means that a new attempt to store
    // it was made after the connect.
    QTRY_VERIFY_WITH_TIMEOUT(messageBarText().startsWith(CannotRemember), Timeout);
    QCOMPARE(ProfileStore::lastUsed(), u"Lab"_s);
    // Comes last, when the save, the choice and the connect have all had their chance to write the
    // key somewhere.
    QCOMPARE(filesHolding(key), QStringList());
}

void TestFrmServers::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("boxes");  // server, port, group
    QTest::addColumn<QString>("profile");
    // The profile is named in lower case on the command line and still found; the window then
    // shows it as "Lab", the saved spelling.
    QTest::newRow("profile") << QStringList{u"--profile"_s, u"lab"_s} << QStringList{Loopback, u"8081"_s, u"5"_s}
                             << u"Lab"_s;
    // Options stand both before and after --profile here, and win over it in either place: port
    // 9000 replaces the profile's 8081, group 7 its 5.
    QTest::newRow("options over the profile") << QStringList{u"--port"_s,  u"9000"_s, u"--profile"_s, u"Lab"_s,
                                                             u"--group"_s, u"7"_s,    u"--server"_s,  u"127.0.0.2"_s}
                                              << QStringList{u"127.0.0.2"_s, u"9000"_s, u"7"_s} << u"Lab"_s;
    // Without a profile only the server box changes. Port 8053 and group 0 are what the boxes hold
    // by themselves.
    QTest::newRow("no profile") << QStringList{u"--server"_s, u"127.0.0.3"_s}
                                << QStringList{u"127.0.0.3"_s, u"8053"_s, u"0"_s} << QString();
}

void TestFrmServers::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, boxes);
    QFETCH(QString, profile);
    QCOMPARE(ProfileStore::add(savedProfile(u"Lab"_s)), QString());
    makeWindows();
    // The first entry stands for the program's name, as in a real argument list, so the options
    // begin at the second.
    const StartOptions options = StartOptions::parse(QStringList{u"varnel-client"_s} + arguments);
    QCOMPARE(options.outcome(), StartOptions::Outcome::OpenWindow);
    options.applyTo(frm());
    QCOMPARE(control<QLineEdit>(frm(), "edtConnServer")->text(), boxes.at(0));
    QCOMPARE(control<QLineEdit>(frm(), "edtConnPort")->text(), boxes.at(1));
    QCOMPARE(control<QLineEdit>(frm(), "edtGroupId")->text(), boxes.at(2));
    QCOMPARE(frm().profileCommands().current(), profile);
    QCOMPARE(control<QComboBox>(frm(), "cmbConnProfile")->currentText(), profile.isEmpty() ? NoProfile : profile);
}

// The profile of the last connect that succeeded comes back at the next start; a connect without one forgets it.
void TestFrmServers::lastUsedOffered() {
    ServerProfile lab = savedProfile(u"Lab"_s);
    lab.port = 8053;
    QCOMPARE(ProfileStore::add(lab), QString());
    makeWindows();
    chooseInChooser(u"Lab"_s);
    // Typed after the choice, because choosing a profile empties this box.
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnPass"), u"secret"_s);
    QTest::mouseClick(control<QPushButton>(frm(), "btnConnConnect"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(driver().connected(), Timeout);
    // Recorded only now that the connect has succeeded; choosing the profile alone is not enough.
    QCOMPARE(ProfileStore::lastUsed(), u"Lab"_s);

    // The next start: the profile is current and its boxes are filled without any choice by the
    // user.
    makeWindows();
    QCOMPARE(control<QComboBox>(frm(), "cmbConnProfile")->currentText(), u"Lab"_s);
    QCOMPARE(frm().profileCommands().current(), u"Lab"_s);
    QCOMPARE(control<QLineEdit>(frm(), "edtConnServer")->text(), Loopback);
    QCOMPARE(control<QLineEdit>(frm(), "edtGroupId")->text(), u"5"_s);

    chooseInChooser(NoProfile);
    // Types the same address and port as the profile has. What counts is that no profile is
    // chosen, so the match does not bring "Lab" back.
    driver().connectTo(Loopback, u"8053"_s, u"secret"_s);
    QTRY_VERIFY_WITH_TIMEOUT(driver().connected(), Timeout);
    QCOMPARE(ProfileStore::lastUsed(), QString());
    makeWindows();
    QCOMPARE(control<QComboBox>(frm(), "cmbConnProfile")->currentText(), NoProfile);
}

// The checks that query the server over DNS ask at the profile's DNS port.
void TestFrmServers::dnsPortGoesToRollover() {
    ServerProfile lab = savedProfile(u"Lab"_s);
    // Replaces the 5 of savedProfile() with the group the box shows when no profile is used.
    lab.groupId = 0;
    // Differs from the profile's own port 8081, so the check at the end cannot pass with the wrong
    // one of the two.
    lab.dnsPort = 5353;
    QCOMPARE(ProfileStore::add(lab), QString());
    // Signs the zone in the fake before the windows load it, since the test needs the rollover
    // action to become available.
    m_fake->GetZoneDnssec(u"example.com"_s)->Sign(api::SigningPlan{});
    makeWindows();
    chooseInChooser(u"Lab"_s);
    MainWindowDriver::setText(control<QLineEdit>(frm(), "edtConnPass"), u"secret"_s);
    QTest::mouseClick(control<QPushButton>(frm(), "btnConnConnect"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(driver().connected(), Timeout);
    driver().openZone(u"example.com"_s, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(control<QAction>(frm(), "actZoneRollover")->isEnabled(), Timeout);
    control<QAction>(frm(), "actZoneRollover")->trigger();
    FrmRollover* wizard = nullptr;
    // The condition is evaluated again at each try and stores what it finds, so wizard points to
    // the window once the wait has passed.
    QTRY_VERIFY_WITH_TIMEOUT((wizard = frm().findChild<FrmRollover*>(u"FrmRollover"_s)) != nullptr, Timeout);
    QTRY_VERIFY(wizard->isVisible());
    QCOMPARE(control<QSpinBox>(*wizard, "spnRolloverDnsPort")->value(), 5353);
    // Closes the wizard before cleanup() destroys the main window it belongs to.
    wizard->close();
}

// Creates the QApplication and runs the private slots as tests, with initTestCase() first and
// init() and cleanup() around each one.
QTEST_MAIN(TestFrmServers)
#include "tst_frmservers.moc"
