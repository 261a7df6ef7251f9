#pragma once

#include <QString>

// Every test and benchmark program keeps its settings in a folder of its own, made at start-up and removed at exit:
// no run reads or changes the user's settings, nor finds what an earlier run left. Linked into each program, this
// points every settings format and scope there before main() uses any, and the journal of applied changes
// (VARNEL_JOURNAL) to a file there.
class PrivateSettings {
public:
    // The folder that user-scope settings go to.
    static QString location();
    // Forgets everything stored so far in this run, so that the next window starts as on a first start.
    static void clear();
    // Forgets the journal of applied changes: a test that starts a server anew under the same address starts with
    // no changes on record there.
    static void clearJournal();
    // The journal file of this run.
    static QString journalPath();
};
