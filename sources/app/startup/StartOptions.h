#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TFrmMain;

// The command line. The connection values it gives fill the connection bar over the remembered ones; --connect
// presses Connect once the window shows. --help, --version and every error are answered before any window (and
// without a display): the program prints text() and ends with exitCode().
class StartOptions {
public:
    enum class Outcome { OpenWindow, PrintHelp, PrintVersion, Refuse };

    // arguments as main() gets them, the program first. Reads the key file, if one is named.
    static StartOptions parse(const QStringList& arguments);
    static QStringList argumentsOf(int argc, const char* const* argv);

    Outcome outcome() const { return m_outcome; }
    // The help text, the version line, or the one line that says what is wrong; empty for OpenWindow.
    const QString& text() const { return m_text; }
    int exitCode() const { return m_outcome == Outcome::Refuse ? 2 : 0; }
    // Prints text() (an error to standard error, anything else to standard output) and returns exitCode().
    int answer() const;

    // The saved server profile chosen, under its own spelling; checked to exist.
    const std::optional<QString>& profile() const { return m_profile; }
    const std::optional<QString>& server() const { return m_server; }
    const std::optional<QString>& port() const { return m_port; }
    const std::optional<qint32>& groupId() const { return m_groupId; }
    const std::optional<QString>& key() const { return m_key; }
    // Absolute; checked to hold certificates.
    const std::optional<QString>& caFile() const { return m_caFile; }
    bool connectAtStart() const { return m_connect; }

    // Chooses the profile, then fills what the other options give into the window's boxes and the worker's group, and
    // trusts the CA file for this run over the remembered one. With --connect the press is queued: it comes from the
    // event loop, after the window has shown, through the button's own handler.
    void applyTo(TFrmMain& window) const;

private:
    static StartOptions refused(const QString& programName, const QString& message);
    static std::optional<QString> readKeyFile(const QString& path, QString* error);
    static QString helpText(const QString& programName, const QString& parserHelp);

    Outcome m_outcome = Outcome::OpenWindow;
    QString m_text;
    std::optional<QString> m_profile;
    std::optional<QString> m_server;
    std::optional<QString> m_port;
    std::optional<qint32> m_groupId;
    std::optional<QString> m_key;
    std::optional<QString> m_caFile;
    bool m_connect = false;
};
