/*
 * Shows one server profile in a form and gives the edited values back without saving them. The
 * caller fills the boxes with showProfile(), opens the dialog and, once it is accepted, reads
 * profile() and key(). OK goes through accept(), which asks problem() and closes only when there
 * is no complaint. m_replacing carries the name of the profile under change from showProfile() to
 * that check. The key box follows the check box for remembering: switched off, it is emptied and
 * disabled.
 */
#include "app/profiles/FrmProfileEdit.h"

#include "app/profiles/ProfileStore.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int HighestPort = 65535;

QLineEdit* newEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// The port in the box, or 0 when it holds none (which the store refuses).
quint16 portIn(const QLineEdit& edit) {
    // Text that is no number, the empty text included, leaves read false. The range is checked
    // before the cast because a quint16 wraps: 65616 would otherwise pass as port 80.
    bool read = false;
    const uint value = edit.text().toUInt(&read);
    return read && value <= HighestPort ? static_cast<quint16>(value) : quint16{0};
}

}  // namespace

FrmProfileEdit::FrmProfileEdit(QWidget* parent) : QDialog(parent) {
    setObjectName(u"FrmProfileEdit"_s);
    build();
}

void FrmProfileEdit::build() {
    auto* form = new QFormLayout;
    m_name = newEdit(u"edtProfileName"_s, this);
    form->addRow(tr("&Name:"), m_name);
    m_server = newEdit(u"edtProfileServer"_s, this);
    m_server->setPlaceholderText(tr("IPv4 address, alone or after http:// or https://"));
    form->addRow(tr("&Server:"), m_server);
    m_port = newEdit(u"edtProfilePort"_s, this);
    // The validator only limits what can be typed. The box can still be left empty when OK is
    // clicked, so portIn() has to cope with that.
    m_port->setValidator(new QIntValidator(1, HighestPort, m_port));
    form->addRow(tr("&Port:"), m_port);
    m_group = newEdit(u"edtProfileGroup"_s, this);
    m_group->setValidator(
        new QIntValidator(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), m_group));
    form->addRow(tr("&Group:"), m_group);

    m_caFile = newEdit(u"edtProfileCaFile"_s, this);
    m_caFile->setPlaceholderText(tr("none: the CA file of File > CA File, if any"));
    m_browse = new QPushButton(tr("&Browse..."), this);
    m_browse->setObjectName(u"btnProfileCaFileBrowse"_s);
    // Push buttons in a dialog are auto-default unless told otherwise: with the focus on it, this
    // one would take Enter away from OK.
    m_browse->setAutoDefault(false);
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(m_caFile, 1);
    caRow->addWidget(m_browse);
    form->addRow(tr("&CA file:"), caRow);

    m_dnsPort = newEdit(u"edtProfileDnsPort"_s, this);
    m_dnsPort->setValidator(new QIntValidator(1, HighestPort, m_dnsPort));
    form->addRow(tr("&DNS port:"), m_dnsPort);
    m_rememberKey = new QCheckBox(tr("&Remember the key in the desktop's secret store"), this);
    m_rememberKey->setObjectName(u"chkProfileRememberKey"_s);
    form->addRow(QString(), m_rememberKey);
    m_key = newEdit(u"edtProfileKey"_s, this);
    m_key->setEchoMode(QLineEdit::Password);
    form->addRow(tr("&Key:"), m_key);
    m_readOnly = new QCheckBox(tr("Read-&only: the window changes nothing on this server"), this);
    m_readOnly->setObjectName(u"chkProfileReadOnly"_s);
    form->addRow(QString(), m_readOnly);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(u"btnProfileOk"_s);
    m_ok->setDefault(true);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(u"btnProfileCancel"_s);
    // Only this way through accept() leads to the check; Cancel closes with nothing checked.
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmProfileEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FrmProfileEdit::reject);
    connect(m_browse, &QPushButton::clicked, this, &FrmProfileEdit::browseCaFile);
    connect(m_rememberKey, &QCheckBox::toggled, this, &FrmProfileEdit::followRememberKey);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(460);

    // setTabOrder links two widgets at a time, so each one becomes the predecessor of the next. A
    // new box has to be put into this list at its place in the form, or Tab reaches it out of
    // turn.
    QWidget* previous = m_name;
    for (QWidget* next : std::initializer_list<QWidget*>{m_server, m_port, m_group, m_caFile, m_browse, m_dnsPort,
                                                         m_rememberKey, m_key, m_readOnly, m_ok, m_cancel}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

// Every box is set here, because the same dialog is shown again for other profiles and would
// otherwise keep the values of the last one.
void FrmProfileEdit::showProfile(const ServerProfile& profile, const QString& replacing) {
    m_replacing = replacing;
    setWindowTitle(replacing.isEmpty() ? tr("New Server Profile") : tr("Server Profile %1").arg(replacing));
    m_name->setText(profile.name);
    m_server->setText(profile.server);
    m_port->setText(QString::number(profile.port));
    m_group->setText(QString::number(profile.groupId));
    m_caFile->setText(profile.caFile);
    m_dnsPort->setText(QString::number(profile.dnsPort));
    m_rememberKey->setChecked(profile.rememberKey);
    m_key->clear();
    // A key that is remembered already is never shown: an empty box keeps it.
    m_key->setPlaceholderText(!replacing.isEmpty() && profile.rememberKey ? tr("empty: keep the remembered key")
                                                                          : QString());
    m_readOnly->setChecked(profile.readOnly);
    // toggled is sent only when the check mark changes. A profile that does not remember its key,
    // shown while the box is unchecked already, sends nothing, so the key box is brought in line
    // by hand.
    followRememberKey();
    m_name->setFocus();
    m_name->selectAll();
}

// Reads the boxes as they stand, valid or not: an unreadable port gives 0 and an unreadable group
// also gives 0. Callers rely on accept() having let the values through.
ServerProfile FrmProfileEdit::profile() const {
    ServerProfile profile;
    profile.name = m_name->text();
    profile.server = m_server->text().trimmed();
    profile.port = portIn(*m_port);
    profile.groupId = m_group->text().toInt();
    // A relative path is made absolute, so that the saved profile does not depend on the directory
    // the program is started in: "ca.pem" typed while in /home/u becomes /home/u/ca.pem. Blank
    // text stays empty and means no CA file.
    profile.caFile =
        m_caFile->text().trimmed().isEmpty() ? QString() : QFileInfo(m_caFile->text().trimmed()).absoluteFilePath();
    profile.dnsPort = portIn(*m_dnsPort);
    profile.rememberKey = m_rememberKey->isChecked();
    profile.readOnly = m_readOnly->isChecked();
    return profile;
}

QString FrmProfileEdit::key() const {
    return m_rememberKey->isChecked() ? m_key->text() : QString();
}

// Gives the first complaint found, or an empty text when the values can be saved.
QString FrmProfileEdit::problem() const {
    bool groupRead = false;
    // The group is read here on its own because profile() cannot report a failure: an empty box
    // would come out as group 0, which is a valid group.
    m_group->text().toInt(&groupRead);
    if (!groupRead) {
        return tr("The group is a whole number from -2147483648 to 2147483647.");
    }
    const ServerProfile values = profile();
    // The store is told which profile is being replaced; for a new one that name is empty.
    const QString problem = ProfileStore::problemWith(values, m_replacing);
    if (!problem.isEmpty()) {
        return problem;
    }
    const QString caProblem = values.caFileProblem();
    if (!caProblem.isEmpty()) {
        return tr("The file '%1' cannot serve as CA file: %2.").arg(values.caFile, caProblem);
    }
    return {};
}

void FrmProfileEdit::accept() {
    const QString why = problem();
    if (!why.isEmpty()) {
        QMessageBox::warning(this, tr("Server Profile"), why);
        // Returning without QDialog::accept() keeps the dialog open with what was typed, and
        // accepted, the signal that starts the saving, is not sent.
        return;
    }
    QDialog::accept();
}

void FrmProfileEdit::browseCaFile() {
    const QString start = m_caFile->text().isEmpty() ? QDir::homePath() : m_caFile->text();
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Choose the CA File of the Server Profile"), start,
                                                        tr("Certificates (*.pem *.crt *.cer);;All files (*)"));
    // A cancelled file dialog gives an empty name, and the box keeps its text.
    if (!chosen.isEmpty()) {
        m_caFile->setText(QFileInfo(chosen).absoluteFilePath());
    }
}

// Unchecking throws a typed key away, so checking the box again starts with an empty one.
void FrmProfileEdit::followRememberKey() {
    m_key->setEnabled(m_rememberKey->isChecked());
    if (!m_rememberKey->isChecked()) {
        m_key->clear();
    }
}
