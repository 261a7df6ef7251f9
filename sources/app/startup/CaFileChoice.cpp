/*
 * Keeps one authorities object for its whole life and changes only the extra file in it. Whoever
 * holds the result of authorities() shares that very object, so a change reaches them without a
 * new hand-over. choose() and forget() also write the remembered setting, applyForThisRun() leaves
 * it alone, and applyRemembered() reads it back.
 */
#include "app/startup/CaFileChoice.h"

#include "app/startup/WindowSettings.h"
#include "platform/TrustedAuthorities.h"
#include "platform/WindowAuthorities.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

using namespace Qt::StringLiterals;

CaFileChoice::CaFileChoice() : m_authorities(std::make_shared<platform::WindowAuthorities>()) {
    m_authorities->setExtraFile(WindowSettings::caFile());
}

std::shared_ptr<const platform::WindowAuthorities> CaFileChoice::authorities() const {
    return m_authorities;
}

void CaFileChoice::applyForThisRun(const QString& path) {
    m_authorities->setExtraFile(path);
}

void CaFileChoice::applyRemembered() {
    m_authorities->setExtraFile(WindowSettings::caFile());
}

bool CaFileChoice::choose(QWidget* parent) {
    // Passing the file in use, not just its folder, lets the dialog start with that file selected.
    const QString start = current().isEmpty() ? QDir::homePath() : current();
    const QString chosen = QFileDialog::getOpenFileName(parent, u"Choose the CA File for Secure Connections"_s, start,
                                                        u"Certificates (*.pem *.crt *.cer);;All files (*)"_s);
    if (chosen.isEmpty()) {
        return false;
    }
    // Absolute, because the remembered path is used in later runs, which may have another working
    // directory.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    // An empty answer means that the file can serve. The check comes before any change, so a
    // refusal leaves both the file in use and the remembered one alone.
    const QString problem = platform::TrustedAuthorities::problemWithFile(path);
    if (!problem.isEmpty()) {
        QMessageBox::warning(
            parent, u"CA File"_s,
            u"The file '%1' cannot serve as CA file: %2.\n\nThe CA file in use stays as it was."_s.arg(path, problem));
        return false;
    }
    m_authorities->setExtraFile(path);
    WindowSettings::rememberCaFile(path);
    return true;
}

void CaFileChoice::forget() {
    // The empty path stands for no extra file, in the object as in the setting.
    m_authorities->setExtraFile({});
    WindowSettings::rememberCaFile({});
}

QString CaFileChoice::current() const {
    return m_authorities->extraFile();
}

QString CaFileChoice::describe() const {
    const QString file = current();
    return file.isEmpty() ? u"Secure connections trust the system's certificate authorities"_s
                          : u"Secure connections trust the system's certificate authorities and those in "_s + file;
}
