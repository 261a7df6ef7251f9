#pragma once

#include "app/profiles/FrmServers.h"
#include "app/profiles/ProfileKeys.h"

#include <QObject>
#include <QPointer>

#include <functional>

class CaFileChoice;
class MainWindowLayout;
class StatusNote;
class QWidget;

// The main window's server profiles: the chooser in the connection bar, File > Servers..., and what a profile does
// at Connect. Choosing a profile fills the boxes (server, port, group), the CA file and the remembered key, and
// tells the window which profile it works with; the boxes stay free to edit. The profile a connect succeeded with is
// offered at the next start.
class ProfileCommands : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void(const QString&, bool)> setProfile;  // the window's profile (name, read-only); "" for none
        std::function<void(qint32)> useGroupId;                // the group box and the group the next connect lists
        std::function<void(quint16)> useDnsPort;               // where checks over DNS ask the server
        std::function<void(const QString&)> log;               // a line in the window's log
        std::function<void()> pressConnect;                    // Connect, as the button does
    };

    // caFile: the window's own; a profile's CA file is trusted by this window alone.
    ProfileCommands(QWidget& window, MainWindowLayout& ui, StatusNote& status, CaFileChoice& caFile, Hooks hooks);
    ~ProfileCommands() override;

    // Chooses the profile as the chooser does; false, changing nothing, when there is none of that name.
    bool choose(const QString& name);
    // The profile chosen; empty for "(no profile)".
    const QString& current() const { return m_current; }
    // On start-up: the profile of the last connect that succeeded, if it was made with one.
    void offerLastUsed();

    // Before a connect: false when it must not go ahead (the profile's CA file cannot serve, the profile's key is
    // neither there nor typed), saying why; while the key is still being read, Connect is pressed once it is there.
    bool mayConnect();
    // After a connect succeeded: the profile is the one to offer next time, and a key typed for a profile that
    // remembers its key goes to the secret store.
    void connected();

    // The servers window once opened; nullptr before.
    FrmServers* serversWindow() const { return m_servers; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillChooser();
    void chosenInChooser(int index);
    void chooseNone();
    void fillFrom(const QString& name, bool rememberKey);
    void keyRead(quint64 read, const ProfileKeys::Answer& answer);
    void openServers();
    void profilesChanged(const QString& renamedFrom, const QString& renamedTo);
    void useCaFile(const QString& caFile);
    void tell(const QString& text);

    QWidget& m_window;
    MainWindowLayout& m_ui;
    StatusNote& m_status;
    CaFileChoice& m_caFile;
    Hooks m_hooks;
    QString m_current;
    QString m_keyFromStore;  // the key the store gave for the current profile
    quint64 m_reads = 0;     // a read answered after another was started is stale
    bool m_reading = false;
    bool m_connectAfterRead = false;
    QPointer<FrmServers> m_servers;
};
