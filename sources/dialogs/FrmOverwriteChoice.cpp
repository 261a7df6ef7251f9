/*
 * Lists conflicts between a change and what the server holds now, and hands back the ones the user
 * checked. Both kinds share one table: RRsets fill the first rows and zone settings follow, so the
 * row number alone tells which list an entry is in, and chosen relies on the order fillRows made.
 * The check boxes are the only record of the choice: updateWriteButton reads them after each item
 * change, and chosen reads them once the dialog was accepted.
 */
#include "dialogs/FrmOverwriteChoice.h"

#include "dialogs/RRsetStateText.h"
#include "dialogs/WindowLook.h"
#include "dialogs/ZoneSettingText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FrmOverwriteChoice::FrmOverwriteChoice(const QString& words, std::vector<api::RRsetConflict> conflicts,
                                       std::vector<api::SettingConflict> settingConflicts, QWidget* parent)
    : QDialog(parent, WindowLook::dialogFlags() | Qt::WindowMaximizeButtonHint),
      m_conflicts(std::move(conflicts)),
      m_settingConflicts(std::move(settingConflicts)) {
    WindowLook::setUpDialog(*this, u"FrmOverwriteChoice"_s, tr("Changed since"));
    createControls(words);
    fillRows();
    // Needed here for empty lists as well: no item is placed then, so no signal would disable the
    // button.
    updateWriteButton();
    resize(860, 360);
}

void FrmOverwriteChoice::createControls(const QString& words) {
    lblOverwriteSummary = new QLabel(
        tr("%1: nothing was written. Since the change, someone changed what is listed below on the server. Check "
           "what is to be written anyway (what the server holds now there is then lost); the rest stays as it is.")
            .arg(words),
        this);
    lblOverwriteSummary->setObjectName(u"lblOverwriteSummary"_s);
    lblOverwriteSummary->setWordWrap(true);

    tblOverwriteChoice = new QTableWidget(0, ColumnCount, this);
    tblOverwriteChoice->setObjectName(u"tblOverwriteChoice"_s);
    tblOverwriteChoice->setHorizontalHeaderLabels(
        {tr("Write anyway: RRset"), tr("As the change left it"), tr("On the server now")});
    tblOverwriteChoice->setSelectionBehavior(QAbstractItemView::SelectRows);
    // This stops typing into cells only. A click on a check box still works, since that depends on
    // the item's flags.
    tblOverwriteChoice->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblOverwriteChoice->verticalHeader()->hide();
    tblOverwriteChoice->horizontalHeader()->resizeSection(RRsetColumn, 240);
    tblOverwriteChoice->horizontalHeader()->resizeSection(ExpectedColumn, 280);
    tblOverwriteChoice->horizontalHeader()->setStretchLastSection(true);
    // The signal also comes while fillRows places its items, so btnOverwriteWrite has to exist
    // before fillRows runs.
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
    // The rows are made first, because the table takes items only for rows it already has.
    tblOverwriteChoice->setRowCount(static_cast<int>(m_conflicts.size() + m_settingConflicts.size()));
    int row = 0;
    for (const api::RRsetConflict& conflict : m_conflicts) {
        // RRsets come before settings, each in the order of its list. With 3 RRsets and 2
        // settings, the settings land in rows 3 and 4.
        addRow(row++, conflict.name + u' ' + conflict.type, RRsetStateText::of(conflict.expected),
               RRsetStateText::of(conflict.found));
    }
    for (const api::SettingConflict& conflict : m_settingConflicts) {
        addRow(row++, ZoneSettingText::nameOf(conflict.kind), ZoneSettingText::valueOf(conflict.expected),
               ZoneSettingText::valueOf(conflict.found));
    }
    tblOverwriteChoice->resizeRowsToContents();
}

void FrmOverwriteChoice::addRow(int row, const QString& what, const QString& expected, const QString& found) {
    auto* item = new QTableWidgetItem(what);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // Setting the state is also what makes the box appear: an item without a check state is drawn
    // without one, whatever its flags.
    item->setCheckState(Qt::Unchecked);
    tblOverwriteChoice->setItem(row, RRsetColumn, item);
    tblOverwriteChoice->setItem(row, ExpectedColumn, new QTableWidgetItem(expected));
    tblOverwriteChoice->setItem(row, FoundColumn, new QTableWidgetItem(found));
}

bool FrmOverwriteChoice::checked(int row) const {
    const QTableWidgetItem* item = tblOverwriteChoice->item(row, RRsetColumn);
    // During filling, rows exist whose first item is not placed yet; they count as unchecked.
    return item != nullptr && item->checkState() == Qt::Checked;
}

void FrmOverwriteChoice::updateWriteButton() {
    bool any = false;
    for (int row = 0; row < tblOverwriteChoice->rowCount(); ++row) {
        any = any || checked(row);
    }
    btnOverwriteWrite->setEnabled(any);
}

api::OverwriteChoice FrmOverwriteChoice::chosen() const {
    api::OverwriteChoice chosen;
    // The result is Rejected until accept() runs, so boxes checked in a cancelled dialog count for
    // nothing.
    if (result() != QDialog::Accepted) {
        return chosen;
    }
    const auto rrsets = static_cast<int>(m_conflicts.size());
    for (int row = 0; row < tblOverwriteChoice->rowCount(); ++row) {
        if (!checked(row)) {
            continue;
        }
        if (row < rrsets) {
            chosen.rrsets.push_back(m_conflicts[static_cast<size_t>(row)]);
        } else {
            // Rows after the RRsets index the settings from 0: with 3 RRsets, row 4 is
            // m_settingConflicts[1].
            chosen.settings.push_back(m_settingConflicts[static_cast<size_t>(row - rrsets)]);
        }
    }
    return chosen;
}
