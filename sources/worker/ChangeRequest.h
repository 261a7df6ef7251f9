#pragma once

#include <QtGlobal>

// Taking a journaled change back or making it again, as the window asks (TDnsThread::QueueChange).
struct ChangeRequest {
    enum class Action {
        Undo,    // this window's last change: its "before" written back
        Redo,    // this window's last undone change: its "after" written again
        Revert,  // any change of the journal, chosen in History: its "before" written back
        Reapply  // a change found overwritten: its own records, TTL and comment written onto what the server holds
    };

    Action action = Action::Undo;
    qint64 entry = 0;
};
