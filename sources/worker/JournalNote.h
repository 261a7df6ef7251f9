#pragma once

#include <QString>

// What the worker tells the window of the journal of applied changes: an entry it wrote, or one found overwritten.
struct JournalNote {
    enum class Event {
        Applied,     // a change of the user's own
        Undone,      // the entry takesBack was undone by this one
        Redone,      // the entry takesBack was made again by this one
        Reverted,    // the entry takesBack was reverted (from History) by this one
        Reapplied,   // the entry takesBack, found overwritten, was applied again by this one
        Overwritten  // the entry id is gone from the server, not by this user's hand
    };

    Event event = Event::Applied;
    qint64 id = 0;
    qint64 takesBack = 0;
    QString words;             // what the entry did, as History shows it
    bool canTakeBack = false;  // records, zones made or deleted; not DNSSEC
};
