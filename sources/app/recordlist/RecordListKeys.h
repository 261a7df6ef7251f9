#pragma once

#include <functional>

class QPoint;

class MainWindowLayout;
class RecordBatchCommands;
class RecordListPanel;
class StatusNote;
class UnsavedEditGuard;

// The record list's keys and context menu: Remove and Copy of the highlighted record, with a note in the status bar
// on why nothing happens where a button would simply be disabled; the menu's items follow the buttons.
class RecordListKeys {
public:
    struct Parts {
        MainWindowLayout& ui;
        RecordListPanel& list;
        UnsavedEditGuard& edits;
        RecordBatchCommands& batch;
        StatusNote& note;  // the window's note in the status bar
    };
    struct Hooks {
        std::function<bool()> zoneHighlighted;
        std::function<void()> clickRemove;  // the Remove button, as a key presses it
    };

    RecordListKeys(Parts parts, Hooks hooks);

    void removeHighlighted();
    // The record as the server holds it (the values the editors were filled with), not edits that are not saved.
    void copyHighlighted();
    void showMenu(const QPoint& position);

private:
    Parts m_parts;
    Hooks m_hooks;
    StatusNote& m_note;
};
