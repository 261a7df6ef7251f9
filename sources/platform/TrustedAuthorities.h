#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The certificate authorities that secure connections trust: the system's, plus a file of the user's own (PEM
// certificates, for a private authority that signed a server's certificate). It stands in for the certificate
// store that a platform keeps for its programs. Thread-safe: the window sets it, the worker's calls read it.
class TrustedAuthorities {
public:
    // An empty path trusts the system's authorities alone.
    static void setExtraFile(const QString& path);
    static QString extraFile();

    // Why the file cannot serve as authorities, in words for the user ("it is a folder", "it holds no PEM
    // certificate", the system's reason it cannot be read); empty when it can.
    static QString problemWithFile(const QString& path);
    // The file's content; empty, with *problem set as problemWithFile() would say it, when it cannot serve.
    static QByteArray readFile(const QString& path, QString* problem);
};

}  // namespace platform
