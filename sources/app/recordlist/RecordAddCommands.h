#pragma once

#include "model/RecordDraft.h"
#include "model/TDataValues.h"

#include <QString>

#include <functional>
#include <optional>

class MessageBar;
class RecordListPanel;
class TFrmAddRec;
class ZoneTreePanel;

// Adding a record to the zone highlighted: the add dialog, blank, as a copy of the record highlighted, or with the
// values of an add the server refused; what the user accepts goes to the worker.
class RecordAddCommands {
public:
    using Queue = std::function<void(const QString& name, const QString& type, const TDataValues& values)>;

    RecordAddCommands(ZoneTreePanel& zoneTree, RecordListPanel& recordList, MessageBar& messageBar, Queue queue);

    // The dialog, made by the application beside the window.
    void attach(TFrmAddRec* dialog) { m_dialog = dialog; }

    void open(const std::optional<RecordDraft>& draft);
    void openDuplicate();

private:
    bool refuseAddToSecondary();

    ZoneTreePanel& m_zoneTree;
    RecordListPanel& m_recordList;
    MessageBar& m_messageBar;
    Queue m_queue;
    TFrmAddRec* m_dialog = nullptr;
};
