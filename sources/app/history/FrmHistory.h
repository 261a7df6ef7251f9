#pragma once

#include "journal/ChangeJournal.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class ChangeDiffModel;
class HistoryListModel;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
struct JournalEntry;

// The journal of the changes this client applied, newest first: when, on which server and zone, what was done,
// how many RRsets; the selected entry's RRsets before and after below, with its state. An entry still applied can
// be reverted, one overwritten by another writer applied again; the window only asks for that through its hooks
// and never talks to the server. It reads through a journal connection of its own. Non-modal, one instance.
class FrmHistory : public QDialog {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void(qint64)> revert;   // write the entry's "before" back (the worker checks and journals)
        std::function<void(qint64)> reapply;  // write an overwritten entry's "after" again
    };

    // Typing in the filter restarts the list once the keys stop for this long.
    static constexpr int FilterDelayMs = 150;

    FrmHistory(const QString& journalPath, Hooks hooks, QWidget* parent = nullptr);

    // Shows the window with the keyboard in the filter.
    void openWindow();
    // The journal changed (an entry appended or marked): lists it again, the selected entry kept where still listed.
    void refresh();
    // The entry shown below the list; 0 when none is.
    qint64 selectedId() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter never closes the window as a dialog's default button would.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void applyFilter();
    void select(qint64 id);
    void showSelected();
    void showState(const JournalEntry& entry);
    void say(const QString& message);

    ChangeJournal m_journal;
    Hooks m_hooks;
    QTimer m_filterDelay;

    QLineEdit* m_filter = nullptr;
    QTableView* m_list = nullptr;
    HistoryListModel* m_listModel = nullptr;
    QTableView* m_diff = nullptr;
    ChangeDiffModel* m_diffModel = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_revert = nullptr;
    QPushButton* m_reapply = nullptr;
};
