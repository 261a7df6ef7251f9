/*
 * Moves steps between the undo and redo lists as journal notes arrive; the two getters only look
 * at the top. A step keeps the id of the original change throughout, and that id is matched
 * against a note's takesBack.
 */
#include "app/history/UndoStacks.h"

void UndoStacks::follow(const JournalNote& note) {
    using Event = JournalNote::Event;
    switch (note.event) {
        case Event::Applied:
            // A new change ends the redo chain; one that cannot be taken back leaves both lists
            // alone.
            if (note.canTakeBack) {
                m_undo.append(Step{note.id, note.words});
                m_redo.clear();
            }
            break;
        case Event::Undone:
            // Copied before the erase, which would destroy it. A change not on the list adds
            // nothing to redo.
            for (const Step& step : m_undo) {
                if (step.entry == note.takesBack) {
                    m_redo.append(step);
                    break;
                }
            }
            erase(m_undo, note.takesBack);
            break;
        case Event::Redone:
            for (const Step& step : m_redo) {
                if (step.entry == note.takesBack) {
                    m_undo.append(step);
                    break;
                }
            }
            erase(m_redo, note.takesBack);
            break;
        case Event::Reverted:
            // Taken back out of order from History: neither undone here nor to be redone.
            erase(m_undo, note.takesBack);
            erase(m_redo, note.takesBack);
            break;
        // Neither event moves a step.
        case Event::Reapplied:
        case Event::Overwritten:
            break;
    }
}

std::optional<UndoStacks::Step> UndoStacks::nextUndo() const {
    return m_undo.isEmpty() ? std::nullopt : std::optional<Step>(m_undo.last());
}

std::optional<UndoStacks::Step> UndoStacks::nextRedo() const {
    return m_redo.isEmpty() ? std::nullopt : std::optional<Step>(m_redo.last());
}

void UndoStacks::erase(QList<Step>& steps, qint64 entry) {
    steps.removeIf([entry](const Step& step) { return step.entry == entry; });
}
