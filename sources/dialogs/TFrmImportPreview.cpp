/*
 * Shows the changes of an import in a table and lets the user load or cancel. The dialog keeps its
 * own copy of the preview, which feeds both the table model and the counts in the summary. Ticking
 * the removal box updates the model and the summary together, and the summary also decides whether
 * Load is available. The dialog sends nothing itself: the caller reads the result and
 * removeMissing().
 */
#include "dialogs/TFrmImportPreview.h"

#include "dialogs/ImportChangeModel.h"
#include "dialogs/WindowLook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrmImportPreview::TFrmImportPreview(const api::ImportPreview& preview, const QString& path, QWidget* parent)
    : QDialog(parent, WindowLook::dialogFlags() | Qt::WindowMaximizeButtonHint),
      m_preview(preview),
      m_path(path),
      m_model(new ImportChangeModel(this)) {
    WindowLook::setUpDialog(*this, u"FrmImportPreview"_s, u"Import zone file"_s);
    m_model->setPreview(m_preview);
    // Has to come before showSummary(), which reads the check box and writes to the label and the
    // buttons.
    createControls();
    showSummary();
    resize(860, 460);
}

bool TFrmImportPreview::removeMissing() const {
    return chkImportRemove->isChecked();
}

void TFrmImportPreview::createControls() {
    lblImportSummary = new QLabel(this);
    lblImportSummary->setObjectName(u"lblImportSummary"_s);
    lblImportSummary->setWordWrap(true);

    tblImportChanges = new QTableView(this);
    tblImportChanges->setObjectName(u"tblImportChanges"_s);
    // The model has to be set before the column widths below: a header without sections ignores
    // resizeSection.
    tblImportChanges->setModel(m_model);
    tblImportChanges->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblImportChanges->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblImportChanges->verticalHeader()->hide();
    // Rows of one line: sized once, never measured per row, so that a large file opens at once.
    tblImportChanges->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Measures the dialog's font, so setUpDialog has to have set it by now.
    tblImportChanges->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = tblImportChanges->horizontalHeader();
    header->resizeSection(ImportChangeModel::ChangeColumn, 60);
    header->resizeSection(ImportChangeModel::NameColumn, 200);
    header->resizeSection(ImportChangeModel::TypeColumn, 60);
    header->resizeSection(ImportChangeModel::OnServerColumn, 250);
    header->setStretchLastSection(true);

    chkImportRemove = new QCheckBox(u"&Remove records not in the file"_s, this);
    chkImportRemove->setObjectName(u"chkImportRemove"_s);
    // The table and the summary have to change together, or the removals listed would not agree
    // with the text and the state of Load.
    connect(chkImportRemove, &QCheckBox::toggled, this, [this](bool checked) {
        m_model->setRemovalsShown(checked);
        showSummary();
    });

    btnImportLoad = new QPushButton(u"&Load"_s, this);
    btnImportLoad->setObjectName(u"btnImportLoad"_s);
    btnImportLoad->setDefault(true);
    connect(btnImportLoad, &QPushButton::clicked, this, &QDialog::accept);
    btnImportCancel = new QPushButton(u"&Cancel"_s, this);
    btnImportCancel->setObjectName(u"btnImportCancel"_s);
    connect(btnImportCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkImportRemove);
    buttons->addStretch();
    buttons->addWidget(btnImportLoad);
    buttons->addWidget(btnImportCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblImportSummary);
    layout->addWidget(tblImportChanges, 1);
    layout->addLayout(buttons);
}

// Removals count as work only while the box is ticked. With 0 to add, 0 to change and 3 to remove,
// Load is disabled until the tick raises the sum from 0 to 3.
void TFrmImportPreview::showSummary() {
    const qint32 adds = m_preview.count(api::ImportChange::Kind::Add);
    const qint32 replaces = m_preview.count(api::ImportChange::Kind::Replace);
    const qint32 removals = m_preview.count(api::ImportChange::Kind::Remove);
    const bool removing = chkImportRemove->isChecked();
    QString text = u"%1 (%2 records) into zone %3: %4 RRsets to add, %5 to change"_s.arg(m_path)
                       .arg(m_preview.fileRecords)
                       .arg(m_preview.zone)
                       .arg(adds)
                       .arg(replaces);
    text += removing ? u", %1 to remove."_s.arg(removals)
                     : u"; %1 not in the file stay unless you tick the box below."_s.arg(removals);
    lblImportSummary->setText(text);
    const bool anything = adds + replaces + (removing ? removals : 0) > 0;
    btnImportLoad->setEnabled(anything);
    // The default moves with the enabled state, so that Enter cancels when there is nothing to
    // load.
    btnImportLoad->setDefault(anything);
    btnImportCancel->setDefault(!anything);
}
