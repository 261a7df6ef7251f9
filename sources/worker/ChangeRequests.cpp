/*
 * Turns a request about a journaled change into a plan of RRset writes, setting writes and the
 * zone's fate, then has the connection write it. serve looks up and checks the entry, builds the
 * plan, writes it and only then journals, because the recorder takes up what the connection saw
 * applied. Undo, Redo and Revert are planned from the entry alone, while Reapply first reads what
 * the server holds. A refused write goes back to the user, whose choice trims the plan before the
 * next try. When the entry is refused or nothing is written, the Outcome keeps its defaults and
 * the journal's state for the entry is left alone.
 */
#include "worker/ChangeRequests.h"

#include "journal/ChangeDelta.h"
#include "model/TDnsObj.h"
#include "worker/ChangeRecorder.h"
#include "worker/IMainView.h"
#include "worker/WorkerCalls.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ChangeRequests", text);
}

using ZoneFate = api::_Connection::ZoneFate;

// The direction of a request. When true, planOf expects the "after" states and writes the "before"
// ones, and the entry is marked undone; otherwise it goes forward and the entry is marked applied.
bool takesBack(ChangeRequest::Action action) {
    return action == ChangeRequest::Action::Undo || action == ChangeRequest::Action::Revert;
}

JournalNote::Event eventOf(ChangeRequest::Action action) {
    switch (action) {
        case ChangeRequest::Action::Undo:
            return JournalNote::Event::Undone;
        case ChangeRequest::Action::Redo:
            return JournalNote::Event::Redone;
        case ChangeRequest::Action::Revert:
            return JournalNote::Event::Reverted;
        case ChangeRequest::Action::Reapply:
            return JournalNote::Event::Reapplied;
    }
    return JournalNote::Event::Applied;
}

bool sameRRset(const api::RRsetWrite& write, const api::RRsetConflict& conflict) {
    return write.name.compare(conflict.name, Qt::CaseInsensitive) == 0 && write.type == conflict.type;
}

bool sameSetting(const api::SettingWrite& write, const api::SettingConflict& conflict) {
    return write.kind == conflict.kind;
}

// Drops the writes named in refused and not in chosen; marks those in chosen to be overwritten.
template <typename Write, typename Conflict, typename Same>
void keepChosenOf(std::vector<Write>& writes, const std::vector<Conflict>& refused, const std::vector<Conflict>& chosen,
                  Same same) {
    // With writes A, B and C, A and B refused and only A chosen, A stays and is marked to
    // overwrite, B is dropped, and C stays as it was because nobody objected to it.
    std::erase_if(writes, [&](Write& write) {
        const bool differs =
            std::any_of(refused.begin(), refused.end(), [&](const Conflict& c) { return same(write, c); });
        const bool overwrite =
            std::any_of(chosen.begin(), chosen.end(), [&](const Conflict& c) { return same(write, c); });
        // An overwrite granted in an earlier round is kept, so a write already agreed to does not
        // lose its mark when a later round refuses something else.
        write.overwrite = write.overwrite || overwrite;
        return differs && !overwrite;
    });
}

}  // namespace

ChangeRequests::ChangeRequests(TDnsObj& dns, IMainView& view, WorkerCalls& calls, ChangeRecorder& recorder)
    : m_dns(dns), m_view(view), m_calls(calls), m_recorder(recorder) {}

// These words stand in the log's error lines and also open the words of the new journal entry:
// undoing "set TTL" is journaled as "undo: set TTL".
QString ChangeRequests::wordsOf(const ChangeRequest& request) {
    switch (request.action) {
        case ChangeRequest::Action::Undo:
            return tr("undo");
        case ChangeRequest::Action::Redo:
            return tr("redo");
        case ChangeRequest::Action::Revert:
            return tr("revert change");
        case ChangeRequest::Action::Reapply:
            return tr("apply change again");
    }
    return {};
}

ChangeRequests::Outcome ChangeRequests::serve(const ChangeRequest& request) {
    const std::optional<JournalEntry> entry = entryFor(request);
    if (!entry) {
        return {};
    }
    const Plan plan = request.action == ChangeRequest::Action::Reapply ? reapplyPlan(*entry) : planOf(request, *entry);
    // Reapply gets here when the server still holds the change's records and the entry has no
    // settings. A zone made or deleted is work even without RRsets, hence the test of the fate.
    if (plan.writes.empty() && plan.settings.empty() && plan.fate == ZoneFate::Keep) {
        m_calls.logText(tr("Nothing to write for %1: the server holds change %2 (%3) already.")
                            .arg(wordsOf(request), QString::number(entry->id), entry->words));
        return {};
    }
    if (!write(request, *entry, plan)) {
        return {};
    }
    journal(request, *entry);
    m_calls.logText(doneText(request, *entry));
    // write trims a copy of the plan, and a choice never alters the fate, so the fate read here is
    // the one that was written.
    return Outcome{true, entry->change.zone, plan.fate != ZoneFate::Keep};
}

// The entry, when it can be taken back here: on this server, of records or zones, in the state the action needs.
std::optional<JournalEntry> ChangeRequests::entryFor(const ChangeRequest& request) {
    ChangeJournal* journal = m_recorder.journal();
    // Without an open journal there is no entry either, so the request is refused below with the
    // same message as for an unknown number.
    std::optional<JournalEntry> entry = journal != nullptr ? journal->entry(request.entry) : std::nullopt;
    const auto refuse = [&](const QString& why) {
        m_calls.logProblem(tr("Error %1: %2").arg(wordsOf(request), why));
        return std::nullopt;
    };
    if (!entry) {
        return refuse(tr("change %1 is not in the journal.").arg(request.entry));
    }
    // The server is compared as text together with the port, so the same host reached under
    // another name counts as another server.
    if (entry->server != m_dns.Server || entry->port != m_dns.Port.toInt()) {
        return refuse(tr("change %1 was made on %2:%3; connect to that server to take it back.")
                          .arg(QString::number(entry->id), entry->server, QString::number(entry->port)));
    }
    if (entry->change.kind == api::AppliedChange::Kind::Dnssec) {
        return refuse(tr("change %1 (%2) is a DNSSEC change, which cannot be taken back: a removed key cannot be "
                         "made again.")
                          .arg(QString::number(entry->id), entry->words));
    }
    // Only Undo and Revert are held to the state; Redo and Reapply pass whether the entry is
    // marked undone or not.
    if (takesBack(request.action) && entry->state == JournalEntry::State::Undone) {
        return refuse(tr("change %1 (%2) has been taken back already.").arg(QString::number(entry->id), entry->words));
    }
    return entry;
}

ChangeRequests::Plan ChangeRequests::planOf(const ChangeRequest& request, const JournalEntry& entry) {
    const bool back = takesBack(request.action);
    Plan plan;
    for (const api::RRsetChange& change : entry.change.rrsets) {
        // The third value is the state expected on the server, the fourth the one to write. For a
        // TTL changed from 300 to 600, Undo expects 600 and writes 300, while Redo expects 300 and
        // writes 600.
        plan.writes.push_back(api::RRsetWrite{change.name, change.type, back ? change.after : change.before,
                                              back ? change.before : change.after, false});
    }
    using Kind = api::AppliedChange::Kind;
    // Taking back the making of a zone deletes it, and taking back its deletion makes it again. A
    // change of any other kind leaves the fate at Keep.
    if (entry.change.kind == Kind::ZoneCreated) {
        plan.fate = back ? ZoneFate::Delete : ZoneFate::Create;
    } else if (entry.change.kind == Kind::ZoneDeleted) {
        plan.fate = back ? ZoneFate::Create : ZoneFate::Delete;
    }
    // A zone deleted takes its settings along; one made again gets them back.
    if (plan.fate != ZoneFate::Delete) {
        for (const api::SettingChange& setting : entry.change.settings) {
            plan.settings.push_back(api::SettingWrite{setting.kind, back ? setting.after : setting.before,
                                                      back ? setting.before : setting.after, false});
        }
    }
    return plan;
}

// The change's own records, TTL and comments written onto what the server holds now, in the RRsets where they are
// gone; whatever else is there by now stays.
ChangeRequests::Plan ChangeRequests::reapplyPlan(const JournalEntry& entry) {
    std::vector<std::pair<QString, QString>> keys;
    for (const api::RRsetChange& change : entry.change.rrsets) {
        keys.emplace_back(change.name, change.type);
    }
    // The states are matched to the changes by position, so the keys have to stay in the order of
    // entry.change.rrsets. The bound on now.size() below keeps a shorter answer from being read
    // past its end.
    const std::vector<api::RRsetState> now = m_dns.Connection.DefaultInterface()->ReadRRsets(entry.change.zone, keys);
    Plan plan;
    for (size_t i = 0; i < entry.change.rrsets.size() && i < now.size(); ++i) {
        const ChangeDelta delta(entry.change.rrsets[i]);
        // Skips a change that comes to nothing and one whose result is still there, so only the
        // RRsets that lost it are written.
        if (!delta.empty() && !delta.heldBy(now[i])) {
            // The state just read is what the write expects, so an RRset changed by someone else
            // between this read and the write is refused instead of losing that newer change.
            plan.writes.push_back(
                api::RRsetWrite{keys[i].first, keys[i].second, now[i], delta.reappliedOnto(now[i]), false});
        }
    }
    // A setting holds one value: applied again, the change's value replaces whatever is there now (when it is not
    // there already).
    for (const api::SettingChange& setting : entry.change.settings) {
        // Marked to overwrite from the start, since the present value is not read here. An entry
        // with settings therefore never gives an empty plan.
        plan.settings.push_back(api::SettingWrite{setting.kind, setting.after, setting.after, true});
    }
    return plan;
}

bool ChangeRequests::write(const ChangeRequest& request, const JournalEntry& entry, Plan plan) {
    const std::shared_ptr<api::_Connection> connection = m_dns.Connection.DefaultInterface();
    // Each round tries what is left of the plan. A further round is needed because other RRsets
    // may have changed while the user was choosing; the loop ends when the write succeeds, the
    // user chooses nothing, or no write is left.
    for (;;) {
        const api::RRsetWriteResult result =
            connection->WriteRRsets(entry.change.zone, plan.writes, plan.settings, plan.fate);
        if (result.written) {
            return true;
        }
        api::OverwriteChoice chosen;
        const QString words = wordsOf(request) + u": "_qs + entry.words;
        // chosen is filled on the main thread and read right after, so this call has to wait for
        // the user's answer.
        m_calls.onMainThread([&] { chosen = m_view.chooseOverwrites(words, result); });
        if (chosen.empty()) {
            // Calls translate itself because the local tr takes no count, and %n needs one to pick
            // the plural: two RRsets and one setting give 3.
            m_calls.logText(QCoreApplication::translate(
                                "ChangeRequests",
                                "Nothing written for %1 (change %2, %3): %n RRset(s) or setting(s) are "
                                "no longer as the change left them.",
                                nullptr, static_cast<int>(result.conflicts.size() + result.settingConflicts.size()))
                                .arg(wordsOf(request), QString::number(entry.id), entry.words));
            return false;
        }
        if (!keepChosen(plan, result, chosen)) {
            return false;
        }
    }
}

// The RRsets and settings chosen are written whatever they hold; the others that differ are left as they are.
bool ChangeRequests::keepChosen(Plan& plan, const api::RRsetWriteResult& refused, const api::OverwriteChoice& chosen) {
    keepChosenOf(plan.writes, refused.conflicts, chosen.rrsets, sameRRset);
    keepChosenOf(plan.settings, refused.settingConflicts, chosen.settings, sameSetting);
    return !plan.writes.empty() || !plan.settings.empty();
}

void ChangeRequests::journal(const ChangeRequest& request, const JournalEntry& entry) {
    // Set here so that the new entry names both the action and the change it acted on; its number
    // goes along as the entry taken back.
    m_recorder.setWords(wordsOf(request) + u": "_qs + entry.words);
    const QList<JournalNote> notes = m_recorder.journalApplied(eventOf(request.action), entry.id);
    ChangeJournal* journal = m_recorder.journal();
    // No notes means that nothing was stored in the journal, so there is no new entry to refer to
    // and the old one keeps its state.
    if (journal == nullptr || notes.isEmpty()) {
        return;
    }
    if (takesBack(request.action)) {
        // When the write was journaled as several entries, the last of them is recorded as the one
        // that undid this change.
        journal->markUndone(entry.id, notes.back().id);
    } else {
        journal->markApplied(entry.id);
    }
}

QString ChangeRequests::doneText(const ChangeRequest& request, const JournalEntry& entry) const {
    const QString change = entry.words;
    switch (request.action) {
        case ChangeRequest::Action::Undo:
            return tr("Change undone: %1").arg(change);
        case ChangeRequest::Action::Redo:
            return tr("Change redone: %1").arg(change);
        case ChangeRequest::Action::Revert:
            return tr("Change reverted: %1").arg(change);
        case ChangeRequest::Action::Reapply:
            return tr("Change applied again: %1").arg(change);
    }
    return change;
}
