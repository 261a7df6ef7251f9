/*
 * Keeps the list's highlight and the record in the editors in step while the user moves, filters
 * and sorts, and while the rows are refilled. Moves arrive as selection changes, mouse releases or
 * the Enter keys, and end in a load, an emptied editor or a wait for unsaved edits. Changes that
 * the code makes to the highlight itself run under m_moves.whileFilling(), so that
 * selectionChanged() ignores them; such code asks for the load on its own where it wants one.
 * Requests to highlight records not yet listed are kept until a fill brings rows.
 */
#include "app/recordlist/RecordListPanel.h"

#include "app/mainwindow/UnsavedEditGuard.h"
#include "app/mainwindow/ViewMoveTracker.h"
#include "app/recordlist/RecordListModel.h"
#include "app/recordlist/RecordListView.h"
#include "model/RecordOwnerName.h"
#include "model/RecordTypeCatalogue.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

RecordListPanel::RecordListPanel(QWidget& window, RecordListView& list, QLineEdit& findBox, QLabel& count,
                                 RecordListModel& model, UnsavedEditGuard& editGuard, ViewMoveTracker& moves,
                                 Hooks hooks)
    : m_list(list),
      m_findBox(findBox),
      m_count(count),
      m_model(model),
      m_editGuard(editGuard),
      m_moves(moves),
      m_hooks(std::move(hooks)) {
    // The find box is watched for Escape and Down. Mouse events of an item view go to its
    // viewport, so that is watched rather than the list.
    m_findBox.installEventFilter(this);
    m_list.viewport()->installEventFilter(this);
    connectMoves();
    connectFindAndSort(window);
}

void RecordListPanel::connectMoves() {
    // Arrow keys, Home/End, page keys and type-ahead all end in a selection change.
    connect(m_list.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_hooks.run([this] { selectionChanged(); }); });
    // Return and the keypad's Enter are separate keys. The widget context limits both to the
    // list's own focus, so they keep their meaning in the find box and the editors.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* open = new QShortcut(QKeySequence(key), &m_list, nullptr, nullptr, Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, [this] { m_hooks.run([this] { openHighlighted(); }); });
    }
}

void RecordListPanel::connectFindAndSort(QWidget& window) {
    auto* find = new QShortcut(QKeySequence::Find, &window);
    connect(find, &QShortcut::activated, this, [this] {
        if (m_findBox.isEnabled()) {
            m_findBox.setFocus(Qt::ShortcutFocusReason);
            m_findBox.selectAll();
        }
    });
    // The inner function holds text by reference, so run has to call it before returning.
    connect(&m_findBox, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_hooks.run([this, &text] { filter(text); }); });
    connect(m_list.header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { m_hooks.run([this, column, order] { sort(column, order); }); });
}

void RecordListPanel::setRows(const IMainView::RecordRowList& rows, const QString& zone) {
    const auto filling = m_moves.whileFilling();
    // The filter belongs to one zone, and the model applies it to new rows, so it is reset before
    // they go in. With the box's signals blocked, filter() does not run, and the model is told
    // directly.
    if (!rows.rows().isEmpty() && zone != m_filteredZone) {
        const QSignalBlocker quiet(m_findBox);
        m_findBox.clear();
        m_model.setFilterText(QString());
    }
    // An empty fill leaves the remembered zone alone: a zone that is emptied and then filled again
    // keeps its filter text.
    if (!rows.rows().isEmpty()) {
        m_filteredZone = zone;
    }
    m_model.setPinnedRecord({});
    m_model.setRows(rows);
    showCount();
    highlightPendingAddition();
    selectPendingRecords();
}

void RecordListPanel::removeRecord(RecordId record) {
    // Both the removal and the clearing below change the selection; without the guard,
    // selectionChanged() would take them for moves by the user.
    const auto filling = m_moves.whileFilling();
    m_model.removeRecord(record);
    showCount();
    // The view hands the highlight to the next row; that record was never chosen.
    m_list.selectionModel()->clear();
}

// No recount is needed: the model keeps edited rows where they are, shown or hidden, until the
// filter or the sort changes.
void RecordListPanel::updateRows(const QList<IMainView::RecordRow>& rows) {
    m_model.updateRecords(rows);
}

// Gives the one row that single-record actions work on, or -1 if nothing is highlighted or the row
// has no record. Among several rows, the editors' record wins: with rows 3, 7 and 9 highlighted
// and row 7 in the editors, the result is 7.
int RecordListPanel::selectedRow() const {
    const QModelIndexList rows = m_list.selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return -1;
    }
    if (rows.size() > 1 && m_editGuard.editorRecord()) {
        for (const QModelIndex& index : rows) {
            if (m_model.row(index.row()).record == m_editGuard.editorRecord()) {
                return index.row();
            }
        }
    }
    const int row = rows.first().row();
    return m_model.row(row).record ? row : -1;
}

QList<RecordId> RecordListPanel::selectedRecords() const {
    QModelIndexList rows = m_list.selectionModel()->selectedRows();
    // The selection model lists rows by how they were selected; sorting puts the records in the
    // order shown on screen.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<RecordId> records;
    records.reserve(rows.size());
    for (const QModelIndex& index : rows) {
        if (const RecordId record = m_model.row(index.row()).record) {
            records.append(record);
        }
    }
    return records;
}

RecordId RecordListPanel::selectedRecord() const {
    const int row = selectedRow();
    return row < 0 ? RecordId() : m_model.row(row).record;
}

const IMainView::RecordRow& RecordListPanel::row(int row) const {
    return m_model.row(row);
}

int RecordListPanel::rowOf(RecordId record) const {
    return m_model.rowOf(record);
}

// Moves the highlight without loading anything, as the guard silences selectionChanged(); a caller
// that wants the record in the editors asks for it, as moveTo() does. A record that is hidden or
// gone clears the highlight.
void RecordListPanel::highlightRecord(RecordId record) {
    const auto filling = m_moves.whileFilling();
    const int row = m_model.rowOf(record);
    if (row < 0) {
        m_list.selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_model.index(row, RecordListModel::NameColumn);
    m_list.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list.scrollTo(index);
}

void RecordListPanel::highlightPendingAddition() {
    if (!m_pendingHighlight || m_model.totalCount() == 0) {
        return;
    }
    // The request is taken out before the search, so a record that is not found is not looked for
    // again at the next fill.
    const IMainView::RecordRow wanted = *std::exchange(m_pendingHighlight, std::nullopt);
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const IMainView::RecordRow& shown = m_model.row(row);
        if (shown.name == wanted.name && shown.type == wanted.type && shown.data == wanted.data) {
            moveTo(shown.record);
            return;
        }
    }
    if (!std::exchange(m_pendingByNameAndType, false)) {
        return;
    }
    // Second pass, for data that the list shows differently from what was asked for: the first row
    // with the same type and the same name, whatever its case, is taken.
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const IMainView::RecordRow& shown = m_model.row(row);
        if (shown.name.compare(wanted.name, Qt::CaseInsensitive) == 0 && shown.type == wanted.type) {
            moveTo(shown.record);
            return;
        }
    }
}

void RecordListPanel::selectWhenListed(const QList<IMainView::RecordRow>& rows) {
    // The search covers shown rows only, so a filter text left in place could hide the wanted
    // records.
    m_findBox.clear();
    m_pendingSelection = rows;
}

void RecordListPanel::selectPendingRecords() {
    if (m_pendingSelection.isEmpty() || m_model.totalCount() == 0) {
        return;
    }
    const QList<IMainView::RecordRow> wanted = std::exchange(m_pendingSelection, {});
    QSet<int> taken;
    QList<int> found;
    for (const IMainView::RecordRow& record : wanted) {
        const int row = findRow(record, taken);
        if (row >= 0) {
            taken.insert(row);
            found.append(row);
        }
    }
    if (found.isEmpty()) {
        return;
    }
    // The first record found goes first because moveTo() replaces the whole selection. The others
    // are then added to it: for rows 5, 2 and 9, row 5 is loaded and stays current, while 2 and 9
    // are only highlighted.
    moveTo(m_model.row(found.front()).record);
    const auto filling = m_moves.whileFilling();
    for (qsizetype i = 1; i < found.size(); ++i) {
        m_list.selectionModel()->select(m_model.index(found.at(i), RecordListModel::NameColumn),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Finds the shown row for a wanted record, or -1. Rows in taken are passed over, so two wanted
// records with equal name, type and data get two different rows.
int RecordListPanel::findRow(const IMainView::RecordRow& wanted, const QSet<int>& taken) const {
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const IMainView::RecordRow& shown = m_model.row(row);
        if (!taken.contains(row) && shown.name == wanted.name && shown.type == wanted.type &&
            shown.data == wanted.data) {
            return row;
        }
    }
    // By name and type only where that names one record: a guess among several could hand the wrong one to an
    // action on many records.
    int only = -1;
    // Taken rows count here too: with two www A rows, one of them taken, the result is -1 and not
    // the other row.
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const IMainView::RecordRow& shown = m_model.row(row);
        if (shown.name.compare(wanted.name, Qt::CaseInsensitive) == 0 && shown.type == wanted.type) {
            if (only >= 0) {
                return -1;
            }
            only = row;
        }
    }
    return only >= 0 && !taken.contains(only) ? only : -1;
}

void RecordListPanel::showWhenListed(const IMainView::RecordRow& row) {
    m_findBox.clear();
    m_pendingHighlight = row;
    m_pendingByNameAndType = true;
}

// Answers once: the request is dropped even if another record asks. The last test keeps a null
// record from matching when no request is stored.
bool RecordListPanel::takeFocusRequest(RecordId record) {
    return std::exchange(m_focusEditorFor, {}) == record && record;
}

std::optional<RecordDraft> RecordListPanel::draftOfHighlighted(const QString& zone) const {
    const int row = selectedRow();
    if (row < 0) {
        return std::nullopt;
    }
    const IMainView::RecordRow& shown = m_model.row(row);
    if (!AddableRecordTypes().contains(shown.type)) {
        return std::nullopt;  // the SOA, or a type the dialog does not offer
    }
    RecordDraft draft{RecordOwnerName::hostOf(shown.name, zone), shown.type, {}};
    // The values as the record holds them: the editors show them once the record is highlighted.
    if (shown.record == m_editGuard.editorRecord()) {
        const QStringList& values = m_editGuard.baseline().fieldValues;
        // The smaller of the two sizes sets the limit, so surplus values are dropped and unfilled
        // slots stay empty.
        for (qsizetype i = 0; i < values.size() && i < static_cast<qsizetype>(draft.values.size()); ++i) {
            draft.values[static_cast<size_t>(i)] = values.at(i);
        }
    }
    return draft;
}

bool RecordListPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_findBox && event->type() == QEvent::KeyPress) {
        return findBoxKey(static_cast<QKeyEvent*>(event)->key());
    }
    if (watched == m_list.viewport()) {
        // The mouse events are only observed and still reach the view; a key handled by
        // findBoxKey() above is swallowed.
        m_moves.trackMouseButton(watched, event);
        // A disabled control takes no clicks, but its event filters still see them.
        if (event->type() == QEvent::MouseButtonRelease && m_list.viewport()->isEnabled() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_hooks.run([this] { clicked(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

// Decides what a changed highlight means for the editors. A move made with the mouse is not loaded
// here but in clicked(), when the button is released, so that it does not load twice.
void RecordListPanel::selectionChanged() {
    if (m_moves.filling()) {
        return;
    }
    if (m_list.selectionModel()->selectedRows().size() > 1) {
        return;  // several records highlighted: the editors keep the one they show, with any edits in it
    }
    const RecordId target = selectedRecord();
    const bool editsWait = m_editGuard.editsWait();
    if (m_editGuard.editorRecord() && target == m_editGuard.editorRecord()) {
        // Back on the record the editors hold: a reload would overwrite what is typed there.
        if (!editsWait && m_moves.movedWithoutClick(m_list)) {
            m_hooks.requestLoad();
        }
        return;
    }
    if (editsWait) {
        // The highlight returns to the edited record while the edits are settled. The move is kept
        // by record, not by row number, so it still finds its target if the rows are reordered
        // meanwhile.
        highlightRecord(m_editGuard.editorRecord());
        m_editGuard.leave([this, target] { moveTo(target); });
        return;
    }
    if (!target) {
        m_hooks.emptyEditor();  // a Ctrl-click took the highlight away: the editor shows no record either
        return;
    }
    if (m_moves.movedWithoutClick(m_list)) {
        m_hooks.requestLoad();
    }
}

void RecordListPanel::clicked() {
    if (m_editGuard.moveWaits() || m_list.selectionModel()->selectedRows().size() > 1) {
        return;  // a move waits for the question or the save; the highlight was put back
    }
    const RecordId clicked = selectedRecord();
    if (clicked && clicked == m_editGuard.editorRecord() &&
        (m_editGuard.saveInFlight() || m_editGuard.hasUnsavedEdits())) {
        return;  // a click on the record being edited keeps its edits
    }
    // Also reached by a click on the record already in the editors when nothing in it is unsaved,
    // which loads it afresh.
    m_hooks.requestLoad();
}

void RecordListPanel::openHighlighted() {
    const RecordId record = selectedRecord();
    if (!record) {
        return;
    }
    if (record == m_editGuard.editorRecord()) {
        m_hooks.focusEditor();
        return;
    }
    // Stored before the load is requested, so that it is in place when takeFocusRequest() is asked
    // about this record.
    m_focusEditorFor = record;
    clicked();
}

// Highlights and loads in one step, without looking at unsaved edits; selectionChanged() therefore
// passes it to the edit guard when some wait. A null record empties the editors.
void RecordListPanel::moveTo(RecordId record) {
    highlightRecord(record);
    if (!record) {
        m_hooks.emptyEditor();
        return;
    }
    m_hooks.requestLoad();
}

void RecordListPanel::filter(const QString& text) {
    const auto filling = m_moves.whileFilling();
    // The record whose edits are on screen stays in the list until they are saved or discarded.
    m_model.setPinnedRecord(m_editGuard.hasUnsavedEdits() ? m_editGuard.editorRecord() : RecordId());
    // The pin has to be set first: a row that the text hides loses its highlight in the view, and
    // the edited record would be among them.
    m_model.setFilterText(text);
    emptyEditorIfHidden();
    if (!selectedRecord() && m_editGuard.editorRecord()) {
        highlightRecord(m_editGuard.editorRecord());  // shown again: highlighted again, as before it was hidden
    }
    keepHighlightInView();
    showCount();
}

void RecordListPanel::sort(int column, Qt::SortOrder order) {
    const auto filling = m_moves.whileFilling();
    m_model.sortBy(column, order);
    // The highlight follows its record to the new position, which may be outside the visible part
    // of the list.
    keepHighlightInView();
}

void RecordListPanel::keepHighlightInView() {
    const QModelIndex current = m_list.currentIndex();
    if (current.isValid()) {
        m_list.scrollTo(current);
    }
}

void RecordListPanel::showCount() {
    const int shown = m_model.rowCount();
    const int all = m_model.totalCount();
    // With 12 of 340 rows shown this reads "12 of 340 records", and without a filter "340
    // records".
    const QString count =
        shown == all ? QString::number(all) : QString::number(shown) + u" of "_s + QString::number(all);
    m_count.setText(count + u" records"_s);
}

bool RecordListPanel::findBoxKey(int key) {
    // Escape is taken only while there is text to clear; clearing it runs filter() through
    // textChanged. In an empty box the key passes on.
    if (key == Qt::Key_Escape && !m_findBox.text().isEmpty()) {
        m_findBox.clear();
        return true;
    }
    if (key == Qt::Key_Down && m_model.rowCount() > 0) {
        m_list.setFocus(Qt::TabFocusReason);
        highlightFirstRecord();
        return true;
    }
    return false;
}

// A move like any other: the record is loaded, unless edits of another record wait for an answer first.
void RecordListPanel::highlightFirstRecord() {
    const QModelIndex first = m_model.index(0, RecordListModel::NameColumn);
    // Left unguarded, unlike highlightRecord(), because selectionChanged() has to see this move.
    // If the first row is already the only one highlighted, no signal follows and nothing is
    // reloaded.
    m_list.selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list.scrollTo(first);
}

// Edits that wait keep their record in the list (it is pinned); without any, the editors show no hidden record.
void RecordListPanel::emptyEditorIfHidden() {
    if (!m_editGuard.editorRecord() || m_model.rowOf(m_editGuard.editorRecord()) >= 0) {
        return;
    }
    m_hooks.emptyEditor();
}
