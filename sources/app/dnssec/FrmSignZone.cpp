/*
 * Collects how a zone is to be signed and turns the answers into an api::SigningPlan. The
 * constructor builds the controls once, and setZone() puts them back to the defaults, so one
 * dialog can serve several zones in turn. The widgets themselves hold the answers: plan() reads
 * them at the moment of the call, so it belongs after the dialog is accepted and before the next
 * setZone(), which wipes them.
 */
#include "app/dnssec/FrmSignZone.h"

#include "app/dnssec/AlgorithmChoice.h"
#include "dnssec/DnssecAlgorithm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int MostIterations = 100;  // the server refuses more by default

}  // namespace

FrmSignZone::FrmSignZone(QWidget* parent) : QDialog(parent) {
    setObjectName(u"FrmSignZone"_s);
    setWindowTitle(tr("Sign zone"));
    buildControls();
}

void FrmSignZone::buildControls() {
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(u"lblSignZone"_s);
    m_title->setTextFormat(Qt::PlainText);
    layout->addWidget(m_title);

    // Radio buttons exclude each other among those with the same parent. Giving each pair its own
    // group box as parent keeps the choice of keys independent of the choice between NSEC and
    // NSEC3.
    auto* keys = new QGroupBox(tr("Keys"), this);
    auto* keysLayout = new QFormLayout(keys);
    m_csk = new QRadioButton(tr("One &combined key (CSK)"), keys);
    m_csk->setObjectName(u"rbSignCsk"_s);
    m_split = new QRadioButton(tr("&Two keys: a KSK and a ZSK"), keys);
    m_split->setObjectName(u"rbSignKskZsk"_s);
    m_algorithm = new AlgorithmChoice(*keys, u"cmbSignAlgorithm"_s, u"cmbSignSize"_s);
    keysLayout->addRow(m_csk);
    keysLayout->addRow(m_split);
    keysLayout->addRow(m_algorithm->algorithmLabel(), m_algorithm->algorithmBox());
    keysLayout->addRow(m_algorithm->sizeLabel(), m_algorithm->sizeBox());
    layout->addWidget(keys);

    auto* denial = new QGroupBox(tr("Proof that names do not exist"), this);
    auto* denialLayout = new QFormLayout(denial);
    m_nsec = new QRadioButton(tr("&NSEC"), denial);
    m_nsec->setObjectName(u"rbSignNsec"_s);
    m_nsec3 = new QRadioButton(tr("NSEC&3 (hashed names)"), denial);
    m_nsec3->setObjectName(u"rbSignNsec3"_s);
    m_iterations = new QSpinBox(denial);
    m_iterations->setObjectName(u"spnNsec3Iterations"_s);
    m_iterations->setRange(0, MostIterations);
    m_salt = new QLineEdit(denial);
    m_salt->setObjectName(u"edtNsec3Salt"_s);
    m_salt->setPlaceholderText(tr("none"));
    // The pattern matches zero to 32 pairs of hex digits, so at most 64 characters. Zero pairs
    // must match too, because an empty field means no salt.
    m_salt->setValidator(new QRegularExpressionValidator(QRegularExpression(u"([0-9A-Fa-f]{2}){0,32}"_s), m_salt));
    m_optOut = new QCheckBox(tr("&Opt-out"), denial);
    m_optOut->setObjectName(u"chkNsec3OptOut"_s);
    m_narrow = new QCheckBox(tr("Na&rrow mode (hashes worked out when asked)"), denial);
    m_narrow->setObjectName(u"chkNsec3Narrow"_s);
    auto* iterationsLabel = new QLabel(tr("&Iterations:"), denial);
    iterationsLabel->setBuddy(m_iterations);
    auto* saltLabel = new QLabel(tr("Sa&lt (hex):"), denial);
    saltLabel->setBuddy(m_salt);
    denialLayout->addRow(m_nsec);
    denialLayout->addRow(m_nsec3);
    denialLayout->addRow(iterationsLabel, m_iterations);
    denialLayout->addRow(saltLabel, m_salt);
    denialLayout->addRow(m_optOut);
    denialLayout->addRow(m_narrow);
    layout->addWidget(denial);
    // Listening to one button of the pair is enough: choosing NSEC unchecks this one, which emits
    // toggled() as well.
    connect(m_nsec3, &QRadioButton::toggled, this, [this] { updateNsec3Controls(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Sign"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(u"btnSignZone"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Has to come last, since setZone() touches every control made above, the algorithm box
    // included.
    setZone({});
}

void FrmSignZone::setZone(const QString& zone) {
    m_title->setText(tr("Sign %1: the server makes its keys and signs its records.").arg(zone));
    m_csk->setChecked(true);
    // The entry is found by its data and not by its position, so the order of the list may change.
    // If the default were not in the list, findData() would give -1 and the box would show no
    // selection.
    m_algorithm->algorithmBox()->setCurrentIndex(
        m_algorithm->algorithmBox()->findData(dnssec::DnssecAlgorithm::defaultForNewKeys()));
    m_nsec->setChecked(true);
    m_iterations->setValue(0);
    m_salt->clear();
    m_optOut->setChecked(false);
    m_narrow->setChecked(false);
    // Needed besides the signal: toggled() comes only on a change, and on the first call NSEC3 was
    // never checked, so nothing else would disable its controls.
    updateNsec3Controls();
    m_csk->setFocus();
}

void FrmSignZone::updateNsec3Controls() {
    for (QWidget* control : std::initializer_list<QWidget*>{m_iterations, m_salt, m_optOut, m_narrow}) {
        control->setEnabled(m_nsec3->isChecked());
    }
}

api::SigningPlan FrmSignZone::plan() const {
    api::SigningPlan plan;
    plan.splitKeys = m_split->isChecked();
    plan.algorithm = m_algorithm->algorithm();
    plan.bits = m_algorithm->bits();
    // With NSEC the two NSEC3 fields keep what a new SigningPlan holds, whatever the disabled
    // controls still show.
    if (m_nsec3->isChecked()) {
        const QString salt = m_salt->text().trimmed();
        // Written as the text of an NSEC3PARAM record, where "-" stands for an empty salt. The
        // defaults give "1 0 0 -"; opt-out with 5 iterations and the salt "AB12" gives "1 1 5
        // ab12".
        plan.nsec3param = u"1 %1 %2 %3"_s.arg(m_optOut->isChecked() ? 1 : 0)
                              .arg(m_iterations->value())
                              .arg(salt.isEmpty() ? u"-"_s : salt.toLower());
        plan.nsec3narrow = m_narrow->isChecked();
    }
    return plan;
}
