#pragma once

#include "api/ApiTypes.h"
#include "component/transport/LazyText.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace component {

class PowerDnsApi;

// A zone as read from the server, plus the changes made to it since. Every change stays here until
// ZoneSaver sends it. PowerDNS keeps TTL and comment per RRset, so records share them through their RRset.
// Record positions stay fixed until a save: a removed record keeps its place (marked removed) until then.
// Record fields are decoded and kept when first read, so a snapshot and the objects handed out for it are used on one
// thread at a time (the client's worker). Its state changes only through its own operations: the user's edits, a load
// (ZoneLoader), and a save's read-back and end (ZoneSaver).
class ZoneSnapshot {
public:
    struct TypeNames {
        QString serverType;  // the type as the API names it
        QString mnemonic;    // the type as the client names it
    };

    struct RRset {
        LazyText name;     // without the trailing dot, spelled as the server spells it
        LazyText comment;  // the RRset's comments, one per line
        qint32 type = 0;   // index into the zone's type table
        qint32 ttl = 0;
        bool touched = false;     // holds an edit of the user
        bool ttlSet = false;      // the user set the TTL
        bool commentSet = false;  // the user set the comment
    };

    struct Record {
        // What few records ever need, held apart so that each record of a large zone stays small.
        struct Rare {
            QString previousContent;  // the content on the server, kept only once content changed
            bool decoded = false;
            QStringList fields;  // decoded content, filled on first use
        };

        LazyText content;  // PowerDNS text form
        qint32 rrset = 0;
        bool contentChanged = false;
        bool disabled = false;         // out of service: kept, not served
        bool disabledChanged = false;  // the user switched disabled
        bool added = false;
        bool removed = false;
        bool gone = false;  // removed by a save of a zone read in part, where positions stay
        mutable std::unique_ptr<Rare> rare;

        // The content on the server while content holds a change of it; else empty.
        const QString& previousContent() const;
        Rare& rareData() const;
    };

    // A server's zone answer, read and put in order by ZoneLoader.
    struct Loaded {
        QString name;  // without the trailing dot
        QString soaEditApi;
        bool secondary = false;
        QString primaryIp;             // a secondary's first primary, without its port
        bool dnssec = false;           // the server signs the zone
        QString nsec3param;            // empty for NSEC
        qint32 soaIndex = -1;          // position of the apex SOA record, -1 without one
        QByteArray source;             // the answer's texts, UTF-8, without the rest of it
        std::vector<TypeNames> types;  // the few distinct types, shared by the RRsets
        std::vector<RRset> rrsets;
        std::vector<Record> records;
    };

    // What a save read back of an RRset it wrote: the server's settings and spelling of it.
    struct ReadBack {
        size_t rrset = 0;
        bool found = false;  // the server holds the RRset; else its TTL and comment stay as they are here
        qint32 ttl = 0;
        QString comment;
        // A record's position and its content as the server spells it; an empty text leaves the record as it is.
        std::vector<std::pair<size_t, QString>> spellings;
    };

    ZoneSnapshot() = default;
    ZoneSnapshot(const ZoneSnapshot&) = delete;
    ZoneSnapshot& operator=(const ZoneSnapshot&) = delete;

    // ---- State transitions ----
    // Everything read from a zone answer. The settings of our own (comment, default TTL) are left as they are:
    // loadSettings gives them.
    void load(Loaded loaded);
    // The zone's comment and default TTL as the server holds them.
    // defaultTtlStored: the server holds a setting of it (else the SOA's TTL stands in).
    void loadSettings(const QString& comment, qint32 defaultTtl, bool defaultTtlStored);
    // A new zone that the server now holds, with this SOA-EDIT-API setting.
    void markCreated(const QString& soaEditApi);
    // The server's settings and spellings of an RRset that a save wrote.
    void applyReadBack(const ReadBack& readBack);
    // After a committed save: every change is the saved state now; removed records leave (a partial zone keeps
    // their positions, handed out already, marked gone).
    void markSaved();

    // A zone that exists only here until its first save: SOA and apex NS for the given name server.
    static std::shared_ptr<ZoneSnapshot> createNew(const QString& name, const QString& nameServer,
                                                   const QString& hostmaster);

    // From now on the snapshot holds only what it has read: further RRsets are read from the server when a record
    // of theirs is looked for, added or removed, and the whole record list when it is first listed. A save then
    // reads no more than the RRsets it touches.
    void readOnDemand(std::shared_ptr<PowerDnsApi> server);
    // The whole record list, read now unless it is here already. Throws api::ApiError once the zone holds edits.
    void readAll();
    // The records of this name and server type, read now unless they are here already.
    void readRRset(const QString& name, const QString& serverType);
    // The first live record of this name and type whose data fields are these (as decoded, further fields
    // empty); -1 when the server holds none.
    qint32 findRecord(const QString& name, const QString& type, const QStringList& fields);
    bool hasEdits() const;
    // The zone's SOA-EDIT-API setting: when set, the server raises the serial of every change itself.
    bool serverRaisesSerial() const;

    const QString& name() const { return m_name; }
    bool isNew() const { return m_isNew; }
    const QString& primaryIp() const { return m_primaryIp; }
    // Whether the server signed the zone, and its NSEC3 parameters, when the zone was read.
    bool dnssec() const { return m_dnssec; }
    const QString& nsec3param() const { return m_nsec3param; }

    QString nameServer() const;
    void setNameServer(const QString& nameServer);
    QString hostmaster() const;
    void setHostmaster(const QString& hostmaster);
    qint32 minimumTtl() const;
    void setMinimumTtl(qint32 ttl);
    const QString& comment() const { return m_comment; }
    void setComment(const QString& comment) { m_comment = comment; }
    qint32 defaultTtl() const { return m_defaultTtl; }
    void setDefaultTtl(qint32 ttl) { m_defaultTtl = ttl; }

    qint32 recordCount() const { return static_cast<qint32>(m_records.size()); }
    void checkIndex(qint32 index) const;  // throws api::ApiError outside 0 to count - 1
    QString recordName(qint32 index) const { return nameOf(rrsetOf(index)); }
    const QString& recordType(qint32 index) const { return mnemonicOf(rrsetOf(index)); }
    qint32 recordTtl(qint32 index) const { return rrsetOf(index).ttl; }
    QString recordComment(qint32 index) const { return commentOf(rrsetOf(index)); }
    const QStringList& recordFields(qint32 index) const;
    // The same fields, decoded afresh where they are not held yet, and then not kept: reading a whole large zone
    // once must not leave a list of fields behind for every record.
    QStringList readFields(qint32 index) const;
    // Rises whenever a record's data or position changes: decoded fields held elsewhere are then out of date.
    quint64 generation() const { return m_generation; }
    void setRecordTtl(qint32 index, qint32 ttl);
    void setRecordComment(qint32 index, const QString& comment);
    // Stores the data fields; only the type's fields count, and nothing changes when they equal the current ones.
    void setRecordFields(qint32 index, const QStringList& fields);
    bool recordDisabled(qint32 index) const { return m_records[static_cast<size_t>(index)].disabled; }
    // Takes the record out of service (kept on the server, not served) or back into it.
    void setRecordDisabled(qint32 index, bool disabled);

    // Appends a record to its RRset (a new RRset takes the zone's default TTL); returns its position.
    qint32 addRecord(const QString& name, const QString& type, const QStringList& fields);
    // Marks the first live record with this name, type and data as removed; unknown records are ignored.
    void removeRecord(const QString& name, const QString& type, const QStringList& fields);

    // ---- What a save reads: the RRsets and records as held, with their edits ----
    size_t rrsetCount() const { return m_rrsets.size(); }
    const RRset& rrsetAt(size_t rrset) const { return m_rrsets[rrset]; }
    const Record& recordAt(size_t record) const { return m_records[record]; }
    qint32 soaIndex() const { return m_soaIndex; }
    QString nameOf(const RRset& rrset) const { return rrset.name.get(m_source); }
    QString commentOf(const RRset& rrset) const { return rrset.comment.get(m_source); }
    QString contentOf(const Record& record) const { return record.content.get(m_source); }
    QString savedContentOf(const Record& record) const {
        return record.contentChanged ? record.previousContent() : contentOf(record);
    }
    const QString& mnemonicOf(const RRset& rrset) const { return m_types[static_cast<size_t>(rrset.type)].mnemonic; }
    const QString& serverTypeOf(const RRset& rrset) const {
        return m_types[static_cast<size_t>(rrset.type)].serverType;
    }
    bool commentChanged() const { return m_comment != m_savedComment; }
    // The settings of our own as the server held them when read (or last saved).
    const QString& savedComment() const { return m_savedComment; }
    qint32 savedDefaultTtl() const { return m_savedDefaultTtl; }
    // The default TTL's setting as the server holds it; empty when it holds none.
    QString savedDefaultTtlSetting() const {
        return m_defaultTtlStored ? QString::number(m_savedDefaultTtl) : QString();
    }
    bool defaultTtlChanged() const { return m_defaultTtl != m_savedDefaultTtl; }

private:
    const RRset& rrsetOf(qint32 index) const;
    RRset& rrsetOf(qint32 index);
    qint32 typeIndex(const QString& serverType, const QString& mnemonic);
    void setContent(Record& record, const QString& content);
    void prefetchAhead(qint32 index) const;
    QString soaField(int field) const;
    void setSoaField(int field, const QString& value);
    qint32 findRRset(const QString& name, const QString& serverType);
    static QString rrsetKey(const QString& name, const QString& serverType);
    qint32 findRecordToRemove(const QString& name, const QString& mnemonic, const QStringList& fields) const;
    void mergeRRsetsOf(const ZoneSnapshot& part, const QString& name, const QString& serverType);
    void mergeRecordsOutOfService(const QString& name, const QString& serverType);
    static QString readKey(const QString& name, const QString& serverType);
    bool matchesFields(const Record& record, const QString& mnemonic, const QStringList& fields) const;
    const QStringList& decodedFields(const Record& record, const QString& mnemonic) const;

    QString m_name;  // without the trailing dot
    bool m_isNew = false;
    QString m_primaryIp;
    bool m_dnssec = false;
    QString m_nsec3param;
    qint32 m_soaIndex = -1;  // position of the apex SOA record, -1 when the zone has none (yet)
    QString m_soaEditApi;

    bool m_partial = false;
    std::shared_ptr<PowerDnsApi> m_server;  // reads what a partial snapshot does not hold yet
    QSet<QString> m_readRRsets;             // by readKey, while partial

    QString m_comment;
    QString m_savedComment;
    qint32 m_defaultTtl = 3600;
    qint32 m_savedDefaultTtl = 3600;
    bool m_defaultTtlStored = false;

    QByteArray m_source;             // the zone's texts, UTF-8: the answer's, then those of edits
    std::vector<TypeNames> m_types;  // the few distinct types, shared by the RRsets
    std::vector<RRset> m_rrsets;
    QHash<QString, qint32> m_rrsetByKey;  // built on the first Add, so that adding stays quick in large zones
    bool m_rrsetByKeyBuilt = false;
    std::vector<Record> m_records;
    quint64 m_generation = 0;
};

}  // namespace component
