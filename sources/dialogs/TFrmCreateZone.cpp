/*
 * Collects a zone name and an IP text, and closes with OK only when both pass their checks. Key
 * presses in either edit go through eventFilter and discardsKeyPress to the character filter of
 * that edit. The OK button then checks the whole texts again by regular expression, because text
 * can also get into an edit without a key press. A failed check shows a message and leaves the
 * dialog open with its texts.
 */
#include "dialogs/TFrmCreateZone.h"

#include "dialogs/DialogLayout.h"
#include "dialogs/WindowLook.h"
#include "platform/TRegExpr.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Compares code units instead of asking QChar::isLetter, which would also accept letters beyond
// ASCII such as "é".
bool isAsciiLetterOrDigit(QChar key) {
    const char16_t c = key.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

constexpr char16_t Backspace = 8;

// Keys that never reach the key filters: the dialog keys (Enter, Escape, Tab) and the editing keys, whose text on
// some platforms is a control character although they type nothing.
bool bypassesKeyFilter(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            return true;
        default:
            return false;
    }
}

}  // namespace

TFrmCreateZone::TFrmCreateZone(QWidget* parent) : QDialog(parent, WindowLook::dialogFlags()) {
    WindowLook::setUpDialog(*this, u"FrmCreateZone"_s, u"Create new zone"_s);
    // Fits the positions set in createControls: the edits end at 75 + 230 = 305 and the buttons at
    // 72 + 25 = 97, which leaves 8 pixels at the right and at the bottom.
    setFixedSize(313, 105);
    createControls();
}

void TFrmCreateZone::createControls() {
    edtZone = new QLineEdit(this);
    edtZone->setObjectName(u"edtZone"_s);
    edtZone->setGeometry(75, 8, 230, 21);
    edtIP = new QLineEdit(this);
    edtIP->setObjectName(u"edtIP"_s);
    edtIP->setGeometry(75, 35, 230, 21);
    for (QLineEdit* edit : {edtZone, edtIP}) {
        // Every typed character has to pass the key filter, so composed input is switched off.
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        edit->installEventFilter(this);
    }

    lblZone = new QLabel(u"&Zone name"_s, this);
    lblZone->setObjectName(u"lblZone"_s);
    lblZone->setGeometry(16, 8, 53, 13);
    // The buddy makes the label's mnemonic work: Alt+Z moves the focus to the edit.
    lblZone->setBuddy(edtZone);
    lblIP = new QLabel(u"&IP for NS"_s, this);
    lblIP->setObjectName(u"lblIP"_s);
    lblIP->setGeometry(16, 35, 43, 13);
    lblIP->setBuddy(edtIP);
    DialogLayout::fitLabelColumn({{lblZone, edtZone}, {lblIP, edtIP}});

    btnOk = new QPushButton(u"&OK"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setGeometry(78, 72, 75, 25);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &TFrmCreateZone::btnOkClick);
    btnCancel = new QPushButton(u"&Cancel"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setGeometry(159, 72, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(edtZone, edtIP);
    setTabOrder(edtIP, btnOk);
    setTabOrder(btnOk, btnCancel);
}

QString TFrmCreateZone::zoneName() const {
    return edtZone->text();
}

QString TFrmCreateZone::ipText() const {
    return edtIP->text();
}

bool TFrmCreateZone::edtZoneKeyPress(QChar key) {
    return key.unicode() == Backspace || key == u'-' || key == u'.' || isAsciiLetterOrDigit(key);
}

bool TFrmCreateZone::edtIPKeyPress(QChar key) {
    const char16_t c = key.unicode();
    return c == Backspace || c == u'.' || (c >= u'0' && c <= u'9');
}

bool TFrmCreateZone::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == edtZone || watched == edtIP)) {
        // Returning true stops the event before the edit sees it. The cast relies on the
        // comparison above, which admits only the two edits.
        return discardsKeyPress(static_cast<QLineEdit*>(watched), static_cast<QKeyEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

bool TFrmCreateZone::discardsKeyPress(const QLineEdit* edit, const QKeyEvent* event) const {
    if (bypassesKeyFilter(event->key())) {
        return false;
    }
    const QString typed = event->text();
    const auto letsThrough = edit == edtZone ? &TFrmCreateZone::edtZoneKeyPress : &TFrmCreateZone::edtIPKeyPress;
    // One refused character discards the whole key press. A key without text, such as an arrow
    // key, passes because all_of is true for an empty range.
    return !std::all_of(typed.cbegin(), typed.cend(), letsThrough);
}

// Reports one problem at a time, the zone name first; accept() is reached only when both checks
// pass.
void TFrmCreateZone::btnOkClick() {
    if (!zoneNameIsValid()) {
        showCheckError(u"Wrong zone name!"_s);
        return;
    }
    if (!ipTextIsValid()) {
        showCheckError(u"Wrong IP!"_s);
        return;
    }
    accept();
}

bool TFrmCreateZone::zoneNameIsValid() const {
    // The "+" makes an empty name fail.
    platform::TRegExpr check(uR"(^([a-zA-Z\d\-\.]+)$)"_s);
    // "$" also matches before a final line break; the whole text has to be the match.
    return check.Exec(zoneName()) && check.Match() == zoneName();
}

bool TFrmCreateZone::ipTextIsValid() const {
    // Unanchored on purpose: the address only has to occur somewhere; the server side checks it in full.
    platform::TRegExpr check(uR"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})"_s);
    return check.Exec(ipText());
}

void TFrmCreateZone::showCheckError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, u"Error"_s, text, QMessageBox::Ok, this);
    box.exec();
}

void TFrmCreateZone::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnScreen();
}

// Runs at every show, so a dialog that was moved opens centred again. It centres the frame, title
// bar included, in the area left free by task bars: a 320 by 140 frame in a 1920 by 1040 area at
// the origin goes to 800, 450.
void TFrmCreateZone::centreOnScreen() {
    const QScreen* target = parentWidget() ? parentWidget()->screen() : screen();
    if (!target) {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(target->availableGeometry().center());
    move(frame.topLeft());
}
