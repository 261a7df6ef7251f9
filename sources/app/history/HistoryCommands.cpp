/*
 * Turns the Undo, Redo and History actions into requests for the worker, and the worker's journal
 * notes into menu state. Requests pass through the edit guard before they are queued, and the
 * stacks do not move at that point. They move when follow receives the notes, which then updates
 * the menu and any History window.
 */
#include "app/history/HistoryCommands.h"

#include "app/history/FrmHistory.h"
#include "app/mainwindow/MainWindowLayout.h"
#include "app/mainwindow/UnsavedEditGuard.h"
#include "dialogs/FrmOverwriteChoice.h"
#include "worker/ChangeRecorder.h"

#include <QAction>

HistoryCommands::HistoryCommands(QWidget& window, MainWindowLayout& ui, UnsavedEditGuard& editGuard, Hooks hooks)
    : m_window(window), m_ui(ui), m_editGuard(editGuard), m_hooks(std::move(hooks)) {
    connect(ui.actUndo, &QAction::triggered, this, [this] { m_hooks.run([this] { undo(); }); });
    connect(ui.actRedo, &QAction::triggered, this, [this] { m_hooks.run([this] { redo(); }); });
    connect(ui.actHistory, &QAction::triggered, this, [this] { m_hooks.run([this] { openHistory(); }); });
    // The stacks start empty, so Undo and Redo begin disabled.
    updateActions();
}

HistoryCommands::~HistoryCommands() = default;

void HistoryCommands::follow(const QList<JournalNote>& notes) {
    for (const JournalNote& note : notes) {
        m_stacks.follow(note);
        if (note.event == JournalNote::Event::Overwritten) {
            // Copied out because the action may run after the list of notes is gone.
            const qint64 entry = note.id;
            m_hooks.tell(tr("Your change \"%1\" was overwritten on the server by another writer.").arg(note.words),
                         tr("Apply again"), [this, entry] { request(ChangeRequest::Action::Reapply, entry); });
        }
    }
    updateActions();
    // Once per batch, after all its notes, so the journal is not read again for each one.
    if (m_frmHistory != nullptr && !notes.isEmpty()) {
        m_frmHistory->refresh();
    }
}

api::OverwriteChoice HistoryCommands::chooseOverwrites(const QString& words, const api::RRsetWriteResult& refused) {
    FrmOverwriteChoice dialog(words, refused.conflicts, refused.settingConflicts, &m_window);
    // Blocks until the dialog is closed; the choice is read from it afterwards.
    dialog.exec();
    return dialog.chosen();
}

// Unsaved edits are settled first: the change taken back may be the record the editors show.
void HistoryCommands::request(ChangeRequest::Action action, qint64 entry) {
    // The request is queued from the callback, so it goes out only when the guard runs it.
    m_editGuard.leave([this, action, entry] { m_hooks.queue(ChangeRequest{action, entry}); });
}

void HistoryCommands::undo() {
    // Only looks at the top step. It stays on its stack until the worker's note arrives, so a
    // request that fails changes nothing here.
    if (const std::optional<UndoStacks::Step> step = m_stacks.nextUndo()) {
        request(ChangeRequest::Action::Undo, step->entry);
    }
}

void HistoryCommands::redo() {
    if (const std::optional<UndoStacks::Step> step = m_stacks.nextRedo()) {
        request(ChangeRequest::Action::Redo, step->entry);
    }
}

void HistoryCommands::openHistory() {
    // Created on first use and reused later; the QPointer becomes null if the window is destroyed,
    // and the next call then builds a new one.
    if (m_frmHistory == nullptr) {
        m_frmHistory =
            new FrmHistory(ChangeRecorder::journalPath(),
                           FrmHistory::Hooks{[this](qint64 entry) { request(ChangeRequest::Action::Revert, entry); },
                                             [this](qint64 entry) { request(ChangeRequest::Action::Reapply, entry); }},
                           &m_window);
    }
    m_frmHistory->openWindow();
}

FrmHistory* HistoryCommands::window() const {
    return m_frmHistory;
}

namespace {

// A single ampersand in menu text marks a shortcut key, so "A & B" becomes "A && B" to be shown
// literally.
QString menuText(const QString& words) {
    QString text = words;
    return text.replace(u'&', u"&&"_qs);
}

}  // namespace

void HistoryCommands::updateActions() {
    const std::optional<UndoStacks::Step> undo = m_stacks.nextUndo();
    const std::optional<UndoStacks::Step> redo = m_stacks.nextRedo();
    m_ui.actUndo->setEnabled(undo.has_value());
    m_ui.actUndo->setText(undo ? tr("&Undo %1").arg(menuText(undo->words)) : tr("&Undo"));
    m_ui.actRedo->setEnabled(redo.has_value());
    m_ui.actRedo->setText(redo ? tr("&Redo %1").arg(menuText(redo->words)) : tr("&Redo"));
}
