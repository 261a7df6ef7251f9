#pragma once

#include "api/ChangeTypes.h"

#include <QDialog>
#include <QList>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

// Modal dialog shown when taking a change back (or making it again) finds RRsets that someone changed since: each
// RRset as the change left it and as the server holds it now, with a box to write it anyway. Nothing is written
// unless the user checks RRsets and says so.
class FrmOverwriteChoice : public QDialog {
    Q_OBJECT

public:
    FrmOverwriteChoice(const QString& words, std::vector<api::RRsetConflict> conflicts, QWidget* parent = nullptr);

    // The RRsets checked, once the dialog was accepted; none otherwise.
    QList<api::RRsetConflict> chosen() const;

    QLabel* lblOverwriteSummary = nullptr;
    QTableWidget* tblOverwriteChoice = nullptr;
    QPushButton* btnOverwriteWrite = nullptr;
    QPushButton* btnOverwriteCancel = nullptr;

    enum Column { RRsetColumn, ExpectedColumn, FoundColumn, ColumnCount };

private:
    void createControls(const QString& words);
    void fillRows();
    void updateWriteButton();

    std::vector<api::RRsetConflict> m_conflicts;
};
