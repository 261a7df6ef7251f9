#pragma once

#include "worker/IMainView.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QWidget;
class RecordListModel;
class RecordListView;
class UnsavedEditGuard;
class ViewMoveTracker;

// The record list with its find box and count: the rows the worker gives, found and sorted as the user asks, the
// highlight kept on its record while the rows shown change, and the moves of the highlight, each of which loads the
// record highlighted into the editors, under the rules for unsaved edits.
class RecordListPanel : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void(const std::function<void()>&)> run;  // runs a handler as the window runs its own
        std::function<void()> emptyEditor;                      // the editors show no record
        std::function<void()> requestLoad;                      // asks for the highlighted record, as a click does
        std::function<void()> focusEditor;                      // the keyboard goes into the record's fields
    };

    RecordListPanel(QWidget& window, RecordListView& list, QLineEdit& findBox, QLabel& count, RecordListModel& model,
                    UnsavedEditGuard& editGuard, ViewMoveTracker& moves, Hooks hooks);

    // The rows of zone. What was being looked for holds across reloads of the same zone, not into another zone.
    void setRows(const IMainView::RecordRowList& rows, const QString& zone);
    void removeRecord(RecordId record);
    void updateRows(const QList<IMainView::RecordRow>& rows);

    // The highlighted row that stands for a record; -1 when there is none. Of several highlighted, the one whose
    // record the editors show, else the first.
    int selectedRow() const;
    RecordId selectedRecord() const;
    // The records of every highlighted row, in the list's order.
    QList<RecordId> selectedRecords() const;
    const IMainView::RecordRow& row(int row) const;
    // The shown row of record; -1 when it is not shown.
    int rowOf(RecordId record) const;

    // The record just added: highlighted and loaded when the list next shows a row with these texts.
    void highlightWhenListed(const IMainView::RecordRow& row) {
        m_pendingHighlight = row;
        m_pendingByNameAndType = false;
    }
    // A record found elsewhere (a search): the find box is cleared, and the record is highlighted and loaded when the
    // list next shows a row with these texts, or failing that the first row of its name and type.
    void showWhenListed(const IMainView::RecordRow& row);
    // Highlights these records together once the list shows them (the find box cleared for it): the editors take
    // the first, the actions on many records all of them.
    void selectWhenListed(const QList<IMainView::RecordRow>& rows);
    // Enter asked for the fields of record before it was loaded; asks only once.
    bool takeFocusRequest(RecordId record);
    // The highlighted record as the add dialog takes it, with the values it was loaded with; none for the SOA or a
    // type the dialog does not offer.
    std::optional<RecordDraft> draftOfHighlighted(const QString& zone) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectFindAndSort(QWidget& window);
    void connectMoves();
    void selectionChanged();
    void clicked();
    // Enter takes the keyboard into the record's fields; a record still loading gets them once it is shown.
    void openHighlighted();
    // Highlights the record's row and scrolls to it, without loading it; no row is highlighted when it is not shown.
    void highlightRecord(RecordId record);
    // Highlights the record and loads it; none empties the editors.
    void moveTo(RecordId record);
    void highlightPendingAddition();
    void selectPendingRecords();
    // The shown row of this record: by its texts, else by its name and type where only one record has them; -1 when
    // none is found or it is taken already.
    int findRow(const IMainView::RecordRow& wanted, const QSet<int>& taken) const;
    // Finding and sorting records: the rows shown change, the highlight stays on its record.
    void filter(const QString& text);
    void sort(int column, Qt::SortOrder order);
    void keepHighlightInView();
    void showCount();
    bool findBoxKey(int key);
    void highlightFirstRecord();
    void emptyEditorIfHidden();

    RecordListView& m_list;
    QLineEdit& m_findBox;
    QLabel& m_count;
    RecordListModel& m_model;
    UnsavedEditGuard& m_editGuard;
    ViewMoveTracker& m_moves;
    Hooks m_hooks;
    QString m_filteredZone;                                  // the zone whose records the find box was last applied to
    std::optional<IMainView::RecordRow> m_pendingHighlight;  // a record just added, until the list shows it
    bool m_pendingByNameAndType = false;
    QList<IMainView::RecordRow> m_pendingSelection;  // records to highlight together once listed  // failing its texts,
                                                     // the pending record is found by its name and type
    RecordId m_focusEditorFor;                       // Enter asked for this record's editor before it was loaded
};
