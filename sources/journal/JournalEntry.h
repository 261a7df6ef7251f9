#pragma once

#include "api/ChangeTypes.h"

#include <QDateTime>
#include <QString>

// One change the client applied, as the journal keeps it: which server and zone, what the user did in words, and
// the RRsets (and settings) before and after. The server's key is never part of it.
struct JournalEntry {
    enum class State {
        Applied,      // the server holds the change as far as the client knows
        Undone,       // taken back by a later entry (undoneBy)
        Overwritten,  // found gone from the server, not by this user's hand (overwrittenAt)
    };

    qint64 id = 0;  // given by the journal; rises with every entry
    QString server;
    qint32 port = 0;
    QString words;              // what the user did, as the log says it
    QString windowId;           // the window (one run of one window) that made it: Undo walks only its own
    qint64 takesBack = 0;       // the entry this one undid, reverted or re-applied; 0 for a change of the user's own
    api::AppliedChange change;  // zone, time, RRsets and settings before and after
    State state = State::Applied;
    qint64 undoneBy = 0;
    QDateTime overwrittenAt;
};
