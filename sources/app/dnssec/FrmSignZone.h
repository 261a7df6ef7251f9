#pragma once

#include "api/DnssecTypes.h"

#include <QDialog>

class AlgorithmChoice;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// How a zone is to be signed: one CSK or a KSK and a ZSK, the algorithm (and the size for RSA), NSEC or NSEC3. NSEC3
// starts with no extra iterations and no salt, as current advice has it (RFC 9276), opt-out off.
class FrmSignZone : public QDialog {
    Q_OBJECT

public:
    explicit FrmSignZone(QWidget* parent = nullptr);

    // Offers the dialog for the zone with the defaults again.
    void setZone(const QString& zone);
    api::SigningPlan plan() const;

private:
    void buildControls();
    void updateNsec3Controls();

    QLabel* m_title = nullptr;
    QRadioButton* m_csk = nullptr;
    QRadioButton* m_split = nullptr;
    AlgorithmChoice* m_algorithm = nullptr;
    QRadioButton* m_nsec = nullptr;
    QRadioButton* m_nsec3 = nullptr;
    QSpinBox* m_iterations = nullptr;
    QLineEdit* m_salt = nullptr;
    QCheckBox* m_optOut = nullptr;
    QCheckBox* m_narrow = nullptr;
};
