/*
 * Turns the verdict of a key check into message boxes and one yes or no for the caller. ask()
 * picks the boxes by verdict and blocks until the user has answered; question() shows a single one
 * and reports whether Yes was pressed.
 */
#include "app/dnssec/KeyActionQuestions.h"

#include <QAbstractButton>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

bool question(QWidget* parent, const QString& name, const QString& title, const QString& text,
              QMessageBox::StandardButton defaultButton, const QString& yesCaption) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(name);
    box.setDefaultButton(defaultButton);
    // Escape and closing the box count as No, whichever button is the default.
    box.setEscapeButton(QMessageBox::No);
    if (!yesCaption.isEmpty()) {
        box.button(QMessageBox::Yes)->setText(yesCaption);
    }
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

bool KeyActionQuestions::ask(QWidget* parent, const QString& title, const dnssec::KeyActionCheck::Result& result) {
    using Verdict = dnssec::KeyActionCheck::Verdict;
    switch (result.verdict) {
        case Verdict::Proceed:
            return true;
        case Verdict::Refuse: {
            QMessageBox box(QMessageBox::Information, title, result.message, QMessageBox::Ok, parent);
            box.setObjectName(u"RefusedDnssecChange"_s);
            box.setWindowModality(Qt::ApplicationModal);
            box.exec();
            return false;
        }
        case Verdict::Confirm:
            return question(parent, u"ConfirmDnssecChange"_s, title, result.message + u"\n\n"_s + tr("Go on?"),
                            QMessageBox::Yes, {});
        // The && keeps the second box from appearing after a No to the first. Pressing Enter twice
        // ends in No, because the default changes from Yes to No between the two.
        case Verdict::ConfirmTwice:
            return question(parent, u"ConfirmDnssecChange"_s, title, result.message + u"\n\n"_s + tr("Go on?"),
                            QMessageBox::Yes, {}) &&
                   question(parent, u"ConfirmDnssecChangeAgain"_s, title, result.secondMessage, QMessageBox::No,
                            tr("&Yes, all the same"));
    }
    // Reached only by a value outside the cases above, and then the change does not go out.
    return false;
}
