#pragma once

#include <QString>

// Which journal entries a list shows: a text looked for (case-insensitive) in the zone, the RRsets' names and types
// and the words; empty shows all. Optionally one server only.
struct JournalFilter {
    QString text;
    QString server;  // empty: every server
    qint32 port = 0;
};
