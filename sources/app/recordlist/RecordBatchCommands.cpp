/*
 * Applies one change to several highlighted records: removal, a new TTL, or disabling and
 * enabling. Each command copies the highlighted rows, asks the user where a question or a value is
 * needed, and ends in send(). There SOA records are dropped and the edit guard is passed before a
 * single request reaches the queue. confirm() stands apart from that path and puts a finished
 * preview before the user.
 */
#include "app/recordlist/RecordBatchCommands.h"

#include "app/mainwindow/MainWindowLayout.h"
#include "app/mainwindow/UnsavedEditGuard.h"
#include "app/recordlist/RecordListPanel.h"
#include "app/recordlist/RecordListView.h"
#include "dialogs/FrmBatchPreview.h"

#include <QAction>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMap>
#include <QMessageBox>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Action = api::RecordBatch::Action;

}  // namespace

RecordBatchCommands::RecordBatchCommands(QWidget& window, MainWindowLayout& ui, RecordListPanel& list,
                                         UnsavedEditGuard& editGuard, std::function<QString()> zoneName, Queue queue,
                                         Run run)
    : m_window(window),
      m_ui(ui),
      m_list(list),
      m_editGuard(editGuard),
      m_zoneName(std::move(zoneName)),
      m_queue(std::move(queue)),
      m_run(std::move(run)) {
    // The commands are handed to m_run instead of being called directly, so the owner of this
    // object decides how they are run.
    connect(m_ui.actRecordsSetTtl, &QAction::triggered, this, [this] { m_run([this] { setTtl(); }); });
    connect(m_ui.actRecordsDisable, &QAction::triggered, this, [this] { m_run([this] { setDisabled(true); }); });
    connect(m_ui.actRecordsEnable, &QAction::triggered, this, [this] { m_run([this] { setDisabled(false); }); });
    // This connects to the selection model the view has now. Setting another model on the view
    // would give it a new one, and the actions would no longer follow the highlighting.
    connect(m_ui.lvRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateActions(); });
}

bool RecordBatchCommands::several() const {
    return m_list.selectedRecords().size() > 1;
}

void RecordBatchCommands::updateActions() {
    // A batch needs at least two records and a zone; with one record highlighted the three actions
    // stay disabled.
    const bool enabled = several() && !m_zoneName().isEmpty();
    for (QAction* action : {m_ui.actRecordsSetTtl, m_ui.actRecordsDisable, m_ui.actRecordsEnable}) {
        action->setEnabled(enabled);
    }
}

// Returns copies of the rows, so a command keeps working on what was highlighted when it began,
// even if the list changes while its dialog is open.
QList<IMainView::RecordRow> RecordBatchCommands::highlightedRows() const {
    QList<IMainView::RecordRow> rows;
    for (const RecordId record : m_list.selectedRecords()) {
        const int row = m_list.rowOf(record);
        // A selected record that has no row in the list is passed over.
        if (row >= 0) {
            rows.append(m_list.row(row));
        }
    }
    return rows;
}

// Three A, two MX and the SOA of example.org give "Remove 5 records (3 A, 2 MX) from
// example.org?", followed by the sentence about the SOA, which is not counted.
QString RecordBatchCommands::removeQuestion(const QString& zone, const QList<IMainView::RecordRow>& rows) {
    QMap<QString, int> byType;
    int count = 0;
    bool soa = false;
    for (const IMainView::RecordRow& row : rows) {
        if (row.type == u"SOA"_s) {
            soa = true;
            continue;
        }
        ++byType[row.type];
        ++count;
    }
    // The most common type first.
    QList<std::pair<QString, int>> types;
    for (auto it = byType.cbegin(); it != byType.cend(); ++it) {
        types.append({it.key(), it.value()});
    }
    // The map hands over the types in alphabetical order and a stable sort keeps it among equal
    // counts: two MX and two A are listed as "2 A, 2 MX".
    std::stable_sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList parts;
    for (const auto& [type, n] : types) {
        parts << u"%1 %2"_s.arg(n).arg(type);
    }
    QString question = tr("Remove %1 records (%2) from %3?").arg(count).arg(parts.join(u", "_s), zone);
    if (soa) {
        question += u' ' + tr("The SOA record is left out: it belongs to the zone and is never removed.");
    }
    return question;
}

void RecordBatchCommands::remove() {
    const QList<IMainView::RecordRow> rows = highlightedRows();
    const bool onlySoa =
        std::all_of(rows.cbegin(), rows.cend(), [](const IMainView::RecordRow& row) { return row.type == u"SOA"_s; });
    // With the SOA alone, send() would have no record to put into the request, so the question is
    // not asked.
    if (rows.isEmpty() || onlySoa) {
        return;
    }
    QMessageBox box(QMessageBox::Question, tr("Confirm"), removeQuestion(m_zoneName(), rows),
                    QMessageBox::Yes | QMessageBox::No, &m_window);
    box.setObjectName(u"ConfirmRemoveRecords"_s);
    // Enter pressed without a choice means No, so that records are not removed by accident.
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes) {
        return;
    }
    send(Action::Remove, 0, rows);
}

void RecordBatchCommands::setTtl() {
    const QList<IMainView::RecordRow> rows = highlightedRows();
    // Checked here as well as in updateActions(), since the highlighting may have changed after
    // the action was enabled.
    if (rows.size() < 2) {
        return;
    }
    QInputDialog dialog(&m_window);
    dialog.setObjectName(u"dlgRecordsTtl"_s);
    dialog.setWindowTitle(tr("Set TTL"));
    dialog.setLabelText(tr("TTL in seconds for the %1 records highlighted (and the others of their RRsets, which "
                           "share it):")
                            .arg(rows.size()));
    dialog.setInputMode(QInputDialog::IntInput);
    // The upper end is 2^31 - 1, the largest value the qint32 of the request can hold.
    dialog.setIntRange(0, 2147483647);
    dialog.setIntValue(3600);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    send(Action::SetTtl, dialog.intValue(), rows);
}

void RecordBatchCommands::setDisabled(bool disabled) {
    const QList<IMainView::RecordRow> rows = highlightedRows();
    if (rows.size() >= 2) {
        send(disabled ? Action::Disable : Action::Enable, 0, rows);
    }
}

// Unsaved edits in the editors are settled first: the change reads the records as the server holds them.
void RecordBatchCommands::send(api::RecordBatch::Action action, qint32 ttl, const QList<IMainView::RecordRow>& rows) {
    RecordBatchRequest request{action, ttl, {}};
    for (const IMainView::RecordRow& row : rows) {
        // The SOA is left out for every action, not just removal: two A records and the SOA give a
        // request for two records.
        if (row.type != u"SOA"_s) {
            request.records.append(row.record);
        }
    }
    // The request is captured by value, so it stays valid even if the guard calls back after
    // send() has returned.
    m_editGuard.leave([this, request] { m_queue(request); });
}

// Blocks until the preview is closed; closing it in any way but accepting counts as a refusal.
bool RecordBatchCommands::confirm(const api::BatchPreview& preview) {
    FrmBatchPreview dialog(preview, &m_window);
    return dialog.exec() == QDialog::Accepted;
}
