/*
 * Shows one dialog in two modes, making a key or importing one, and turns its controls into an
 * api::NewCryptoKey. The controls are built once; a caller runs prepare before each exec, which
 * shows the rows of the mode and clears what was typed before, and reads newKey after acceptance.
 * loadFile only fills the text box, so a key from a file and a pasted one take the same path
 * through accept.
 */
#include "app/dnssec/FrmAddKey.h"

#include "app/dnssec/AlgorithmChoice.h"
#include "dnssec/KeyLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 LargestKeyFile = 64 * 1024;  // a private key file is a few kilobytes at most

}  // namespace

FrmAddKey::FrmAddKey(QWidget* parent) : QDialog(parent) {
    setObjectName(u"FrmAddKey"_s);
    buildControls();
}

void FrmAddKey::buildControls() {
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(u"lblAddKey"_s);
    m_title->setTextFormat(Qt::PlainText);
    layout->addWidget(m_title);

    auto* form = new QFormLayout();
    m_role = new QComboBox(this);
    m_role->setObjectName(u"cmbKeyRole"_s);
    // The enum value travels as item data and newKey casts it back. Csk comes first, which makes
    // it the role that prepare selects with index 0.
    for (const api::KeyRole role : {api::KeyRole::Csk, api::KeyRole::Ksk, api::KeyRole::Zsk}) {
        m_role->addItem(dnssec::KeyLabel::roleName(role), static_cast<int>(role));
    }
    auto* roleLabel = new QLabel(tr("&Role:"), this);
    roleLabel->setBuddy(m_role);
    form->addRow(roleLabel, m_role);
    m_algorithm = new AlgorithmChoice(*this, u"cmbKeyAlgorithm"_s, u"cmbKeySize"_s);
    form->addRow(m_algorithm->algorithmLabel(), m_algorithm->algorithmBox());
    form->addRow(m_algorithm->sizeLabel(), m_algorithm->sizeBox());
    m_privateKey = new QPlainTextEdit(this);
    m_privateKey->setObjectName(u"edtKeyPrivate"_s);
    // Otherwise the editor would take Tab as a character and the key could not be used to leave
    // it.
    m_privateKey->setTabChangesFocus(true);
    m_privateKey->setPlaceholderText(tr("Private-key-format: v1.3\nAlgorithm: 13 (ECDSAP256SHA256)\nPrivateKey: ..."));
    m_privateLabel = new QLabel(tr("Private &key:"), this);
    m_privateLabel->setBuddy(m_privateKey);
    form->addRow(m_privateLabel, m_privateKey);
    m_loadFile = new QPushButton(tr("&Load from file..."), this);
    m_loadFile->setObjectName(u"btnKeyLoadFile"_s);
    // Push buttons in a dialog are auto-default, so Enter could open the file dialog instead of
    // confirming.
    m_loadFile->setAutoDefault(false);
    form->addRow(QString(), m_loadFile);
    m_active = new QCheckBox(tr("A&ctive: signs"), this);
    m_active->setObjectName(u"chkKeyActive"_s);
    m_published = new QCheckBox(tr("&Published: its DNSKEY is served"), this);
    m_published->setObjectName(u"chkKeyPublished"_s);
    form->addRow(m_active);
    form->addRow(m_published);
    layout->addLayout(form);

    m_problem = new QLabel(this);
    m_problem->setObjectName(u"lblAddKeyProblem"_s);
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->hide();
    layout->addWidget(m_problem);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(u"btnAddKeyOk"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmAddKey::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_loadFile, &QPushButton::clicked, this, [this] { loadFile(); });
    layout->addWidget(buttons);
}

void FrmAddKey::prepare(const QString& zone, Mode mode) {
    m_mode = mode;
    const bool import = mode == Mode::Import;
    setWindowTitle(import ? tr("Import key") : tr("Add key"));
    m_title->setText(import ? tr("Import a private key into %1.").arg(zone)
                            : tr("Have the server make a new key for %1.").arg(zone));
    m_ok->setText(import ? tr("&Import") : tr("A&dd"));
    m_role->setCurrentIndex(0);
    m_algorithm->algorithmBox()->setCurrentIndex(0);
    // The list's type is spelled out because the controls are of different classes, from which a
    // bare braced list could not be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{m_algorithm->algorithmLabel(), m_algorithm->algorithmBox(),
                                                            m_algorithm->sizeLabel(), m_algorithm->sizeBox()}) {
        control->setVisible(!import);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{m_privateLabel, m_privateKey, m_loadFile}) {
        control->setVisible(import);
    }
    // Drops a key entered on an earlier use, so it cannot be imported into the next zone by
    // mistake.
    m_privateKey->clear();
    m_active->setChecked(true);
    m_published->setChecked(true);
    m_problem->hide();
    m_role->setFocus();
}

// Fills only the fields of the mode: privateKey stays at its default when making a key, algorithm
// and bits when importing one.
api::NewCryptoKey FrmAddKey::newKey() const {
    api::NewCryptoKey key;
    key.role = static_cast<api::KeyRole>(m_role->currentData().toInt());
    key.active = m_active->isChecked();
    key.published = m_published->isChecked();
    if (m_mode == Mode::Import) {
        // Whatever blank space surrounds the pasted text, the result ends in exactly one newline.
        key.privateKey = m_privateKey->toPlainText().trimmed() + u'\n';
    } else {
        key.algorithm = m_algorithm->algorithm();
        key.bits = m_algorithm->bits();
    }
    return key;
}

// Looks only for the presence of the header, anywhere in the text; the fields after it are not
// examined here. Returning without QDialog::accept keeps the dialog open with the text still there
// to correct.
void FrmAddKey::accept() {
    if (m_mode == Mode::Import && !m_privateKey->toPlainText().contains(u"Private-key-format:"_s)) {
        m_problem->setText(
            tr("This is no private key in the \"Private-key-format\" text: it starts with a line "
               "\"Private-key-format: v1.x\", followed by \"Algorithm:\" and the key's fields."));
        m_problem->show();
        m_privateKey->setFocus();
        return;
    }
    QDialog::accept();
}

void FrmAddKey::loadFile() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Private key file"), QString(),
                                                      tr("Private keys (*.private);;All files (*)"));
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    // isOpen tells the two failures apart: false means opening failed and errorString has the
    // reason, true means the size is over the limit. A file of exactly 65536 bytes is still read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > LargestKeyFile) {
        m_problem->setText(tr("Unable to read %1: %2").arg(path, file.isOpen() ? tr("too large") : file.errorString()));
        m_problem->show();
        return;
    }
    m_privateKey->setPlainText(QString::fromUtf8(file.readAll()));
    m_problem->hide();
}
