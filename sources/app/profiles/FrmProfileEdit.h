#pragma once

#include "app/profiles/ServerProfile.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// One server profile's values, new or to change, and the key to remember with it. OK checks the values against the
// saved profiles and stays open, saying why, while they cannot be saved; it saves nothing itself.
class FrmProfileEdit : public QDialog {
    Q_OBJECT

public:
    explicit FrmProfileEdit(QWidget* parent = nullptr);

    // replacing: the name of the profile being changed; empty for a new one.
    void showProfile(const ServerProfile& profile, const QString& replacing);
    ServerProfile profile() const;
    // The key typed; empty keeps a remembered one.
    QString key() const;

    void accept() override;

private:
    void build();
    void browseCaFile();
    void followRememberKey();
    QString problem() const;

    QString m_replacing;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_group = nullptr;
    QLineEdit* m_caFile = nullptr;
    QPushButton* m_browse = nullptr;
    QLineEdit* m_dnsPort = nullptr;
    QCheckBox* m_rememberKey = nullptr;
    QLineEdit* m_key = nullptr;
    QCheckBox* m_readOnly = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
