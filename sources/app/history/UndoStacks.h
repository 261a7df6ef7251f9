#pragma once

#include "worker/JournalNote.h"

#include <QList>
#include <QString>

#include <optional>

// This window's undo and redo, kept in step with the journal entries the worker writes: a change of the user's own
// can be undone (and clears what could be redone), an undone change can be redone, and so on. Only entries the
// server was seen to hold are ever on them. QtCore only.
class UndoStacks {
public:
    struct Step {
        qint64 entry = 0;
        QString words;
        bool operator==(const Step&) const = default;
    };

    void follow(const JournalNote& note);
    std::optional<Step> nextUndo() const;
    std::optional<Step> nextRedo() const;

private:
    static void erase(QList<Step>& steps, qint64 entry);

    QList<Step> m_undo;  // newest last
    QList<Step> m_redo;  // newest undone last
};
