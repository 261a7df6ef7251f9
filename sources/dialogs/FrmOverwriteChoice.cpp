#include "dialogs/FrmOverwriteChoice.h"

#include "dialogs/RRsetStateText.h"
#include "dialogs/WindowLook.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FrmOverwriteChoice::FrmOverwriteChoice(const QString& words, std::vector<api::RRsetConflict> conflicts, QWidget* parent)
    : QDialog(parent, WindowLook::dialogFlags() | Qt::WindowMaximizeButtonHint), m_conflicts(std::move(conflicts)) {
    WindowLook::setUpDialog(*this, u"FrmOverwriteChoice"_s, tr("Changed since"));
    createControls(words);
    fillRows();
    updateWriteButton();
    resize(860, 360);
}

void FrmOverwriteChoice::createControls(const QString& words) {
    lblOverwriteSummary = new QLabel(
        tr("%1: nothing was written. Since the change, someone changed the RRsets below on the server. Check those "
           "to be written anyway (what the server holds now in them is then lost); the others stay as they are.")
            .arg(words),
        this);
    lblOverwriteSummary->setObjectName(u"lblOverwriteSummary"_s);
    lblOverwriteSummary->setWordWrap(true);

    tblOverwriteChoice = new QTableWidget(0, ColumnCount, this);
    tblOverwriteChoice->setObjectName(u"tblOverwriteChoice"_s);
    tblOverwriteChoice->setHorizontalHeaderLabels(
        {tr("Write anyway: RRset"), tr("As the change left it"), tr("On the server now")});
    tblOverwriteChoice->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblOverwriteChoice->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblOverwriteChoice->verticalHeader()->hide();
    tblOverwriteChoice->horizontalHeader()->resizeSection(RRsetColumn, 240);
    tblOverwriteChoice->horizontalHeader()->resizeSection(ExpectedColumn, 280);
    tblOverwriteChoice->horizontalHeader()->setStretchLastSection(true);
    connect(tblOverwriteChoice, &QTableWidget::itemChanged, this, [this] { updateWriteButton(); });

    btnOverwriteWrite = new QPushButton(tr("&Write checked"), this);
    btnOverwriteWrite->setObjectName(u"btnOverwriteWrite"_s);
    btnOverwriteCancel = new QPushButton(tr("Cancel"), this);
    btnOverwriteCancel->setObjectName(u"btnOverwriteCancel"_s);
    btnOverwriteCancel->setDefault(true);  // Enter never overwrites someone else's change by accident
    connect(btnOverwriteWrite, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOverwriteCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOverwriteWrite);
    buttons->addWidget(btnOverwriteCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblOverwriteSummary);
    layout->addWidget(tblOverwriteChoice, 1);
    layout->addLayout(buttons);
}

void FrmOverwriteChoice::fillRows() {
    tblOverwriteChoice->setRowCount(static_cast<int>(m_conflicts.size()));
    for (int row = 0; row < static_cast<int>(m_conflicts.size()); ++row) {
        const api::RRsetConflict& conflict = m_conflicts[static_cast<size_t>(row)];
        auto* rrset = new QTableWidgetItem(conflict.name + u' ' + conflict.type);
        rrset->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        rrset->setCheckState(Qt::Unchecked);
        tblOverwriteChoice->setItem(row, RRsetColumn, rrset);
        tblOverwriteChoice->setItem(row, ExpectedColumn, new QTableWidgetItem(RRsetStateText::of(conflict.expected)));
        tblOverwriteChoice->setItem(row, FoundColumn, new QTableWidgetItem(RRsetStateText::of(conflict.found)));
    }
    tblOverwriteChoice->resizeRowsToContents();
}

void FrmOverwriteChoice::updateWriteButton() {
    bool any = false;
    for (int row = 0; row < tblOverwriteChoice->rowCount(); ++row) {
        const QTableWidgetItem* item = tblOverwriteChoice->item(row, RRsetColumn);
        any = any || (item != nullptr && item->checkState() == Qt::Checked);
    }
    btnOverwriteWrite->setEnabled(any);
}

QList<api::RRsetConflict> FrmOverwriteChoice::chosen() const {
    QList<api::RRsetConflict> chosen;
    if (result() != QDialog::Accepted) {
        return chosen;
    }
    for (int row = 0; row < tblOverwriteChoice->rowCount(); ++row) {
        if (tblOverwriteChoice->item(row, RRsetColumn)->checkState() == Qt::Checked) {
            chosen.append(m_conflicts[static_cast<size_t>(row)]);
        }
    }
    return chosen;
}
