#pragma once

#include "worker/IMainView.h"

#include <QObject>

#include <functional>

class QWidget;

// Edits in the record editors that are not saved yet are never thrown away unasked: whatever would replace them
// (another record or zone, a reload, Add, Refresh, Disconnect, closing) waits for the answer to Save, Discard or
// Cancel. Keeps which record the editors were filled with, what they held then, and a save under way.
class UnsavedEditGuard : public QObject {
    Q_OBJECT

public:
    // How the guard reaches the editors and the worker.
    struct Hooks {
        std::function<IMainView::RecordEdits()> currentEdits;  // what the editors hold, an open cell's text included
        std::function<void(const IMainView::RecordEdits&)> showEdits;  // puts values back into the editors
        std::function<bool()> requestSave;       // asks for the record's save; false when none was asked for
        std::function<QString()> recordCaption;  // how the question names the record
        std::function<void(const std::function<void()>&)> run;  // runs what was waiting, as the window runs handlers
    };

    UnsavedEditGuard(QWidget& window, Hooks hooks);

    // The editors were filled with record (none: emptied) and hold shown.
    void editorFilled(RecordId record, const IMainView::RecordEdits& shown);
    RecordId editorRecord() const { return m_editorRecord; }
    // What the editors held when filled, or after their last save.
    const IMainView::RecordEdits& baseline() const { return m_baseline; }

    bool hasUnsavedEdits() const;
    // The question is open or a save is under way or there are edits: a move has to go through leave().
    bool editsWait() const { return m_asking || m_saveInFlight || hasUnsavedEdits(); }
    // A move already waits for the question or a save; the highlight was put back.
    bool moveWaits() const { return m_asking || static_cast<bool>(m_afterSave); }
    bool saveInFlight() const { return m_saveInFlight; }

    // Runs then at once when nothing is unsaved; otherwise after the user's answer (Save: once the save is done).
    // One question at a time: what asks meanwhile is dropped.
    void leave(const std::function<void()>& then);

    void saveStarted() { m_saveInFlight = true; }
    void saveFinished(RecordId record, bool saved, const IMainView::RecordEdits& edits);
    // The server's values of the record in the editors, shown unless the user has edits there.
    void showAsOnServer(RecordId record, const IMainView::RecordEdits& onServer);

private:
    void ask();

    QWidget& m_window;
    Hooks m_hooks;
    RecordId m_editorRecord;              // the record the editors were filled with
    IMainView::RecordEdits m_baseline;    // what the editors held then, or after its last save
    bool m_saveInFlight = false;          // a record save was asked for and has not finished
    bool m_asking = false;                // the question is queued or open: the highlight stays
    std::function<void()> m_afterAnswer;  // what waits for the answer to the question
    std::function<void()> m_afterSave;    // what waits for the record save to be done
};
