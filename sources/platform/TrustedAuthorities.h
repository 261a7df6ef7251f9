#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform {

class WindowAuthorities;

// The certificate authorities that secure connections trust: the system's, plus a file of the user's own (PEM
// certificates, for a private authority that signed a server's certificate). It stands in for the certificate
// store that a platform keeps for its programs. Each window's worker trusts the file of its own window (bound to
// its thread); a thread that no window owns trusts the file of the process. Thread-safe.
class TrustedAuthorities {
public:
    // The process's file, for threads bound to no window. An empty path trusts the system's authorities alone.
    static void setExtraFile(const QString& path);
    static QString extraFile();

    // The calls made on this thread from now on trust the file of these authorities (null: the process's again).
    static void bindToThisThread(std::shared_ptr<const WindowAuthorities> authorities);
    // The file that the calls on this thread trust: the bound window's, else the process's.
    static QString extraFileOfThisThread();

    // Why the file cannot serve as authorities, in words for the user ("it is a folder", "it holds no PEM
    // certificate", the system's reason it cannot be read); empty when it can.
    static QString problemWithFile(const QString& path);
    // The file's content; empty, with *problem set as problemWithFile() would say it, when it cannot serve.
    static QByteArray readFile(const QString& path, QString* problem);
};

}  // namespace platform
