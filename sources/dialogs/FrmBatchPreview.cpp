/*
 * Shows what a batch would change and lets the user accept or drop it; the dialog sends nothing
 * itself and reports the decision as its result code. The constructor keeps a copy of the preview,
 * fills the model from it, builds the controls and then writes the summary. The order matters:
 * createControls attaches the model to the table, and showSummary sets the text and state of
 * widgets that createControls has made.
 */
#include "dialogs/FrmBatchPreview.h"

#include "dialogs/BatchChangeModel.h"
#include "dialogs/WindowLook.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FrmBatchPreview::FrmBatchPreview(const api::BatchPreview& preview, QWidget* parent)
    : QDialog(parent, WindowLook::dialogFlags() | Qt::WindowMaximizeButtonHint),
      m_preview(preview),
      m_model(new BatchChangeModel(this)) {
    WindowLook::setUpDialog(*this, u"FrmBatchPreview"_s, tr("Change records"));
    m_model->setPreview(m_preview);
    createControls();
    showSummary();
    resize(860, 460);
}

QString FrmBatchPreview::actionText(const api::RecordBatch& batch) {
    switch (batch.action) {
        case api::RecordBatch::Action::SetTtl:
            return tr("Set TTL to %1").arg(batch.ttl);
        case api::RecordBatch::Action::Remove:
            return tr("Remove");
        case api::RecordBatch::Action::Disable:
            return tr("Disable");
        case api::RecordBatch::Action::Enable:
            return tr("Enable");
    }
    // The switch has no default, so a compiler can warn about an action added without a text. A
    // value outside the four cases gives an empty string.
    return {};
}

void FrmBatchPreview::createControls() {
    lblBatchSummary = new QLabel(this);
    lblBatchSummary->setObjectName(u"lblBatchSummary"_s);
    lblBatchSummary->setWordWrap(true);

    tblBatchChanges = new QTableView(this);
    tblBatchChanges->setObjectName(u"tblBatchChanges"_s);
    tblBatchChanges->setModel(m_model);
    tblBatchChanges->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblBatchChanges->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblBatchChanges->verticalHeader()->hide();
    // Rows of one line: sized once, never measured per row, so that a large batch opens at once.
    tblBatchChanges->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tblBatchChanges->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = tblBatchChanges->horizontalHeader();
    // The header has sections only once the model is set, so these widths have to come after
    // setModel.
    header->resizeSection(BatchChangeModel::ChangeColumn, 60);
    header->resizeSection(BatchChangeModel::NameColumn, 200);
    header->resizeSection(BatchChangeModel::TypeColumn, 60);
    header->resizeSection(BatchChangeModel::BeforeColumn, 250);
    // The four widths add up to 60 + 200 + 60 + 250 = 570 pixels of a window 860 wide; the last
    // section stretches over what is left.
    header->setStretchLastSection(true);

    btnBatchApply = new QPushButton(tr("&Apply"), this);
    btnBatchApply->setObjectName(u"btnBatchApply"_s);
    connect(btnBatchApply, &QPushButton::clicked, this, &QDialog::accept);
    btnBatchCancel = new QPushButton(tr("&Cancel"), this);
    btnBatchCancel->setObjectName(u"btnBatchCancel"_s);
    connect(btnBatchCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBatchApply);
    buttons->addWidget(btnBatchCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblBatchSummary);
    layout->addWidget(tblBatchChanges, 1);
    layout->addLayout(buttons);
}

void FrmBatchPreview::showSummary() {
    // Records and RRsets are counted apart, because records of the same name and type form one
    // RRset: three A records of one name can make 3 records but 1 RRset.
    const auto records = static_cast<qsizetype>(m_preview.batch.records.size());
    const auto rrsets = static_cast<qsizetype>(m_preview.changes.size());
    QString text = tr("%1: %2 records of zone %3, %4 RRsets to change.")
                       .arg(actionText(m_preview.batch))
                       .arg(records)
                       .arg(m_preview.zone)
                       .arg(rrsets);
    if (rrsets == 0) {
        text += u' ' + tr("The server holds them so already: nothing to send.");
    }
    lblBatchSummary->setText(text);
    // With no RRset to change, Apply is disabled and Cancel becomes the default, so Enter closes
    // the dialog without accepting. With one or more, Enter applies.
    btnBatchApply->setEnabled(rrsets > 0);
    btnBatchApply->setDefault(rrsets > 0);
    btnBatchCancel->setDefault(rrsets == 0);
}
