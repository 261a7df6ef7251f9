/*
 * Runs the dialog in which a record's name, type and data are entered. The chosen type decides the
 * rows of the grid: cmdRecordTypeChange rebuilds them from the captions of m_scratchRecord and
 * then passes the type to m_nameHints. The zone comes in through setZoneName and serves the
 * full-name label, the name check and the hints. OK checks the type, the record name and the names
 * in the data, in that order, and accepts when they pass; the entry can then be read through
 * recordHost, recordType and values.
 */
#include "dialogs/TFrmAddRec.h"

#include "dialogs/DataNameHints.h"
#include "dialogs/DialogLayout.h"
#include "dialogs/RecordDataGrid.h"
#include "dialogs/WindowLook.h"
#include "model/RecordOwnerName.h"
#include "model/RecordTypeCatalogue.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int KeyColumn = RecordDataGrid::KeyColumn;
constexpr int ValueColumn = RecordDataGrid::ValueColumn;

}  // namespace

TFrmAddRec::TFrmAddRec(QWidget* parent) : QDialog(parent, WindowLook::dialogFlags()) {
    WindowLook::setUpDialog(*this, u"FrmAddRec"_s, u"Add record"_s);
    // The controls are placed by fixed coordinates, with no layout to move them, so the window
    // keeps one size.
    setFixedSize(401, 295);
    createControls();
}

void TFrmAddRec::createControls() {
    edtRecordName = new QLineEdit(this);
    edtRecordName->setObjectName(u"edtRecordName"_s);
    // The right half of the row shows the full name, so the box takes the left half.
    edtRecordName->setGeometry(81, 8, 150, 21);
    connect(edtRecordName, &QLineEdit::textChanged, this, &TFrmAddRec::showFullName);

    cmdRecordType = new QComboBox(this);
    cmdRecordType->setObjectName(u"cmdRecordType"_s);
    cmdRecordType->setGeometry(81, 35, 312, 21);
    cmdRecordType->setEditable(false);
    cmdRecordType->addItems(AddableRecordTypes());
    // No type is chosen at first, so recordType() is empty, which btnOKClick refuses.
    cmdRecordType->setCurrentIndex(-1);
    // Every choice by the user rebuilds the rows, also a choice of the type already shown.
    connect(cmdRecordType, &QComboBox::activated, this, &TFrmAddRec::cmdRecordTypeChange);

    lblRecordName = new QLabel(u"Record &name:"_s, this);
    lblRecordName->setObjectName(u"lblRecordName"_s);
    lblRecordName->setGeometry(8, 8, 67, 13);
    lblRecordName->setBuddy(edtRecordName);
    lblRecordType = new QLabel(u"Record &type:"_s, this);
    lblRecordType->setObjectName(u"lblRecordType"_s);
    lblRecordType->setGeometry(8, 38, 63, 13);
    lblRecordType->setBuddy(cmdRecordType);
    // Has to run after both fields have their places and before createFullNameLabel, which
    // measures from the edges set here. A label 90 pixels wide at x 8 ends at 97, so both fields
    // would start at 104; the name box would shrink from 150 to 127 pixels and keep its right edge
    // at 230.
    DialogLayout::fitLabelColumn({{lblRecordName, edtRecordName}, {lblRecordType, cmdRecordType}});

    createFullNameLabel();
    createDataGrid();

    btnOK = new QPushButton(u"&OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setGeometry(122, 263, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TFrmAddRec::btnOKClick);
    btnCancel = new QPushButton(u"&Cancel"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setGeometry(203, 263, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The tab order is chained pair by pair once the four controls exist: name, type, data, OK,
    // Cancel.
    setTabOrder(edtRecordName, cmdRecordType);
    setTabOrder(cmdRecordType, vleData);
    setTabOrder(vleData, btnOK);
    setTabOrder(btnOK, btnCancel);
}

void TFrmAddRec::createFullNameLabel() {
    lblRecFullName = new QLabel(this);
    lblRecFullName->setObjectName(u"lblRecFullName"_s);
    // right() is the last pixel inside a box, so + 7 leaves a gap of 6. A name box at 81 and 150
    // wide ends at 230, the label starts at 237, and it is 156 wide to end level with the type box
    // at 392.
    const int left = edtRecordName->geometry().right() + 7;
    lblRecFullName->setGeometry(left, 8, cmdRecordType->geometry().right() + 1 - left, 21);
    lblRecFullName->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TFrmAddRec::createDataGrid() {
    vleData = new RecordDataGrid(this);
    vleData->setObjectName(u"vleData"_s);
    vleData->setGeometry(8, 62, 385, 195);
    vleData->horizontalHeader()->hide();
    vleData->verticalHeader()->hide();
    // Compact rows as in a property grid, tall enough for the font in use; a long caption makes its row taller.
    vleData->verticalHeader()->setDefaultSectionSize(vleData->fontMetrics().height() + 6);
    vleData->horizontalHeader()->setSectionResizeMode(KeyColumn, QHeaderView::Fixed);
    vleData->horizontalHeader()->setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
    vleData->setColumnWidth(KeyColumn, 150);
    vleData->setSelectionMode(QAbstractItemView::SingleSelection);
    vleData->setSelectionBehavior(QAbstractItemView::SelectItems);
    // A value opens as soon as it becomes current. The captions stay closed, because their items
    // are not editable.
    vleData->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The hints are a child object of the grid and are deleted with it. They have to exist before
    // setZoneName or cmdRecordTypeChange is called, since both use them unchecked.
    m_nameHints = new DataNameHints(vleData, ValueColumn);
}

void TFrmAddRec::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every record starts with its name.
    edtRecordName->setFocus(Qt::ActiveWindowFocusReason);
}

QString TFrmAddRec::recordName() const {
    return edtRecordName->text();
}

void TFrmAddRec::setZoneName(const QString& zone) {
    m_zoneName = zone;
    showFullName();
    // This renews the hints of rows already in the grid, so the zone may be set before or after
    // the type.
    m_nameHints->setZone(zone);
}

void TFrmAddRec::showDraft(const RecordDraft& draft) {
    edtRecordName->setText(draft.host);
    // A type that is not in the list gives index -1, which is the same as no type chosen.
    cmdRecordType->setCurrentIndex(cmdRecordType->findText(draft.type));
    // Setting the index in code does not emit activated, so the rows have to be rebuilt by hand.
    // This must come before the values are written, because the rebuild starts from empty cells.
    cmdRecordTypeChange();
    // Stops at the shorter of the two: surplus values are dropped, and surplus rows stay empty.
    for (int row = 0; row < vleData->rowCount() && row < static_cast<int>(draft.values.size()); ++row) {
        vleData->item(row, ValueColumn)->setText(draft.values.at(static_cast<size_t>(row)));
    }
}

QString TFrmAddRec::recordHost() const {
    return RecordOwnerName(recordName(), m_zoneName).hostPart();
}

// Runs on each change of the name box and when the zone is set, so the label follows both.
void TFrmAddRec::showFullName() {
    // Nothing is shown for a name the check on OK refuses, nor before the dialog knows its zone.
    const QString full = m_zoneName.isEmpty() ? QString() : RecordOwnerName(recordName(), m_zoneName).fullName();
    // A long name loses its middle, never the zone at its end; the tooltip keeps all of it.
    lblRecFullName->setText(lblRecFullName->fontMetrics().elidedText(full, Qt::ElideMiddle, lblRecFullName->width()));
    lblRecFullName->setToolTip(full);
}

QString TFrmAddRec::recordType() const {
    return cmdRecordType->currentText();
}

TDataValues TFrmAddRec::values() const {
    TDataValues result;
    // The result has its full size from the start: entries without a row keep their initial value,
    // and rows past its end are not read.
    const int rows = std::min(vleData->rowCount(), static_cast<int>(result.size()));
    for (int row = 0; row < rows; ++row) {
        if (const QTableWidgetItem* cell = vleData->item(row, ValueColumn)) {
            result[static_cast<size_t>(row)] = cell->text();
        }
    }
    return result;
}

void TFrmAddRec::cmdRecordTypeChange() {
    // Dropping to 0 rows deletes the old items, so typed values are lost even when the same type
    // is chosen again.
    vleData->setRowCount(0);
    m_scratchRecord.SetRecordType(recordType());
    for (int field = 0; field < m_scratchRecord.FieldCount; ++field) {
        appendDataRow(m_scratchRecord.FieldCaption(field));
    }
    // Has to wait until the rows are in place, as it measures their captions.
    vleData->fitRowsToCaptions();
    // Comes last because it goes over the rows now in the grid. While they were being added, the
    // hints still worked with the former type; this call puts them right.
    m_nameHints->setRecordType(recordType());
}

void TFrmAddRec::appendDataRow(const QString& caption) {
    const int row = vleData->rowCount();
    vleData->insertRow(row);
    auto* key = new QTableWidgetItem(caption);
    key->setFlags(Qt::ItemIsEnabled);  // fixed: neither editable nor selectable
    key->setBackground(palette().button());
    key->setToolTip(caption);
    vleData->setItem(row, KeyColumn, key);
    // The item is placed although it is empty: showDraft writes through item() without a null
    // check, and the hints skip a cell that has no item.
    auto* value = new QTableWidgetItem(QString());
    value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    vleData->setItem(row, ValueColumn, value);
}

void TFrmAddRec::btnOKClick() {
    // The type comes first: without one there are no data fields to check.
    if (recordType().isEmpty()) {
        showCheckMessage(u"Please select record type."_s);
        return;
    }
    switch (RecordOwnerName(recordName(), m_zoneName).problem()) {
        case RecordOwnerName::Problem::None:
            // These questions come after the type and the record name have passed, so nobody
            // answers them for an entry that is refused anyway. No loaded values are passed, so
            // names filled in by showDraft are questioned too. When one is cancelled, the dialog
            // stays open with the grid in focus.
            if (m_nameHints->confirmTopLevelNames(this)) {
                accept();
            }
            return;
        case RecordOwnerName::Problem::OutsideZone:
            // Both names are filled in together, so a "%2" typed in the record name is shown as
            // typed.
            showCheckMessage(
                u"The name \"%1\" is not inside the zone %2. A name ending in \".\" is absolute; "
                u"leave the final dot out for a name relative to the zone."_s.arg(recordName(), m_zoneName));
            return;
        case RecordOwnerName::Problem::BadName:
            showCheckMessage(u"Please check record name, allowed chars: 0..9, a..z, A..Z, -, ."_s);
            return;
    }
}

void TFrmAddRec::showCheckMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, u"Varnel Client"_s, text, QMessageBox::Ok, this);
    box.exec();
}
