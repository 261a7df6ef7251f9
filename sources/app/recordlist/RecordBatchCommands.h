#pragma once

#include "api/BatchTypes.h"
#include "worker/IMainView.h"
#include "worker/RecordBatchRequest.h"

#include <QObject>

#include <functional>

class MainWindowLayout;
class QWidget;
class RecordListPanel;
class UnsavedEditGuard;

// The main window's commands on several highlighted records at once: Set TTL, Remove, Disable and Enable, enabled
// while more than one record is highlighted. Each asks what it needs (the TTL; for a removal, the question that
// names how many records of which types), settles unsaved edits first, and hands the request to the worker, whose
// preview of the change the user then applies or cancels (confirm).
class RecordBatchCommands : public QObject {
    Q_OBJECT

public:
    using Queue = std::function<void(RecordBatchRequest)>;
    using Run = std::function<void(const std::function<void()>&)>;

    RecordBatchCommands(QWidget& window, MainWindowLayout& ui, RecordListPanel& list, UnsavedEditGuard& editGuard,
                        std::function<QString()> zoneName, Queue queue, Run run);

    // More than one record is highlighted: Remove acts on all of them.
    bool several() const;
    void remove();
    // IMainView::confirmBatch: the preview, Apply or Cancel.
    bool confirm(const api::BatchPreview& preview);
    void updateActions();

    // "Remove 12 records (8 A, 4 AAAA) from example.com?", and why the SOA is left out where it is among rows.
    static QString removeQuestion(const QString& zone, const QList<IMainView::RecordRow>& rows);

private:
    void setTtl();
    void setDisabled(bool disabled);
    // The highlighted rows and their records, the SOA left out; empty (with a note) when fewer than two remain.
    QList<IMainView::RecordRow> highlightedRows() const;
    void send(api::RecordBatch::Action action, qint32 ttl, const QList<IMainView::RecordRow>& rows);

    QWidget& m_window;
    MainWindowLayout& m_ui;
    RecordListPanel& m_list;
    UnsavedEditGuard& m_editGuard;
    std::function<QString()> m_zoneName;
    Queue m_queue;
    Run m_run;
};
