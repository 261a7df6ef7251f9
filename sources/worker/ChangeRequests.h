#pragma once

#include "api/Interfaces.h"
#include "journal/JournalEntry.h"
#include "worker/ChangeRequest.h"

#include <QString>

#include <optional>
#include <vector>

class ChangeRecorder;
class IMainView;
class TDnsObj;
class WorkerCalls;

// Takes journaled changes back and makes them again: Undo, Redo, Revert and Reapply write the states a change names
// through the save's rules (the RRsets read just before the write, refused when they are no longer as the change
// left them). On a refusal the user sees what differs and chooses the RRsets to write anyway; nothing else is
// written. What is written is journaled like any change. Runs on the worker.
class ChangeRequests {
public:
    // What a served request did, for the worker to bring the window up to date.
    struct Outcome {
        bool written = false;
        QString zone;
        bool zoneListChanged = false;  // a zone was made or deleted
    };

    ChangeRequests(TDnsObj& dns, IMainView& view, WorkerCalls& calls, ChangeRecorder& recorder);

    static QString wordsOf(const ChangeRequest& request);

    Outcome serve(const ChangeRequest& request);

private:
    struct Plan {
        std::vector<api::RRsetWrite> writes;
        std::vector<api::SettingWrite> settings;
        api::_Connection::ZoneFate fate = api::_Connection::ZoneFate::Keep;
    };

    std::optional<JournalEntry> entryFor(const ChangeRequest& request);
    Plan planOf(const ChangeRequest& request, const JournalEntry& entry);
    Plan reapplyPlan(const JournalEntry& entry);
    // Writes the plan; asks the user about RRsets and settings not as expected. False when nothing was written.
    bool write(const ChangeRequest& request, const JournalEntry& entry, Plan plan);
    // Keeps of the plan what the user chose to overwrite and what was not refused; false when nothing is left.
    static bool keepChosen(Plan& plan, const api::RRsetWriteResult& refused, const api::OverwriteChoice& chosen);
    void journal(const ChangeRequest& request, const JournalEntry& entry);
    QString doneText(const ChangeRequest& request, const JournalEntry& entry) const;

    TDnsObj& m_dns;
    IMainView& m_view;
    WorkerCalls& m_calls;
    ChangeRecorder& m_recorder;
};
