/*
 * Drives the zone dialog through its widgets, found by object name, and checks layout, key
 * filtering, the check on OK and the ways of closing. Input is guarded at two levels: single keys
 * are filtered while typing, and the whole texts are checked when OK is pressed. The tests reach
 * the second level by calling setText, which skips the key filters. Each test creates its own
 * dialog, so none depends on another's state; tests that need focus or a visible window open it
 * first and wait until it is active.
 */
#include "MessageBoxWatcher.h"
#include "dialogs/TFrmCreateZone.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Sends one key press and release as typing would, with the text the platform attaches to the key.
void typeKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // sendEvent delivers at once and leaves ownership with the caller, so the events can live on
    // the stack and the edit's text can be compared as soon as this returns. It also needs no
    // focus or visible window.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// The widget that Tab moves to from widget: the next one in the focus chain that takes focus by Tab.
QWidget* nextTabStop(QWidget* widget) {
    QWidget* next = widget->nextInFocusChain();
    // The focus chain is a ring that also holds labels and the dialog itself, hence the test for
    // the Tab bit. Coming back to the start ends the loop, and the widget itself is then returned.
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus)) {
        next = next->nextInFocusChain();
    }
    return next;
}

}  // namespace

class TstFrmCreateZone : public QObject {
    Q_OBJECT

private:
    // Yields null when no line edit has that object name, so renaming a control in the dialog
    // breaks these tests.
    static QLineEdit* edit(TFrmCreateZone& dialog, const QString& name) { return dialog.findChild<QLineEdit*>(name); }

    static void openAndWait(TFrmCreateZone& dialog) {
        // open() returns at once, whereas exec() would block the test in its own event loop.
        // Waiting for activation matters because focus changes and key handling depend on the
        // active window.
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }

private slots:
    void controlsNamedAndOrdered() {
        TFrmCreateZone dialog;
        QCOMPARE(dialog.objectName(), u"FrmCreateZone"_s);
        QCOMPARE(dialog.windowTitle(), u"Create new zone"_s);
        QCOMPARE(dialog.size(), QSize(313, 105));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());

        auto* zone = edit(dialog, u"edtZone"_s);
        auto* ip = edit(dialog, u"edtIP"_s);
        auto* ok = dialog.findChild<QPushButton*>(u"btnOk"_s);
        auto* cancel = dialog.findChild<QPushButton*>(u"btnCancel"_s);
        QVERIFY(zone && ip && ok && cancel);
        QVERIFY(zone->text().isEmpty() && ip->text().isEmpty());
        QCOMPARE(dialog.findChild<QLabel*>(u"lblZone"_s)->text(), u"&Zone name"_s);
        QCOMPARE(dialog.findChild<QLabel*>(u"lblZone"_s)->buddy(), zone);
        QCOMPARE(dialog.findChild<QLabel*>(u"lblIP"_s)->text(), u"&IP for NS"_s);
        QCOMPARE(dialog.findChild<QLabel*>(u"lblIP"_s)->buddy(), ip);
        QCOMPARE(ok->text(), u"&OK"_s);
        QVERIFY(ok->isDefault());
        QCOMPARE(cancel->text(), u"&Cancel"_s);

        QCOMPARE(nextTabStop(zone), ip);
        QCOMPARE(nextTabStop(ip), ok);
        QCOMPARE(nextTabStop(ok), cancel);
    }

    // QtTest runs keyFilters once per row. Each row sends one key to one edit; a refused key
    // leaves the starting text unchanged, an accepted one appends to it or, for backspace,
    // shortens it.
    void keyFilters_data() {
        QTest::addColumn<QString>("editName");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");  // the edit started as "ab" or "1.2", cursor at the end
        const int none = Qt::NoModifier;
        const QString zone = u"edtZone"_s;
        QTest::newRow("zone: lower letter") << zone << int(Qt::Key_X) << none << u"x"_s << u"abx"_s;
        QTest::newRow("zone: upper letter") << zone << int(Qt::Key_Z) << int(Qt::ShiftModifier) << u"Z"_s << u"abZ"_s;
        QTest::newRow("zone: digit") << zone << int(Qt::Key_7) << none << u"7"_s << u"ab7"_s;
        QTest::newRow("zone: hyphen") << zone << int(Qt::Key_Minus) << none << u"-"_s << u"ab-"_s;
        QTest::newRow("zone: dot") << zone << int(Qt::Key_Period) << none << u"."_s << u"ab."_s;
        // Backspace carries the control character \b as its text, so a filter going by text alone
        // has to let it pass, unlike the Ctrl+B row below.
        QTest::newRow("zone: backspace") << zone << int(Qt::Key_Backspace) << none << u"\b"_s << u"a"_s;
        QTest::newRow("zone: blank") << zone << int(Qt::Key_Space) << none << u" "_s << u"ab"_s;
        QTest::newRow("zone: underscore") << zone << int(Qt::Key_Underscore) << none << u"_"_s << u"ab"_s;
        QTest::newRow("zone: asterisk") << zone << int(Qt::Key_Asterisk) << none << u"*"_s << u"ab"_s;
        QTest::newRow("zone: accented letter") << zone << int(Qt::Key_Eacute) << none << u"\u00e9"_s << u"ab"_s;
        QTest::newRow("zone: control character")
            << zone << int(Qt::Key_B) << int(Qt::ControlModifier) << u"\u0002"_s << u"ab"_s;
        const QString ip = u"edtIP"_s;
        QTest::newRow("ip: digit") << ip << int(Qt::Key_3) << none << u"3"_s << u"1.23"_s;
        QTest::newRow("ip: dot") << ip << int(Qt::Key_Period) << none << u"."_s << u"1.2."_s;
        QTest::newRow("ip: backspace") << ip << int(Qt::Key_Backspace) << none << u"\b"_s << u"1."_s;
        QTest::newRow("ip: letter") << ip << int(Qt::Key_A) << none << u"a"_s << u"1.2"_s;
        QTest::newRow("ip: hyphen") << ip << int(Qt::Key_Minus) << none << u"-"_s << u"1.2"_s;
        QTest::newRow("ip: blank") << ip << int(Qt::Key_Space) << none << u" "_s << u"1.2"_s;
        QTest::newRow("ip: colon") << ip << int(Qt::Key_Colon) << none << u":"_s << u"1.2"_s;
        // U+0663 counts as a digit in Unicode, so QChar::isDigit would accept it; the row demands
        // that only ASCII 0 to 9 pass. Key code 0 leaves the text as the only thing to judge by.
        QTest::newRow("ip: arabic digit") << ip << 0 << none << u"\u0663"_s << u"1.2"_s;
        QTest::newRow("ip: control character")
            << ip << int(Qt::Key_B) << int(Qt::ControlModifier) << u"\u0002"_s << u"1.2"_s;
    }
    void keyFilters() {
        QFETCH(QString, editName);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TFrmCreateZone dialog;
        QLineEdit* target = edit(dialog, editName);
        target->setText(editName == u"edtZone"_s ? u"ab"_s : u"1.2"_s);
        typeKey(target, key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(target->text(), expected);
    }

    // Keys that type nothing keep working although the filters refuse control characters.
    void editingKeysWork() {
        TFrmCreateZone dialog;
        QLineEdit* zone = edit(dialog, u"edtZone"_s);
        zone->setText(u"abc"_s);
        // The text goes from "abc" to "bc" by Home and Delete, to "b-c" by Right and a hyphen, and
        // to "b-" by End and Backspace.
        QTest::keyClick(zone, Qt::Key_Home);
        QTest::keyClick(zone, Qt::Key_Delete);
        QCOMPARE(zone->text(), u"bc"_s);
        QTest::keyClick(zone, Qt::Key_Right);
        QTest::keyClick(zone, Qt::Key_Minus);
        QCOMPARE(zone->text(), u"b-c"_s);
        QTest::keyClick(zone, Qt::Key_End);
        QTest::keyClick(zone, Qt::Key_Backspace);
        QCOMPARE(zone->text(), u"b-"_s);
    }

    void checkOnOk_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("message");  // empty: the dialog closes with OK
        const QString badName = u"Wrong zone name!"_s;
        const QString badIp = u"Wrong IP!"_s;
        QTest::newRow("good") << u"example.com"_s << u"192.168.0.1"_s << QString();
        QTest::newRow("empty name") << QString() << u"10.0.0.1"_s << badName;
        QTest::newRow("lone dot") << u"."_s << u"10.0.0.1"_s << QString();
        QTest::newRow("lone hyphen") << u"-"_s << u"10.0.0.1"_s << QString();
        QTest::newRow("two dots in a row") << u"a..b"_s << u"10.0.0.1"_s << QString();
        QTest::newRow("blank in name") << u"my zone"_s << u"10.0.0.1"_s << badName;
        QTest::newRow("underscore in name") << u"my_zone"_s << u"10.0.0.1"_s << badName;
        // A regular expression ending in $ would also match before a final line break, so this row
        // guards the anchoring of the name check.
        QTest::newRow("line break after name") << u"zone\n"_s << u"10.0.0.1"_s << badName;
        QTest::newRow("empty address") << u"zone"_s << QString() << badIp;
        QTest::newRow("three groups") << u"zone"_s << u"10.0.1"_s << badIp;
        QTest::newRow("digits without dots") << u"zone"_s << u"1234"_s << badIp;
        QTest::newRow("four groups too long") << u"zone"_s << u"1.2.3.4444"_s << QString();
        QTest::newRow("nines") << u"zone"_s << u"999.999.999.999"_s << QString();
        QTest::newRow("five groups") << u"zone"_s << u"1.2.3.4.5"_s << QString();
        QTest::newRow("address then text") << u"zone"_s << u"1.2.3.4 a"_s << QString();
        QTest::newRow("address with blanks kept") << u"zone"_s << u" 1.2.3.4 "_s << QString();
        // The name is checked before the address and the first failure ends the check, so one box
        // appears, not two.
        QTest::newRow("both bad: name only") << u"bad name"_s << u"bad"_s << badName;
    }
    void checkOnOk() {
        QFETCH(QString, zone);
        QFETCH(QString, ip);
        QFETCH(QString, message);
        TFrmCreateZone dialog;
        openAndWait(dialog);
        edit(dialog, u"edtZone"_s)->setText(zone);
        edit(dialog, u"edtIP"_s)->setText(ip);
        // Must exist before the click, so that a box raised while the click is being handled is
        // recorded. The results are read right after the click, without waiting.
        MessageBoxWatcher boxes;

        QTest::mouseClick(dialog.findChild<QPushButton*>(u"btnOk"_s), Qt::LeftButton);

        if (message.isEmpty()) {
            QVERIFY(boxes.seen().isEmpty());
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            // Both getters return the text exactly as entered; the row with blanks around the
            // address would fail if it were trimmed.
            QCOMPARE(dialog.zoneName(), zone);
            QCOMPARE(dialog.ipText(), ip);
            return;
        }
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.seen().first().title, u"Error"_s);
        QCOMPARE(boxes.seen().first().icon, QMessageBox::Critical);
        QCOMPARE(boxes.seen().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // After a refusal the dialog stays open with both texts untouched, so the user can correct
        // them.
        QVERIFY(dialog.isVisible());
        QCOMPARE(edit(dialog, u"edtZone"_s)->text(), zone);
        QCOMPARE(edit(dialog, u"edtIP"_s)->text(), ip);
    }

    void enterPressesOk() {
        TFrmCreateZone dialog;
        openAndWait(dialog);
        QLineEdit* zone = edit(dialog, u"edtZone"_s);
        zone->setFocus();
        QTest::keyClicks(zone, u"example.org"_s);
        QTest::keyClick(zone, Qt::Key_Tab);
        // The next keys go to whichever widget has the focus, so the address would end up in the
        // zone edit if typing began before Tab had taken effect.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), edit(dialog, u"edtIP"_s), 15000);
        QTest::keyClicks(QApplication::focusWidget(), u"127.0.0.1"_s);
        MessageBoxWatcher boxes;
        // Return is sent to the address edit, not to the button; it reaches OK because OK is the
        // dialog's default button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 15000);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(boxes.seen().isEmpty());
        QCOMPARE(dialog.zoneName(), u"example.org"_s);
        QCOMPARE(dialog.ipText(), u"127.0.0.1"_s);
    }

    void cancelWithoutCheck_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << u"button"_s;
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("close box") << u"close"_s;
    }
    void cancelWithoutCheck() {
        QFETCH(QString, how);
        TFrmCreateZone dialog;
        openAndWait(dialog);
        // This name would bring up "Wrong zone name!" if any way of cancelling ran the check, so
        // the absence of a box proves that it was skipped.
        edit(dialog, u"edtZone"_s)->setText(u"bad name"_s);
        MessageBoxWatcher boxes;
        if (how == u"button"_s) {
            QTest::mouseClick(dialog.findChild<QPushButton*>(u"btnCancel"_s), Qt::LeftButton);
        } else if (how == u"escape"_s) {
            QTest::keyClick(edit(dialog, u"edtZone"_s), Qt::Key_Escape);
        } else {
            dialog.close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 15000);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Gives a box opened late, from a queued event, time to show up before the test concludes
        // that there was none.
        QTest::qWait(50);
        QVERIFY(boxes.seen().isEmpty());
    }

    void textsKeptBetweenOpenings() {
        TFrmCreateZone dialog;
        openAndWait(dialog);
        edit(dialog, u"edtZone"_s)->setText(u"first.example"_s);
        edit(dialog, u"edtIP"_s)->setText(u"10.1.2.3"_s);
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"btnOk"_s), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());

        // Opens the same object again: OK only hid the dialog, and opening it must not clear the
        // edits. A caller wanting empty fields needs a new dialog or has to clear them.
        openAndWait(dialog);
        QCOMPARE(edit(dialog, u"edtZone"_s)->text(), u"first.example"_s);
        QCOMPARE(edit(dialog, u"edtIP"_s)->text(), u"10.1.2.3"_s);
        dialog.reject();
    }
};

// The Q_OBJECT class is defined in this .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TstFrmCreateZone)
#include "tst_frmcreatezone.moc"
