/*
 * Connects a window's connection boxes with the saved server profiles. choose() copies a profile
 * into the boxes and through the hooks into the window, then starts reading its key, which
 * keyRead() fills in when it arrives. mayConnect() is the gate before a connect; one stopped
 * because the key is still being read is pressed again by keyRead(). connected() records the
 * profile as last used and stores a new key. m_current names the chosen profile, and m_reads
 * numbers the reads so that late answers can be told apart.
 */
#include "app/profiles/ProfileCommands.h"

#include "app/mainwindow/MainWindowLayout.h"
#include "app/mainwindow/MessageBar.h"
#include "app/mainwindow/StatusNote.h"
#include "app/profiles/FrmServers.h"
#include "app/profiles/ProfileStore.h"
#include "app/startup/CaFileChoice.h"
#include "platform/TrustedAuthorities.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

ProfileCommands::ProfileCommands(QWidget& window, MainWindowLayout& ui, StatusNote& status, CaFileChoice& caFile,
                                 Hooks hooks)
    : m_window(window), m_ui(ui), m_status(status), m_caFile(caFile), m_hooks(std::move(hooks)) {
    fillChooser();
    // Only the user's choice fills the boxes (choosing the same profile again fills them anew), never a refill.
    connect(m_ui.cmbConnProfile, &QComboBox::activated, this, &ProfileCommands::chosenInChooser);
    connect(m_ui.actServers, &QAction::triggered, this, &ProfileCommands::openServers);
    // Another window may have changed the saved profiles: the list is read again as the user turns to it.
    m_ui.cmbConnProfile->installEventFilter(this);
}

bool ProfileCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui.cmbConnProfile &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
        // The list is rebuilt before the chooser handles the event, so a click opens the new one.
        fillChooser();
    }
    return QObject::eventFilter(watched, event);
}

ProfileCommands::~ProfileCommands() = default;

void ProfileCommands::fillChooser() {
    QComboBox& chooser = *m_ui.cmbConnProfile;
    chooser.clear();
    // This entry carries no data, so chosenInChooser() reads an empty name from it and takes that
    // as no profile.
    chooser.addItem(tr("(no profile)"));
    for (const ServerProfile& profile : ProfileStore::profiles()) {
        chooser.addItem(profile.name, profile.name);
    }
    // A current profile that is no longer saved shows as "(no profile)", but m_current is not
    // changed here.
    const int index = m_current.isEmpty() ? 0 : chooser.findData(m_current);
    chooser.setCurrentIndex(index < 0 ? 0 : index);
}

void ProfileCommands::chosenInChooser(int index) {
    const QString name = m_ui.cmbConnProfile->itemData(index).toString();
    if (name.isEmpty()) {
        chooseNone();
    } else if (!choose(name)) {
        // Removed by another window meanwhile; the list is read again once the chooser's signal is over.
        QMetaObject::invokeMethod(this, &ProfileCommands::fillChooser, Qt::QueuedConnection);
    }
}

bool ProfileCommands::choose(const QString& name) {
    const std::optional<ServerProfile> profile = ProfileStore::find(name);
    if (!profile) {
        return false;
    }
    // Takes the name as the store spells it. It is set before fillChooser(), which selects the
    // entry by it.
    m_current = profile->name;
    // Only a list that lacks the profile is read again: this may run inside the chooser's own signal.
    const int index = m_ui.cmbConnProfile->findData(m_current);
    if (index < 0) {
        fillChooser();
    } else {
        // Setting the index from code does not send activated, so this does not come back to
        // choose().
        m_ui.cmbConnProfile->setCurrentIndex(index);
    }
    m_ui.edtConnServer->setText(profile->server);
    m_ui.edtConnPort->setText(QString::number(profile->port));
    m_hooks.useGroupId(profile->groupId);
    m_hooks.useDnsPort(profile->dnsPort);
    useCaFile(profile->caFile);
    fillFrom(profile->name, profile->rememberKey);
    m_hooks.setProfile(profile->name, profile->readOnly);
    // The profile stays chosen even when its CA file cannot serve; the user is told now, and
    // mayConnect() refuses until the file is in order.
    const QString caProblem = profile->caFileProblem();
    if (!caProblem.isEmpty()) {
        tell(tr("The CA file of the server profile \"%1\" cannot serve: %2. Choose another one in File > Servers...")
                 .arg(profile->name, caProblem));
    }
    return true;
}

void ProfileCommands::chooseNone() {
    // The key of the profile left is not offered to whatever server the boxes name next.
    if (!m_keyFromStore.isEmpty() && m_ui.edtConnPass->text() == m_keyFromStore) {
        // Only text equal to the key from the store is cleared; a key the user typed stays.
        m_ui.edtConnPass->clear();
    }
    m_current.clear();
    m_keyFromStore.clear();
    // Makes a read still under way outdated, so its key cannot land in the box after the profile
    // was left.
    ++m_reads;
    m_reading = false;
    m_connectAfterRead = false;
    useCaFile({});
    m_hooks.useDnsPort(ServerProfile::DefaultDnsPort);
    m_hooks.setProfile({}, false);
}

void ProfileCommands::fillFrom(const QString& name, bool rememberKey) {
    m_ui.edtConnPass->clear();
    m_keyFromStore.clear();
    // With profile A read as number 1 and B chosen before the answer, m_reads is 2: A's answer
    // still carries 1 and keyRead() drops it.
    const quint64 read = ++m_reads;
    m_reading = rememberKey;
    // A connect that was waiting was meant for the profile before and must not go to this one.
    m_connectAfterRead = false;
    if (rememberKey) {
        ProfileKeys::read(name, this, [this, read](const ProfileKeys::Answer& answer) { keyRead(read, answer); });
    }
}

void ProfileCommands::keyRead(quint64 read, const ProfileKeys::Answer& answer) {
    if (read != m_reads) {
        return;  // another profile was chosen since
    }
    m_reading = false;
    // Both flags are reset before Connect is pressed below, so that mayConnect() finds no read
    // under way and does not wait again.
    const bool connectNow = m_connectAfterRead;
    m_connectAfterRead = false;
    if (!answer.problem.isEmpty()) {
        tell(ProfileKeys::cannotRemember(answer.problem));
    } else if (answer.key.isEmpty()) {
        m_status.show(tr("No key is remembered for the server profile \"%1\" yet: it is once a connect with it "
                         "succeeds.")
                          .arg(m_current));
    } else if (m_ui.edtConnPass->text().isEmpty()) {
        // Reached only while the box is empty: a key typed during the read wins. m_keyFromStore
        // then stays empty, so connected() sees the typed key as new.
        m_keyFromStore = answer.key;
        m_ui.edtConnPass->setText(answer.key);
    }
    // The waiting connect also goes on after a failed read if the user has typed a key meanwhile;
    // without one, the focus goes to the box.
    if (connectNow && !m_ui.edtConnPass->text().isEmpty()) {
        m_hooks.pressConnect();
    } else if (connectNow) {
        m_ui.edtConnPass->setFocus();
    }
}

// Tells whether a connect may go ahead now. Without a profile nothing is checked; with one, the CA
// file comes first, then a key still being read, then an empty key box.
bool ProfileCommands::mayConnect() {
    if (m_current.isEmpty()) {
        return true;
    }
    const std::optional<ServerProfile> profile = ProfileStore::find(m_current);
    if (!profile) {
        return true;  // removed since it was chosen: the boxes are what they are
    }
    const QString caProblem = profile->caFileProblem();
    if (!caProblem.isEmpty()) {
        tell(tr("The server profile \"%1\" cannot connect: its CA file '%2' cannot serve: %3. Choose another one in "
                "File > Servers...")
                 .arg(profile->name, profile->caFile, caProblem));
        return false;
    }
    if (m_reading) {
        // This connect is postponed, not refused: keyRead() picks it up.
        m_connectAfterRead = true;
        m_status.show(tr("Waiting for the key from the secret store..."));
        return false;
    }
    if (m_ui.edtConnPass->text().isEmpty()) {
        tell(tr("Type the key of the server profile \"%1\" in the Password box.").arg(profile->name));
        m_ui.edtConnPass->setFocus();
        return false;
    }
    return true;
}

void ProfileCommands::connected() {
    ProfileStore::rememberLastUsed(m_current);
    const std::optional<ServerProfile> profile = ProfileStore::find(m_current);
    const QString key = m_ui.edtConnPass->text();
    // Nothing is written for a profile that does not remember its key, nor when the key is the one
    // the store holds already.
    if (!profile || !profile->rememberKey || key.isEmpty() || key == m_keyFromStore) {
        return;
    }
    // Noted before the write finishes, so a second connect meanwhile does not write it again. A
    // failure clears it, and the next successful connect tries once more.
    m_keyFromStore = key;
    ProfileKeys::write(profile->name, key, this, [this](const ProfileKeys::Answer& answer) {
        if (!answer.problem.isEmpty()) {
            m_keyFromStore.clear();
            tell(ProfileKeys::cannotRemember(answer.problem));
        }
    });
}

void ProfileCommands::offerLastUsed() {
    const QString name = ProfileStore::lastUsed();
    if (name.isEmpty() || !choose(name)) {
        m_hooks.setProfile({}, false);  // the window hears its profile at start, none included
    }
}

void ProfileCommands::openServers() {
    // Created at the first use and kept; the signals are connected only then, or each opening
    // would add another connection.
    if (m_servers == nullptr) {
        m_servers = new FrmServers(&m_window);
        connect(m_servers, &FrmServers::profilesChanged, this, &ProfileCommands::profilesChanged);
        connect(m_servers, &FrmServers::keyProblem, this, &ProfileCommands::tell);
    }
    m_servers->refresh(m_current);
    m_servers->open();
}

void ProfileCommands::profilesChanged(const QString& renamedFrom, const QString& renamedTo) {
    // The rename is followed before the lookup: under its old name the profile would not be found
    // and would be treated as removed.
    if (!renamedFrom.isEmpty() && renamedFrom.compare(m_current, Qt::CaseInsensitive) == 0) {
        m_current = renamedTo;
    }
    const std::optional<ServerProfile> profile = ProfileStore::find(m_current);
    if (!m_current.isEmpty() && !profile) {
        chooseNone();  // the window's profile was removed
    } else if (profile) {
        m_current = profile->name;
        // Only the name and the read-only state follow an edit at once; server, port and key boxes
        // keep their content until the profile is chosen again.
        m_hooks.setProfile(profile->name, profile->readOnly);
    }
    fillChooser();
}

void ProfileCommands::useCaFile(const QString& caFile) {
    const QString before = m_caFile.current();
    // A profile without a CA file, or one whose file cannot serve, leaves the program's own choice in force.
    if (caFile.isEmpty() || !platform::TrustedAuthorities::problemWithFile(caFile).isEmpty()) {
        m_caFile.applyRemembered();
    } else {
        m_caFile.applyForThisRun(caFile);
    }
    // Logged only on a real change: going from one profile without a CA file to another adds no
    // line.
    if (m_caFile.current() != before) {
        m_hooks.log(m_caFile.describe());
    }
}

void ProfileCommands::tell(const QString& text) {
    m_ui.frmMessageBar->showMessage(text);
    m_status.show(text);
}
