/*
 * Drives the dialog for adding a record as a user would, with keys and clicks, and reads back the
 * name, type and values it hands on. Choosing a type fills a two-column grid with captions and
 * editable values; the zone's name decides what the typed record name means. OK checks type and
 * name and may question a data name of a single label. Message boxes are answered by timer-driven
 * helpers, which must exist before the click that opens a box.
 */
#include "MessageBoxWatcher.h"
#include "dialogs/DataNameHints.h"
#include "dialogs/RecordDataGrid.h"
#include "dialogs/TFrmAddRec.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The comparison covers order as well as content. The list is nearly alphabetical, but SRV stands
// before SPF.
const QStringList AddableTypes{u"A"_s,     u"A6"_s,    u"AAAA"_s,  u"AFSDB"_s, u"ATMA"_s,  u"CAA"_s,   u"CNAME"_s,
                               u"DNAME"_s, u"DS"_s,    u"HINFO"_s, u"HTTPS"_s, u"ISDN"_s,  u"LOC"_s,   u"MB"_s,
                               u"MG"_s,    u"MINFO"_s, u"MR"_s,    u"MX"_s,    u"NAPTR"_s, u"NS"_s,    u"NSAP"_s,
                               u"PTR"_s,   u"RP"_s,    u"RT"_s,    u"SRV"_s,   u"SPF"_s,   u"SSHFP"_s, u"SVCB"_s,
                               u"TLSA"_s,  u"TXT"_s,   u"URI"_s,   u"X25"_s};

const QString TypeMessage = u"Please select record type."_s;
const QString NameMessage = u"Please check record name, allowed chars: 0..9, a..z, A..Z, -, ."_s;

// Answers the question about a top-level data name with the button of that objectName, noting what it asked.
class TopLevelNameAnswer : public QObject {
public:
    // The timer looks for the box every 10 ms, so it is answered even while the click on OK is
    // still waiting for it. The argument is the objectName of a button in the box, or "escape" or
    // "cancel" for those two ways out.
    explicit TopLevelNameAnswer(QString button) : m_button(std::move(button)) {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &TopLevelNameAnswer::answer);
        m_timer.start();
    }
    QStringList questions;
    QString defaultButton;

private:
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Boxes with another objectName are left alone, so an unexpected message is never answered
        // as though it were this question.
        if (box == nullptr || !box->isVisible() || box->objectName() != u"TopLevelNameQuestion"_s) {
            return;
        }
        // The text and default button are noted before the answer, since answering closes the box.
        questions.append(box->text());
        defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->objectName() : QString();
        if (m_button == u"escape"_s) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (m_button == u"cancel"_s) {
            box->button(QMessageBox::Cancel)->click();
        } else {
            box->findChild<QPushButton*>(m_button)->click();
        }
    }

    QString m_button;
    QTimer m_timer;
};

}  // namespace

class TstFrmAddRec : public QObject {
    Q_OBJECT

private:
    // These four helpers find the controls by objectName, so renaming one in the dialog makes them
    // return null.
    static QComboBox* types(TFrmAddRec& dialog) { return dialog.findChild<QComboBox*>(u"cmdRecordType"_s); }
    static QTableWidget* grid(TFrmAddRec& dialog) { return dialog.findChild<QTableWidget*>(u"vleData"_s); }
    static QLineEdit* nameEdit(TFrmAddRec& dialog) { return dialog.findChild<QLineEdit*>(u"edtRecordName"_s); }
    static QPushButton* okButton(TFrmAddRec& dialog) { return dialog.findChild<QPushButton*>(u"btnOK"_s); }

    static void openAndWait(TFrmAddRec& dialog) {
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }

    // Chooses type the way a user does with the keyboard on the closed list: one arrow key per entry.
    static void chooseType(TFrmAddRec& dialog, const QString& type) {
        QComboBox* combo = types(dialog);
        const int target = combo->findText(type);
        QVERIFY(target >= 0);
        // The index starts at -1, so the first Down lands on entry 0. Types on the way are really
        // selected: going from LOC (12) to MX (17) takes five key presses, and the dialog rebuilds
        // its rows for each.
        while (combo->currentIndex() != target) {
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        }
    }

    // Column 0 holds the captions and column 1 the values.
    static QStringList keys(TFrmAddRec& dialog) {
        QStringList result;
        for (int row = 0; row < grid(dialog)->rowCount(); ++row) {
            result.append(grid(dialog)->item(row, 0)->text());
        }
        return result;
    }

private slots:
    void controlsNamedAtStart() {
        TFrmAddRec dialog;
        QCOMPARE(dialog.objectName(), u"FrmAddRec"_s);
        QCOMPARE(dialog.windowTitle(), u"Add record"_s);
        QCOMPARE(dialog.size(), QSize(401, 295));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.findChild<QLabel*>(u"lblRecordName"_s)->text(), u"Record &name:"_s);
        QCOMPARE(dialog.findChild<QLabel*>(u"lblRecordName"_s)->buddy(), nameEdit(dialog));
        QCOMPARE(dialog.findChild<QLabel*>(u"lblRecordType"_s)->text(), u"Record &type:"_s);
        QCOMPARE(dialog.findChild<QLabel*>(u"lblRecordType"_s)->buddy(), types(dialog));
        QCOMPARE(okButton(dialog)->text(), u"&OK"_s);
        QVERIFY(okButton(dialog)->isDefault());
        QCOMPARE(dialog.findChild<QPushButton*>(u"btnCancel"_s)->text(), u"&Cancel"_s);
        QVERIFY(!types(dialog)->isEditable());
        // No type is chosen at first, so the grid has no rows, the type is empty and all value
        // slots are blank. Choosing one is left to the user, and OK insists on it.
        QCOMPARE(types(dialog)->currentIndex(), -1);
        QCOMPARE(grid(dialog)->rowCount(), 0);
        QCOMPARE(dialog.recordType(), QString());
        QCOMPARE(dialog.values(), TDataValues{});
    }

    void offersTheAddableTypes() {
        TFrmAddRec dialog;
        QStringList offered;
        for (int i = 0; i < types(dialog)->count(); ++i) {
            offered.append(types(dialog)->itemText(i));
        }
        QCOMPARE(offered, AddableTypes);
        QVERIFY(!offered.contains(u"SOA"_s));
        QVERIFY(offered.indexOf(u"SRV"_s) < offered.indexOf(u"SPF"_s));
    }

    void typeChangeShowsOneRowPerField_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("MX") << u"MX"_s
                            << QStringList{u"Preference value (0-32767)"_s, u"Mail server host name (FQDN)"_s};
        QTest::newRow("ATMA") << u"ATMA"_s
                              << QStringList{u"ATM address format (0=AESA, 1=E164)"_s,
                                             u"Hexadecimal or decimal ATM address"_s};
        QTest::newRow("AAAA") << u"AAAA"_s << QStringList{u"IP address"_s};
        QTest::newRow("CAA") << u"CAA"_s
                             << QStringList{u"Flags (0-255, 128 = critical)"_s,
                                            u"Property tag (issue, issuewild, iodef)"_s, u"Property value"_s};
        QTest::newRow("HTTPS") << u"HTTPS"_s
                               << QStringList{u"Priority value (0-65535, 0 = alias)"_s,
                                              u"Target name (FQDN, . = this name)"_s,
                                              u"Service parameters (key=value ...)"_s};
        QTest::newRow("NAPTR") << u"NAPTR"_s << QStringList{u"Order value (0-65535)"_s,
                                                            u"Preference value (0-65535)"_s,
                                                            u"Flags"_s,
                                                            u"Services"_s,
                                                            u"Regular expression"_s,
                                                            u"Replacement name (FQDN)"_s};
    }
    void typeChangeShowsOneRowPerField() {
        QFETCH(QString, type);
        QFETCH(QStringList, captions);
        TFrmAddRec dialog;
        chooseType(dialog, type);
        QCOMPARE(dialog.recordType(), type);
        QCOMPARE(keys(dialog), captions);
        for (int row = 0; row < grid(dialog)->rowCount(); ++row) {
            // Captions must stay read-only, because the rows are recognised by them. Values can be
            // edited and start out empty.
            QVERIFY(!(grid(dialog)->item(row, 0)->flags() & Qt::ItemIsEditable));
            QVERIFY(grid(dialog)->item(row, 1)->flags() & Qt::ItemIsEditable);
            QCOMPARE(grid(dialog)->item(row, 1)->text(), QString());
        }
    }

    void typeChangeReplacesRowsAndValues() {
        TFrmAddRec dialog;
        chooseType(dialog, u"LOC"_s);
        // LOC has six rows and MX two. All six are filled first, so a value surviving the change
        // would show in values(), whether in the rows reused or in the slots beyond them.
        QCOMPARE(grid(dialog)->rowCount(), 6);
        for (int row = 0; row < 6; ++row) {
            grid(dialog)->item(row, 1)->setText(u"loc value %1"_s.arg(row));
        }
        chooseType(dialog, u"MX"_s);
        QCOMPARE(keys(dialog), (QStringList{u"Preference value (0-32767)"_s, u"Mail server host name (FQDN)"_s}));
        QCOMPARE(dialog.values(), TDataValues{});
    }

    void valuesInRowOrderRestEmpty() {
        TFrmAddRec dialog;
        chooseType(dialog, u"SRV"_s);
        // The blanks around 20 are kept, and the empty third value holds its place, so the target
        // stays in the fourth slot. SRV has four fields; the remaining three of the seven slots
        // are empty.
        const QStringList typed{u"10"_s, u" 20 "_s, u""_s, u"sip.example.org."_s};
        for (int row = 0; row < typed.size(); ++row) {
            grid(dialog)->item(row, 1)->setText(typed.at(row));
        }
        const TDataValues expected{u"10"_s, u" 20 "_s, u""_s, u"sip.example.org."_s, {}, {}, {}};
        QCOMPARE(dialog.values(), expected);
    }

    void checkOnOk_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");     // empty: none chosen
        QTest::addColumn<QString>("message");  // empty: the dialog closes with OK
        QTest::newRow("no type, good name") << u"www"_s << QString() << TypeMessage;
        QTest::newRow("no type, empty name") << QString() << QString() << TypeMessage;
        // With both type and name wrong, only the message about the type appears: that check comes
        // first, and one press of OK reports one problem.
        QTest::newRow("no type, bad name") << u"bad name"_s << QString() << TypeMessage;
        QTest::newRow("good") << u"www"_s << u"A"_s << QString();
        QTest::newRow("dots and hyphens only") << u"-.-"_s << u"A"_s << QString();
        QTest::newRow("empty name is the apex") << QString() << u"A"_s << QString();
        QTest::newRow("blank") << u"my host"_s << u"A"_s << NameMessage;
        QTest::newRow("underscore") << u"_sip._tcp"_s << u"SRV"_s << QString();
        QTest::newRow("asterisk") << u"*"_s << u"A"_s << QString();
        QTest::newRow("at sign is the apex") << u"@"_s << u"MX"_s << QString();
        QTest::newRow("at sign inside") << u"a@b"_s << u"MX"_s << NameMessage;
        QTest::newRow("empty label") << u"a..b"_s << u"A"_s << NameMessage;
        // A DNS label holds at most 63 octets, so this is the shortest label that is too long.
        QTest::newRow("label of 64 octets") << QString(64, u'a') << u"A"_s << NameMessage;
        // A pattern that ends in $ also matches before a final line break. This row makes sure the
        // whole text is checked.
        QTest::newRow("line break after name") << u"www\n"_s << u"A"_s << NameMessage;
        QTest::newRow("values not checked") << u"mail"_s << u"MX"_s << QString();
    }
    void checkOnOk() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, message);
        TFrmAddRec dialog;
        openAndWait(dialog);
        if (!type.isEmpty()) {
            chooseType(dialog, type);
        }
        nameEdit(dialog)->setText(name);
        // Every MX row gets a preference that is no number. The rows that close with OK show that
        // values are not checked here, and the refused one still complains about the name alone.
        if (type == u"MX"_s) {
            grid(dialog)->item(0, 1)->setText(u"not a number"_s);
        }
        // The results are read right after the click, without waiting, so a box has to be answered
        // while the click is still being handled. The watcher must therefore be running before it.
        MessageBoxWatcher boxes;

        QTest::mouseClick(okButton(dialog), Qt::LeftButton);

        if (message.isEmpty()) {
            QVERIFY(boxes.seen().isEmpty());
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.recordName(), name);
            QCOMPARE(dialog.recordType(), type);
            return;
        }
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.seen().first().title, u"Varnel Client"_s);
        QCOMPARE(boxes.seen().first().icon, QMessageBox::NoIcon);
        QCOMPARE(boxes.seen().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // After a refusal the dialog is still open with everything the user entered, ready to be
        // corrected.
        QVERIFY(dialog.isVisible());
        QCOMPARE(nameEdit(dialog)->text(), name);
        QCOMPARE(dialog.recordType(), type);
    }

    // The zone's own name decides what a typed name stands for: the box beside the name shows it as the user types,
    // and OK hands on the name relative to the zone, or refuses a name outside it.
    void namesRelativeToTheZone_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");    // the full name beside the name box
        QTest::addColumn<QString>("host");     // handed on after OK; empty: refused
        QTest::addColumn<QString>("message");  // the refusal
        // The message quotes the name as typed, final dot included, and explains what that dot
        // means.
        const QString outside =
            u"The name \"mail.example.org.\" is not inside the zone example.com. A name ending in "
            u"\".\" is absolute; leave the final dot out for a name relative to the zone."_s;
        QTest::newRow("apex empty") << QString() << u"example.com"_s << u"@"_s << QString();
        QTest::newRow("apex @") << u"@"_s << u"example.com"_s << u"@"_s << QString();
        QTest::newRow("dmarc") << u"_dmarc"_s << u"_dmarc.example.com"_s << u"_dmarc"_s << QString();
        QTest::newRow("wildcard") << u"*.dev"_s << u"*.dev.example.com"_s << u"*.dev"_s << QString();
        QTest::newRow("absolute inside") << u"www.example.com."_s << u"www.example.com"_s << u"www"_s << QString();
        // The zone is compared without regard to letter case, and its own name becomes "@".
        QTest::newRow("absolute apex") << u"Example.COM."_s << u"example.com"_s << u"@"_s << QString();
        // Only a final dot makes a name absolute. Without it the zone is appended even when the
        // name already ends in it, and the doubled name shown beside the box lets the user notice.
        QTest::newRow("relative that names the zone")
            << u"www.example.com"_s << u"www.example.com.example.com"_s << u"www.example.com"_s << QString();
        QTest::newRow("absolute outside") << u"mail.example.org."_s << QString() << QString() << outside;
        QTest::newRow("space") << u"my host"_s << QString() << QString() << NameMessage;
    }
    void namesRelativeToTheZone() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, host);
        QFETCH(QString, message);
        TFrmAddRec dialog;
        dialog.setZoneName(u"example.com"_s);
        openAndWait(dialog);
        chooseType(dialog, u"TXT"_s);
        QLabel* fullName = dialog.findChild<QLabel*>(u"lblRecFullName"_s);
        QVERIFY(fullName != nullptr);
        nameEdit(dialog)->setFocus();
        nameEdit(dialog)->selectAll();
        // The box is cleared and filled by key presses, so the full name has to follow every edit
        // and not just a call to setText.
        QTest::keyClick(nameEdit(dialog), Qt::Key_Delete);
        QTest::keyClicks(nameEdit(dialog), name);
        // The complete name is read from the tool tip; the visible text is only checked for being
        // there or not. An unusable name leaves both empty.
        QCOMPARE(fullName->toolTip(), shown);
        QCOMPARE(fullName->text().isEmpty(), shown.isEmpty());
        QVERIFY(!fullName->geometry().intersects(nameEdit(dialog)->geometry()));
        QVERIFY(dialog.rect().contains(fullName->geometry()));
        MessageBoxWatcher boxes;

        QTest::mouseClick(okButton(dialog), Qt::LeftButton);

        if (message.isEmpty()) {
            QVERIFY(boxes.seen().isEmpty());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.recordName(), name);
            QCOMPARE(dialog.recordHost(), host);
        } else {
            QCOMPARE(boxes.texts(), QStringList{message});
            QVERIFY(dialog.isVisible());
        }
    }

    void fullNameFollowsTheZone() {
        TFrmAddRec dialog;
        nameEdit(dialog)->setText(u"www"_s);
        QLabel* fullName = dialog.findChild<QLabel*>(u"lblRecFullName"_s);
        QCOMPARE(fullName->text(), QString());  // no zone yet, no guess
        // The name was entered before the zone was known, so setting the zone has to recompute the
        // full name, and setting another one has to replace it.
        dialog.setZoneName(u"a.test"_s);
        QCOMPARE(fullName->text(), u"www.a.test"_s);
        dialog.setZoneName(u"b.test"_s);
        QCOMPARE(fullName->text(), u"www.b.test"_s);
    }

    // A value still in its cell editor when OK is pressed is part of the record.
    void valueBeingEditedIsKept_data() {
        QTest::addColumn<bool>("byMnemonic");
        QTest::newRow("Alt+O") << true;
        QTest::newRow("click") << false;
    }
    void valueBeingEditedIsKept() {
        QFETCH(bool, byMnemonic);
        TFrmAddRec dialog;
        openAndWait(dialog);
        nameEdit(dialog)->setText(u"www"_s);
        chooseType(dialog, u"A"_s);
        QTableWidget* data = grid(dialog);
        data->setFocus();
        data->setCurrentCell(0, 1);  // moving onto a value cell opens its editor
        // The editor is a widget of its own that takes the focus from the grid. Keys are sent to
        // the focus widget because the grid itself would not pass them on as typed text.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() && QApplication::focusWidget() != data, 15000);
        QTest::keyClicks(QApplication::focusWidget(), u"192.0.2.7"_s);
        if (byMnemonic) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        } else {
            // click() does not move the focus, so the editor is not closed by losing it. The
            // dialog itself must take over the open value before it finishes.
            okButton(dialog)->click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 15000);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.values().at(0), u"192.0.2.7"_s);
    }

    void cancelWithoutCheck_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << u"button"_s;
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("close box") << u"close"_s;
    }
    void cancelWithoutCheck() {
        QFETCH(QString, how);
        TFrmAddRec dialog;
        openAndWait(dialog);
        // OK would refuse this name. Leaving the dialog by any other way must not run that check.
        nameEdit(dialog)->setText(u"bad name"_s);
        MessageBoxWatcher boxes;
        if (how == u"button"_s) {
            QTest::mouseClick(dialog.findChild<QPushButton*>(u"btnCancel"_s), Qt::LeftButton);
        } else if (how == u"escape"_s) {
            QTest::keyClick(nameEdit(dialog), Qt::Key_Escape);
        } else {
            dialog.close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 15000);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The watcher looks every 10 ms, so 50 ms give a message box that opens late the time to
        // be noticed.
        QTest::qWait(50);
        QVERIFY(boxes.seen().isEmpty());
    }

    // Each domain-name field carries the name the server will hold; other fields carry none.
    void nameFieldsShowTheStoredName_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");

        // The hint shows the name with a final dot and no zone added: "mail3" is stored as
        // "mail3.", not as a name in example.com. That difference is what the question on OK is
        // about.
        QTest::newRow("single label") << u"MX"_s << 1 << u"mail3"_s << u"mail3."_s;
        QTest::newRow("two labels") << u"MX"_s << 1 << u"mail.other"_s << u"mail.other."_s;
        QTest::newRow("absolute") << u"MX"_s << 1 << u"mx.example.org."_s << u"mx.example.org."_s;
        QTest::newRow("blanks around") << u"CNAME"_s << 0 << u" web "_s << u"web."_s;
        QTest::newRow("preference") << u"MX"_s << 0 << u"10"_s << QString();
        QTest::newRow("empty target") << u"CNAME"_s << 0 << QString() << QString();
        // An empty replacement stands for the root name, so NAPTR shows "." where an empty CNAME
        // target above shows nothing.
        QTest::newRow("empty replacement") << u"NAPTR"_s << 5 << QString() << u"."_s;
        // A blank at either end is dropped, as in " web ", but one inside makes the text no name
        // at all, so no stored name is shown.
        QTest::newRow("target with blank") << u"SRV"_s << 3 << u"a b"_s << QString();
        QTest::newRow("empty label") << u"NS"_s << 0 << u"ns..example.org"_s << QString();
        QTest::newRow("escaped dot") << u"PTR"_s << 0 << u"a\\.b"_s << u"a\\.b."_s;
        QTest::newRow("text") << u"TXT"_s << 0 << u"mail3"_s << QString();
        // Of RP's two fields only the second counts as a domain name here; the mailbox in the
        // first gets no hint.
        QTest::newRow("mail box") << u"RP"_s << 0 << u"admin"_s << QString();
        QTest::newRow("RP's TXT name") << u"RP"_s << 1 << u"info"_s << u"info."_s;
    }
    void nameFieldsShowTheStoredName() {
        QFETCH(QString, type);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TFrmAddRec dialog;
        dialog.setZoneName(u"example.com"_s);
        openAndWait(dialog);
        chooseType(dialog, type);
        grid(dialog)->item(row, 1)->setText(typed);
        // The stored name lives in a data role of its own and in the tool tip, apart from the
        // cell's text, so showing it never alters what values() returns.
        QCOMPARE(grid(dialog)->item(row, 1)->data(DataNameHints::StoredNameRole).toString(), stored);
        QCOMPARE(grid(dialog)->item(row, 1)->toolTip().contains(stored), true);
        QCOMPARE(grid(dialog)->item(row, 1)->text(), typed);  // the value itself stays as typed
    }

    void singleLabelIsQuestionedOnOk_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("value");

        // Accepting the proposal rewrites the value to the absolute "mail3.example.com.", so the
        // server cannot take it for a top-level name.
        QTest::newRow("name in the zone")
            << u"mail3"_s << u"btnUseNameInZone"_s << true << true << u"mail3.example.com."_s;
        // Keeping the name leaves the text as typed; no final dot is added to it.
        QTest::newRow("keep top-level") << u"mail3"_s << u"btnKeepTopLevelName"_s << true << true << u"mail3"_s;
        QTest::newRow("cancel") << u"mail3"_s << u"cancel"_s << true << false << u"mail3"_s;
        QTest::newRow("escape") << u"mail3"_s << u"escape"_s << true << false << u"mail3"_s;
        // A final dot says that the name is meant as it stands, so there is no question. A name of
        // two labels is not questioned either.
        QTest::newRow("final dot") << u"mail3."_s << QString() << false << true << u"mail3."_s;
        QTest::newRow("two labels") << u"mail3.example.org"_s << QString() << false << true << u"mail3.example.org"_s;
    }
    void singleLabelIsQuestionedOnOk() {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(bool, asked);
        QFETCH(bool, accepted);
        QFETCH(QString, value);
        TFrmAddRec dialog;
        dialog.setZoneName(u"example.com"_s);
        openAndWait(dialog);
        nameEdit(dialog)->setText(u"www"_s);
        chooseType(dialog, u"MX"_s);
        grid(dialog)->item(0, 1)->setText(u"10"_s);
        grid(dialog)->item(1, 1)->setText(typed);
        TopLevelNameAnswer answer(button);

        QTest::mouseClick(okButton(dialog), Qt::LeftButton);

        // Accepting closes the dialog, while Cancel and Escape in the question return to it with
        // the value unchanged.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.isVisible(), !accepted, 15000);
        if (asked) {
            // The list must hold exactly one entry: the question comes once per press of OK, and
            // it spells out both readings with their final dots.
            QCOMPARE(answer.questions, QStringList{u"mail3. is a top-level name. Did you mean mail3.example.com.?"_s});
            // Pressing Enter in the question thus chooses the name inside the zone.
            QCOMPARE(answer.defaultButton, u"btnUseNameInZone"_s);
        } else {
            QCOMPARE(answer.questions, QStringList());
        }
        QCOMPARE(dialog.values().at(1), value);
        if (accepted) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
    }

    // Tab walks name, type, every value cell in row order, then OK and Cancel; Shift+Tab walks back.
    void tabReachesEveryField() {
        TFrmAddRec dialog;
        dialog.setZoneName(u"example.com"_s);
        openAndWait(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(nameEdit(dialog)), 15000);
        QTest::keyClicks(nameEdit(dialog), u"_sip._tcp"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(types(dialog)));
        chooseType(dialog, u"SRV"_s);
        const QStringList typed{u"10"_s, u"60"_s, u"5060"_s, u"sip.example.com."_s};
        for (int row = 0; row < typed.size(); ++row) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // A focus widget whose parent is the grid's viewport is an open cell editor. Tab
            // therefore has to open the next value for typing, not just select it, and to skip the
            // caption column.
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget()->parentWidget() == grid(dialog)->viewport(), 15000);
            QCOMPARE(grid(dialog)->currentIndex(), grid(dialog)->model()->index(row, 1));
            QTest::keyClicks(QApplication::focusWidget(), typed.at(row));
        }
        // Tab in the last value leaves the grid for OK instead of starting again at the first row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(okButton(dialog)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.btnCancel));
        // The first step goes from Cancel to OK, the second back into the grid, where it must open
        // the last value (row 3) and not the first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget()->parentWidget() == grid(dialog)->viewport(), 15000);
        QCOMPARE(grid(dialog)->currentIndex(), grid(dialog)->model()->index(3, 1));
        // Each value was left by Tab alone, so moving on must store it. The last cell is open
        // again at this point and still reports its text.
        const TDataValues expected{typed.at(0), typed.at(1), typed.at(2), typed.at(3), {}, {}, {}};
        QCOMPARE(dialog.values(), expected);
    }

    // Every caption is shown whole: a long one wraps in a taller row.
    void captionsAreNotCutOff_data() {
        QTest::addColumn<QString>("type");
        QTest::newRow("LOC") << u"LOC"_s;
        QTest::newRow("ATMA") << u"ATMA"_s;
        QTest::newRow("TLSA") << u"TLSA"_s;
    }
    void captionsAreNotCutOff() {
        QFETCH(QString, type);
        TFrmAddRec dialog;
        openAndWait(dialog);
        chooseType(dialog, type);
        QTableWidget* data = grid(dialog);
        const QFontMetrics metrics(data->font());
        for (int row = 0; row < data->rowCount(); ++row) {
            const QString caption = data->item(row, 0)->text();
            // The text area of a cell: the column less the frame and margins the style draws around the text.
            const int textWidth = data->columnWidth(0) - 8;
            // The rectangle's height of 10000 is only a generous limit; what counts is the height
            // that the caption takes when wrapped to the column's text width. The row must be at
            // least that tall.
            const int needed = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, caption).height();
            QVERIFY2(data->rowHeight(row) >= needed, qPrintable(caption));
        }
        QVERIFY(data->wordWrap());
    }

    void draftFillsTheDialog() {
        TFrmAddRec dialog;
        dialog.setZoneName(u"example.com"_s);
        // Starting from LOC with its six rows shows that the draft changes the type and rebuilds
        // the grid before it fills in values.
        chooseType(dialog, u"LOC"_s);
        // MX has two fields, so the third value has no row to go into and must not come back from
        // values().
        dialog.showDraft({u"mail"_s, u"MX"_s, {u"10"_s, u"mx"_s, u"left over"_s, {}, {}, {}, {}}});
        QCOMPARE(nameEdit(dialog)->text(), u"mail"_s);
        QCOMPARE(dialog.recordType(), u"MX"_s);
        QCOMPARE(keys(dialog), QStringList({u"Preference value (0-32767)"_s, u"Mail server host name (FQDN)"_s}));
        const TDataValues expected{u"10"_s, u"mx"_s, {}, {}, {}, {}, {}};
        QCOMPARE(dialog.values(), expected);
        // Values set from a draft get the same hint as typed ones: "mx" is shown as "mx.".
        QCOMPARE(grid(dialog)->item(1, 1)->data(DataNameHints::StoredNameRole).toString(), u"mx."_s);
    }

    void everythingKeptBetweenOpenings() {
        TFrmAddRec dialog;
        openAndWait(dialog);
        nameEdit(dialog)->setText(u"mail"_s);
        chooseType(dialog, u"MX"_s);
        grid(dialog)->item(0, 1)->setText(u"10"_s);
        // The final dot keeps the top-level name question away, so OK closes the dialog without a
        // box that nobody would answer here.
        grid(dialog)->item(1, 1)->setText(u"mx.example.org."_s);
        QTest::mouseClick(okButton(dialog), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());

        // The same object is opened again. Name, type and values are all still there, and OK
        // accepts them a second time without any new input.
        openAndWait(dialog);
        QCOMPARE(nameEdit(dialog)->text(), u"mail"_s);
        QCOMPARE(dialog.recordType(), u"MX"_s);
        const TDataValues expected{u"10"_s, u"mx.example.org."_s, {}, {}, {}, {}, {}};
        QCOMPARE(dialog.values(), expected);
        QTest::mouseClick(okButton(dialog), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TstFrmAddRec)
#include "tst_frmaddrec.moc"
