#pragma once

#include "dnssec/KeyActionCheck.h"

#include <QCoreApplication>
#include <QString>

class QWidget;

// Puts what KeyActionCheck found to the user before a change to a zone's keys or signing goes out: a refusal is
// shown and nothing is sent; a confirmation is one question; a second confirmation is a further question whose
// default is No, so that only an explicit answer makes a zone bogus.
class KeyActionQuestions {
    Q_DECLARE_TR_FUNCTIONS(KeyActionQuestions)

public:
    // True when the change is to go out. title names the change ("Remove key").
    static bool ask(QWidget* parent, const QString& title, const dnssec::KeyActionCheck::Result& result);
};
