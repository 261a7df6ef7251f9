#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace api {

// One RRset as the server held it at one moment: absent (no records of this name and type), or its TTL, records
// and comments.
struct RRsetState {
    struct Record {
        QString content;  // the server's text form
        bool disabled = false;
        bool operator==(const Record&) const = default;
    };

    bool exists = false;
    qint32 ttl = 0;
    std::vector<Record> records;  // in the server's order
    QString comment;              // the RRset's comments, one per line

    // Equal as DNS data and comments: the records' order does not count.
    bool sameAs(const RRsetState& other) const;
    bool operator==(const RRsetState&) const = default;
};

// One RRset a write changed: as the server held it just before the write and as it was read back after it.
struct RRsetChange {
    QString name;  // absolute, without the final dot
    QString type;
    RRsetState before;
    RRsetState after;

    bool operator==(const RRsetChange&) const = default;
};

// The zone settings the client keeps beside the records, by the kinds of metadata the server keeps them as.
inline constexpr char16_t CommentSettingKind[] = u"X-VARNEL-COMMENT";
inline constexpr char16_t DefaultTtlSettingKind[] = u"X-VARNEL-DEFAULT-TTL";

// One zone setting kept beside the records (the server's metadata of the zone, such as its comment), before and
// after a write; empty text: not set.
struct SettingChange {
    QString kind;
    QString before;
    QString after;

    bool operator==(const SettingChange&) const = default;
};

// A write the server was seen to hold: the zone, what it changed, and when. A zone made holds every RRset only
// "after"; a zone deleted only "before" (read just before the delete). DNSSEC changes (journaled by the worker)
// carry their words only: a key removed cannot be brought back, so they are recorded, not taken back.
struct AppliedChange {
    enum class Kind { Records, ZoneCreated, ZoneDeleted, Dnssec };
    Kind kind = Kind::Records;
    QString zone;  // without the final dot
    QDateTime when;
    std::vector<RRsetChange> rrsets;
    std::vector<SettingChange> settings;
    QString dnssecWords;  // for Kind::Dnssec: what was done, as logged

    bool operator==(const AppliedChange&) const = default;
};

// A write of RRsets to the states a change names (Undo and Redo write a change's "before" or "after"): each RRset is
// read just before the write and must be as `expected` says, unless it is one the user told to overwrite.
struct RRsetWrite {
    QString name;
    QString type;
    RRsetState expected;
    RRsetState wanted;
    bool overwrite = false;  // written whatever the server holds

    bool operator==(const RRsetWrite&) const = default;
};

// An RRset of a write that the server no longer holds as expected: what was expected and what it holds now.
struct RRsetConflict {
    QString name;
    QString type;
    RRsetState expected;
    RRsetState found;

    bool operator==(const RRsetConflict&) const = default;
};

// A write of one zone setting (as SettingChange names it) to the value a change names, under the rules of an
// RRsetWrite: the server must hold `expected` just before the write, unless it is to be overwritten. Empty: not set.
struct SettingWrite {
    QString kind;
    QString expected;
    QString wanted;
    bool overwrite = false;

    bool operator==(const SettingWrite&) const = default;
};

// A zone setting of a write that the server no longer holds as expected.
struct SettingConflict {
    QString kind;
    QString expected;
    QString found;

    bool operator==(const SettingConflict&) const = default;
};

// The outcome of writing RRsets and settings: written (the server is seen to hold every wanted state; the change
// made is in `applied`), or refused with nothing sent, naming each RRset and setting that is not as expected.
struct RRsetWriteResult {
    bool written = false;
    AppliedChange applied;
    std::vector<RRsetConflict> conflicts;
    std::vector<SettingConflict> settingConflicts;
};

// What of a refused write the user chose to write anyway.
struct OverwriteChoice {
    std::vector<RRsetConflict> rrsets;
    std::vector<SettingConflict> settings;

    bool empty() const { return rrsets.empty() && settings.empty(); }
};

}  // namespace api
