/*
 * Moves a record's values between the main window's editor widgets and the plain RecordEdits
 * structure. The widgets belong to the layout and are held by reference, so the panel must not be
 * used after them. setFieldRows() builds the table with captions in column 0 and values in column
 * 1; edits(), showEdits() and focusFields() rely on that arrangement. To read what is typed in a
 * cell still open, call commitOpenCell() before edits().
 */
#include "app/recordeditor/RecordEditorPanel.h"

#include "app/mainwindow/FieldEditorGrid.h"
#include "app/mainwindow/MainWindowLayout.h"
#include "dialogs/DataNameHints.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

RecordEditorPanel::RecordEditorPanel(const MainWindowLayout& ui)
    : m_ttl(*ui.edtRecTTL),
      m_ttlNote(*ui.lblRecTtlShared),
      m_comments(*ui.edtRecComments),
      m_disabled(*ui.chkRecDisabled),
      m_fields(*ui.vleRecData),
      m_nameHints(new DataNameHints(ui.vleRecData, 1)) {}

IMainView::RecordEdits RecordEditorPanel::edits() const {
    IMainView::RecordEdits edits{m_ttl.text(), m_comments.text(), {}, m_disabled.isChecked()};
    for (int row = 0; row < m_fields.rowCount(); ++row) {
        const QTableWidgetItem* value = m_fields.item(row, 1);
        // A missing item still adds an empty text, so that the index of a value stays the number
        // of its row, as showEdits() expects.
        edits.fieldValues.append(value != nullptr ? value->text() : QString());
    }
    return edits;
}

void RecordEditorPanel::commitOpenCell() {
    m_fields.commitOpenEditor();
}

void RecordEditorPanel::setBoxes(const QString& ttl, const QString& comments, bool disabled) {
    m_ttl.setText(ttl);
    m_comments.setText(comments);
    m_disabled.setChecked(disabled);
}

void RecordEditorPanel::setTtlNote(const QString& note) {
    m_ttlNote.setText(note);
    m_ttlNote.setToolTip(note);
    m_ttlNote.setVisible(!note.isEmpty());
}

void RecordEditorPanel::setFieldRows(const QList<IMainView::FieldRow>& rows) {
    // Going through 0 rows drops the old items, so nothing of the record shown before remains.
    m_fields.setRowCount(0);
    m_fields.setRowCount(static_cast<int>(rows.size()));
    const QBrush keyShade = m_fields.palette().button();
    for (int row = 0; row < rows.size(); ++row) {
        auto* key = new QTableWidgetItem(rows.at(row).first);
        key->setFlags(Qt::ItemIsEnabled);  // captions are fixed: not editable, not selectable
        key->setBackground(keyShade);
        m_fields.setItem(row, 0, key);
        auto* value = new QTableWidgetItem(rows.at(row).second);
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        m_fields.setItem(row, 1, value);
    }
}

void RecordEditorPanel::showEdits(const IMainView::RecordEdits& edits) {
    setBoxes(edits.ttl, edits.comments, edits.disabled);
    // The shorter side ends the loop: with 3 values and 2 rows the third value is ignored, with 2
    // values and 3 rows the third row keeps its text.
    for (int row = 0; row < m_fields.rowCount() && row < edits.fieldValues.size(); ++row) {
        if (QTableWidgetItem* value = m_fields.item(row, 1)) {
            value->setText(edits.fieldValues.at(row));
        }
    }
}

void RecordEditorPanel::allowOutOfService(bool allowed) {
    m_disabled.setEnabled(allowed);
}

bool RecordEditorPanel::hasFields() const {
    return m_fields.rowCount() > 0;
}

void RecordEditorPanel::focusFields() {
    if (!hasFields()) {
        return;
    }
    m_fields.setFocus(Qt::OtherFocusReason);
    m_fields.setCurrentCell(0, 1);
}

void RecordEditorPanel::showNameHints(const QString& zone, const QString& recordType) {
    m_nameHints->setZone(zone);
    // Without field rows the type is passed as empty, whatever the caller gave. The rows are
    // counted here, so setFieldRows() has to come before this call.
    m_nameHints->setRecordType(hasFields() ? recordType : QString());
}

bool RecordEditorPanel::confirmTopLevelNames(QWidget* parent, const QStringList& asLoaded) {
    return m_nameHints->confirmTopLevelNames(parent, asLoaded);
}
