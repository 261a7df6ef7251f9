#pragma once

#include "app/profiles/ServerProfile.h"

#include <QDialog>

#include <optional>

class FrmProfileEdit;
class QLabel;
class QPushButton;
class QTableWidget;

// File > Servers...: the saved server profiles in a table, added, changed and removed here. The editor opens
// modal to this window and saves when it is accepted. A profile's key goes to
// the secret store with it, moves when it is renamed and is deleted with it; what the store could not do is said
// below the table and through keyProblem.
class FrmServers : public QDialog {
    Q_OBJECT

public:
    explicit FrmServers(QWidget* parent = nullptr);

    // Reads the saved profiles again; the highlight stays on the named one where it can.
    void refresh(const QString& highlight = {});

signals:
    // After every change of the saved profiles; renamedFrom is the old name of a renamed one.
    void profilesChanged(const QString& renamedFrom, const QString& renamedTo);
    void keyProblem(const QString& text);

private:
    void build();
    void addProfile();
    void editProfile();
    void removeProfile();
    void saveEdited();
    void updateButtons();
    QString highlightedName() const;
    // Takes the key along with the profile's change; before: the profile as it was (a new one has no name).
    void followWithKey(const ServerProfile& before, const ServerProfile& after, const QString& typedKey);
    void reportKeyProblem(const QString& problem);

    QTableWidget* m_table = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_close = nullptr;
    FrmProfileEdit* m_editor = nullptr;
    std::optional<ServerProfile> m_editing;  // the profile the editor shows as it was; none for a new one
};
