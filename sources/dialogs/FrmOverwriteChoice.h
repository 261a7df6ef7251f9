#pragma once

#include "api/ChangeTypes.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

// Modal dialog shown when taking a change back (or making it again) finds RRsets or zone settings that someone
// changed since: each as the change left it and as the server holds it now, with a box to write it anyway. Nothing
// is written unless the user checks rows and says so.
class FrmOverwriteChoice : public QDialog {
    Q_OBJECT

public:
    FrmOverwriteChoice(const QString& words, std::vector<api::RRsetConflict> conflicts,
                       std::vector<api::SettingConflict> settingConflicts = {}, QWidget* parent = nullptr);

    // The rows checked, once the dialog was accepted; none otherwise.
    api::OverwriteChoice chosen() const;

    QLabel* lblOverwriteSummary = nullptr;
    QTableWidget* tblOverwriteChoice = nullptr;
    QPushButton* btnOverwriteWrite = nullptr;
    QPushButton* btnOverwriteCancel = nullptr;

    enum Column { RRsetColumn, ExpectedColumn, FoundColumn, ColumnCount };

private:
    void createControls(const QString& words);
    void fillRows();
    void addRow(int row, const QString& what, const QString& expected, const QString& found);
    bool checked(int row) const;
    void updateWriteButton();

    std::vector<api::RRsetConflict> m_conflicts;
    std::vector<api::SettingConflict> m_settingConflicts;
};
