/*
 * Checks whether the highlighted record can be removed or copied, and explains a refusal in a
 * status note instead of doing nothing. Removal is passed on to the clickRemove hook, so it takes
 * the same path as the button. Copying formats the values of the edit guard's baseline, and the
 * menu takes its item states over at the moment it opens.
 */
#include "app/recordlist/RecordListKeys.h"

#include "app/mainwindow/StatusNote.h"

#include "app/mainwindow/MainWindowLayout.h"
#include "app/mainwindow/UnsavedEditGuard.h"
#include "app/recordlist/RecordBatchCommands.h"
#include "app/recordlist/RecordListPanel.h"
#include "app/recordlist/RecordListView.h"
#include "model/MasterFileLine.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The notes keep the main window's translation context.
QString translated(const char* text) {
    return QCoreApplication::translate("TFrmMain", text);
}

}  // namespace

RecordListKeys::RecordListKeys(Parts parts, Hooks hooks)
    : m_parts(parts), m_hooks(std::move(hooks)), m_note(parts.note) {}

void RecordListKeys::removeHighlighted() {
    const int row = m_hooks.zoneHighlighted() ? m_parts.list.selectedRow() : -1;
    if (row < 0) {
        m_note.show(translated("Nothing to remove: highlight a record in the list first."));
        return;
    }
    // This check covers a single record only; with several highlighted, the batch command leaves
    // the SOA out itself.
    if (!m_parts.batch.several() && m_parts.list.row(row).type == u"SOA"_s) {
        m_note.show(translated("The SOA record belongs to the zone and cannot be removed."));
        return;
    }
    m_hooks.clickRemove();
}

void RecordListKeys::copyHighlighted() {
    const int row = m_parts.list.selectedRow();
    if (row < 0) {
        m_note.show(translated("Nothing to copy: highlight a record in the list first."));
        return;
    }
    const IMainView::RecordRow& shown = m_parts.list.row(row);
    // The baseline belongs to the editors' record. While the highlight is ahead of it, the line
    // would join this row's name to another record's values.
    if (shown.record != m_parts.edits.editorRecord()) {
        m_note.show(translated("The record is still loading; copy it again in a moment."));
        return;
    }
    const QString line = MasterFileLine::format(shown.name, m_parts.edits.baseline().ttl.toInt(), shown.type,
                                                m_parts.edits.baseline().fieldValues);
    QGuiApplication::clipboard()->setText(line);
    m_note.show(translated("Copied: %1").arg(line));
}

void RecordListKeys::showMenu(const QPoint& position) {
    MainWindowLayout& ui = m_parts.ui;
    // The states are copied at each opening, so they need no updating in between.
    ui.actRecordSave->setEnabled(ui.btnRecordSave->isEnabled());
    ui.actRecordRemove->setEnabled(ui.btnRecordRemove->isEnabled());
    ui.actRecordCopy->setEnabled(!m_parts.list.selectedRecord().isNull());
    ui.mnuRecordList->popup(ui.lvRecords->viewport()->mapToGlobal(position));
}
