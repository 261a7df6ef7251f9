#pragma once

#include "api/DnssecTypes.h"

#include <QDialog>

class AlgorithmChoice;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// A key for a zone: made by the server (role, algorithm and, for RSA, size) or imported from a private key in the
// ISC "Private-key-format" text, from a file or pasted; active and published as the user says.
class FrmAddKey : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Make, Import };

    explicit FrmAddKey(QWidget* parent = nullptr);

    // Offers the dialog afresh for the zone, in the mode.
    void prepare(const QString& zone, Mode mode);
    // The key as the user described it; its private key only when imported.
    api::NewCryptoKey newKey() const;

    void accept() override;

private:
    void buildControls();
    void loadFile();

    Mode m_mode = Mode::Make;
    QLabel* m_title = nullptr;
    QComboBox* m_role = nullptr;
    AlgorithmChoice* m_algorithm = nullptr;
    QLabel* m_privateLabel = nullptr;
    QPlainTextEdit* m_privateKey = nullptr;
    QPushButton* m_loadFile = nullptr;
    QCheckBox* m_active = nullptr;
    QCheckBox* m_published = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_ok = nullptr;
};
