#include "app/mainwindow/UnsavedEditGuard.h"

#include "app/startup/AppTitle.h"

#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <utility>

using namespace Qt::StringLiterals;

UnsavedEditGuard::UnsavedEditGuard(QWidget& window, Hooks hooks)
    : QObject(&window), m_window(window), m_hooks(std::move(hooks)) {}

void UnsavedEditGuard::editorFilled(RecordId record, const IMainView::RecordEdits& shown) {
    m_editorRecord = record;
    m_baseline = shown;
}

bool UnsavedEditGuard::hasUnsavedEdits() const {
    return m_editorRecord && m_hooks.currentEdits() != m_baseline;
}

void UnsavedEditGuard::leave(const std::function<void()>& then) {
    if (m_asking) {
        return;  // one question at a time; what asked meanwhile is dropped
    }
    if (m_saveInFlight) {
        // Decided when the save is done: the editors may hold more than the save took.
        m_afterSave = [this, then] { leave(then); };
        return;
    }
    if (!hasUnsavedEdits()) {
        then();
        return;
    }
    m_asking = true;
    m_afterAnswer = then;
    // Asked once the event that moved the highlight has been handled, not inside it.
    QTimer::singleShot(0, this, [this] { m_hooks.run([this] { ask(); }); });
}

void UnsavedEditGuard::ask() {
    const std::function<void()> then = std::exchange(m_afterAnswer, {});
    QMessageBox box(QMessageBox::Question, AppTitle::text(),
                    u"Save the changes to "_s + m_hooks.recordCaption() + u"?"_s,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &m_window);
    box.setObjectName(u"UnsavedRecordEdits"_s);
    box.setInformativeText(u"The record editors hold changes that are not saved yet."_s);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    m_asking = false;
    if (answer == QMessageBox::Save) {
        if (m_hooks.requestSave()) {
            m_afterSave = then;
        }
    } else if (answer == QMessageBox::Discard) {
        m_hooks.showEdits(m_baseline);
        then();
    }
}

void UnsavedEditGuard::saveFinished(RecordId record, bool saved, const IMainView::RecordEdits& edits) {
    m_saveInFlight = false;
    if (saved && record && record == m_editorRecord) {
        m_baseline = edits;
    }
    const std::function<void()> then = std::exchange(m_afterSave, {});
    if (saved && then) {
        // After the worker's call has returned: what follows may open a dialog.
        QTimer::singleShot(0, this, [this, then] { m_hooks.run(then); });
    }
}

void UnsavedEditGuard::showAsOnServer(RecordId record, const IMainView::RecordEdits& onServer) {
    if (!record || record != m_editorRecord || hasUnsavedEdits()) {
        return;
    }
    m_hooks.showEdits(onServer);
    m_baseline = m_hooks.currentEdits();
}
