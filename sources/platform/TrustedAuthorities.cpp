/*
 * Decides which extra certificate file the calling thread trusts, and reads such a file. The
 * process's path is shared under g_mutex, while each thread holds its own binding to a window's
 * authorities, which goes first. readFile() does the checks, and problemWithFile() runs it only
 * for its message.
 */
#include "platform/TrustedAuthorities.h"

#include "platform/WindowAuthorities.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// A bundle of authorities this large is no certificate file: a wrong choice must not be read whole.
constexpr qint64 LargestFile = 16 * 1024 * 1024;

std::mutex g_mutex;
QString g_extraFile;  // guarded by g_mutex
thread_local std::shared_ptr<const WindowAuthorities> t_bound;

}  // namespace

void TrustedAuthorities::setExtraFile(const QString& path) {
    const std::lock_guard lock(g_mutex);
    g_extraFile = path;
}

QString TrustedAuthorities::extraFile() {
    const std::lock_guard lock(g_mutex);
    return g_extraFile;
}

void TrustedAuthorities::bindToThisThread(std::shared_ptr<const WindowAuthorities> authorities) {
    t_bound = std::move(authorities);
}

QString TrustedAuthorities::extraFileOfThisThread() {
    // A bound window with an empty path yields that empty path; the process's file is not used
    // instead.
    return t_bound ? t_bound->extraFile() : extraFile();
}

QString TrustedAuthorities::problemWithFile(const QString& path) {
    QString problem;
    readFile(path, &problem);
    return problem;
}

QByteArray TrustedAuthorities::readFile(const QString& path, QString* problem) {
    problem->clear();
    const QFileInfo info(path);
    if (info.isDir()) {
        *problem = u"it is a folder"_s;
        return {};
    }
    // A missing file passes here and fails in open(), which supplies the reason.
    if (info.exists() && info.size() > LargestFile) {
        *problem = u"it is larger than any file of certificates"_s;
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = file.errorString();
        return {};
    }
    // The limit holds here too, should the file have grown since size() was asked.
    QByteArray content = file.read(LargestFile);
    if (!content.contains("-----BEGIN CERTIFICATE-----")) {
        *problem = u"it holds no certificate in PEM form (-----BEGIN CERTIFICATE-----)"_s;
        return {};
    }
    return content;
}

}  // namespace platform
