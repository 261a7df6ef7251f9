#pragma once

#include "model/RecordId.h"
#include "model/RecordValues.h"

#include <QString>

#include <memory>

enum class TRecordState : quint8 {
    New = 0,       // constructed; a record held by a zone never stays here
    Loaded = 1,    // as read from the server
    Modified = 2,  // to be written at the zone's next save
    Saved = 3,     // written by a save
    Deleted = 4,   // to be removed at the zone's next save
};

// One resource record as the client sees it, with the bookkeeping its zone needs to write it back.
class TDnsRecord {
public:
    // Texts first, then numbers, then flags: a zone keeps a million of these, each in a heap block of its own. The
    // small numbers and the flags share one word with the private id (bit-fields), so that the record stays in a
    // 128-byte heap block.
    QString RecordName;
    QString RecordType;  // compared with the catalogue exactly and case-sensitively
    QString Comments;
    RecordValues Values;
    qint32 Ttl = 0;
    qint32 ServerIndex = 0;     // position in the zone's list as last loaded or saved
    qint32 FieldCount : 4 = 0;  // set only by SetRecordType; at most RecordValues::Count
    TRecordState RecordState : 3 = TRecordState::New;
    // A save of the record failed in a way that may have left it on the server (the answer was lost, or another
    // write overwrote it): a removal sent again that finds the record gone has been done.
    bool ChangeMayBeOnServer : 1 = false;
    bool Disabled : 1 = false;  // out of service: the server keeps it but does not serve it

    // Taken at construction from a counter of the whole process; the view and the worker know the record by it.
    RecordId Id() const { return RecordId(m_id); }

    void SetRecordName(const QString& name);
    void SetRecordType(const QString& type);
    void SetTtl(qint32 ttl);
    void SetComments(const QString& comments);
    void SetDisabled(bool disabled);
    // Values[index] for 0 <= index <= 6, else an empty text.
    QString GetValue(qint32 index) const;
    // Stores the text trimmed of characters <= U+0020 for 0 <= index <= 6; leaves RecordState alone.
    void SetValue(qint32 index, const QString& text);
    // SetValue for every field at once.
    void SetValues(const TDataValues& values);
    // Caption of data field index of RecordType: "Data" for the one field of a type outside the catalogue; empty
    // for an index outside the fields.
    QString FieldCaption(qint32 index) const;

    // From now on the record holds what the server holds; the first later edit keeps a copy of it.
    void TakeAsServerState();
    // Data, TTL and comment as the server holds them: a save finds the record by them and sends what differs.
    const RecordValues& ServerValues() const;
    qint32 ServerTtl() const;
    const QString& ServerComments() const;
    bool ValuesChanged() const;
    bool TtlChanged() const;
    bool CommentsChanged() const;  // a blank comment box is no change from a record without a comment
    bool DisabledChanged() const;
    // Back to what the server holds, the edits dropped (a change the server refused).
    void DiscardEdits();

    TDnsRecord();
    TDnsRecord(const TDnsRecord&) = delete;
    TDnsRecord& operator=(const TDnsRecord&) = delete;
    ~TDnsRecord();

private:
    struct ServerState {
        qint32 ttl = 0;
        QString comments;
        RecordValues values;
        bool disabled = false;
    };
    void keepServerState();

    // In the word of the flags above. 54 bits last for 570 years at a million new records a second.
    bool m_fromServer : 1 = false;
    quint64 m_id : 54;
    std::unique_ptr<ServerState> m_onServer;  // only while the record holds edits
};
