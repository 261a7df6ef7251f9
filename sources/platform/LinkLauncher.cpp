/*
 * Turns a caption into a web address and hands it to the system's browser launcher. LaunchLink()
 * asks AcceptedUrl(), which trims the text, refuses blanks, quotes and control characters inside
 * it, and lets QUrl check the rest; an empty result means refused. What is started is the
 * re-encoded URL, not the caption's own text. A launcher set for tests takes the place of the
 * process start.
 */
#include "platform/LinkLauncher.h"

#include <QProcess>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

LinkLauncher::Launcher& testLauncher() {
    static LinkLauncher::Launcher launcher;
    return launcher;
}

bool isBlankOrControl(QChar c) {
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control || c.isSpace();
}

// A link must not carry anything that a command line or a URL parser could read as a separator.
bool hasInnerBlankQuoteOrControl(const QString& text) {
    for (const QChar c : text) {
        if (isBlankOrControl(c) || c == u'"') {
            return true;
        }
    }
    return false;
}

// The caption without leading and trailing blanks and control characters.
QString trimLink(const QString& caption) {
    qsizetype first = 0;
    qsizetype last = caption.size();
    while (first < last && isBlankOrControl(caption.at(first))) {
        ++first;
    }
    while (last > first && isBlankOrControl(caption.at(last - 1))) {
        --last;
    }
    return caption.mid(first, last - first);
}

void startBrowser(const QString& url) {
#if defined(Q_OS_WIN)
    const QString program = u"rundll32.exe"_s;
    const QStringList args{u"url.dll,FileProtocolHandler"_s, url};
#elif defined(Q_OS_MACOS)
    const QString program = u"open"_s;
    const QStringList args{url};
#else
    const QString program = u"xdg-open"_s;
    const QStringList args{url};
#endif
    // An empty std::function tests false, so the real start below is used until a launcher is set.
    if (const auto& launcher = testLauncher()) {
        launcher(program, args);
        return;
    }
    QProcess::startDetached(program, args);
}

}  // namespace

QString LinkLauncher::AcceptedUrl(const QString& caption) {
    const QString link = trimLink(caption);
    if (link.isEmpty() || hasInnerBlankQuoteOrControl(link)) {
        return {};
    }
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty()) {
        return {};
    }
    if (!link.startsWith(scheme + u"://"_s, Qt::CaseInsensitive)) {
        return {};
    }
    // The fully encoded form is plain ASCII, with other characters of the path percent-encoded.
    return url.toString(QUrl::FullyEncoded);
}

bool LinkLauncher::LaunchLink(const QString& caption) {
    const QString url = AcceptedUrl(caption);
    if (url.isEmpty()) {
        return false;
    }
    startBrowser(url);
    return true;
}

void LinkLauncher::setLauncherForTests(Launcher launcher) {
    testLauncher() = std::move(launcher);
}

}  // namespace platform
