#pragma once

#include "api/BatchTypes.h"

#include <QDialog>

class BatchChangeModel;
class QLabel;
class QPushButton;
class QTableView;

// Modal dialog that shows what a change of many records does, RRset by RRset, before anything is sent: each RRset
// with its TTL and records as the server holds them and as the change leaves them. Apply or Cancel.
class FrmBatchPreview : public QDialog {
    Q_OBJECT

public:
    explicit FrmBatchPreview(const api::BatchPreview& preview, QWidget* parent = nullptr);

    // The summary's first words: what the change does, e.g. "Set TTL to 300".
    static QString actionText(const api::RecordBatch& batch);

    // Controls, under the names that are also their object names.
    QLabel* lblBatchSummary = nullptr;
    QTableView* tblBatchChanges = nullptr;
    QPushButton* btnBatchApply = nullptr;
    QPushButton* btnBatchCancel = nullptr;

private:
    void createControls();
    void showSummary();

    api::BatchPreview m_preview;
    BatchChangeModel* m_model = nullptr;
};
