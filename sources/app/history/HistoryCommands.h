#pragma once

#include "api/ChangeTypes.h"
#include "app/history/UndoStacks.h"
#include "worker/ChangeRequest.h"
#include "worker/JournalNote.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class FrmHistory;
class MainWindowLayout;
class QWidget;
class UnsavedEditGuard;

namespace api {
struct RRsetConflict;
}

// The main window's Edit menu: Undo and Redo over this window's applied changes, named in the menu, and the History
// window over the whole journal. Every request goes to the worker, which writes through the save's rules; the stacks
// follow only what the worker journaled, so that only a change the server was seen to hold is ever on them.
class HistoryCommands : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void(const ChangeRequest&)> queue;        // hands the request to the worker
        std::function<void(const std::function<void()>&)> run;  // runs a handler as the window runs its own
        std::function<void(const QString& text, const QString& actionText, std::function<void()> action)> tell;
    };

    HistoryCommands(QWidget& window, MainWindowLayout& ui, UnsavedEditGuard& editGuard, Hooks hooks);
    ~HistoryCommands() override;

    // IMainView::changesJournaled.
    void follow(const QList<JournalNote>& notes);
    // IMainView::chooseOverwrites.
    api::OverwriteChoice chooseOverwrites(const QString& words, const api::RRsetWriteResult& refused);
    void request(ChangeRequest::Action action, qint64 entry);
    // The History window once opened; nullptr before.
    FrmHistory* window() const;

private:
    void undo();
    void redo();
    void openHistory();
    void updateActions();

    QWidget& m_window;
    MainWindowLayout& m_ui;
    UnsavedEditGuard& m_editGuard;
    Hooks m_hooks;
    UndoStacks m_stacks;
    QPointer<FrmHistory> m_frmHistory;
};
