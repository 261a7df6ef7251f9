#pragma once

#include "api/ApiTypes.h"

#include <QDialog>

class ImportChangeModel;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

// Modal dialog that shows what loading a zone file changes, RRset by RRset, before anything is sent: the RRsets the
// file adds, those it changes (the server's records beside the file's), and, when ticked, those it removes.
class TFrmImportPreview : public QDialog {
    Q_OBJECT

public:
    TFrmImportPreview(const api::ImportPreview& preview, const QString& path, QWidget* parent = nullptr);

    // Meaningful after the dialog closed with Load.
    bool removeMissing() const;

    // Controls, under the names that are also their object names.
    QLabel* lblImportSummary = nullptr;
    QTableView* tblImportChanges = nullptr;
    QCheckBox* chkImportRemove = nullptr;
    QPushButton* btnImportLoad = nullptr;
    QPushButton* btnImportCancel = nullptr;

private:
    void createControls();
    void showSummary();

    api::ImportPreview m_preview;
    QString m_path;
    ImportChangeModel* m_model = nullptr;
};
