#pragma once

#include "TDataValues.h"

#include <QString>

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
    QString RecordName;
    QString RecordType;  // compared with the catalogue exactly and case-sensitively
    qint32 Ttl = 0;
    QString Comments;
    TRecordState RecordState = TRecordState::New;
    TDataValues Values;
    qint32 FieldCount = 0;   // set only by SetRecordType
    qint32 ServerIndex = 0;  // position in the zone's list as last loaded or saved
    // A digest of the data as last read from or written to the server: it tells the record apart from others of
    // its name and type when the server lists the zone in another order than before. (A digest rather than the
    // seven texts keeps a zone of 100,000 records some 16 MB smaller.)
    size_t ServerValuesHash = 0;

    static size_t valuesHash(const TDataValues& values);

    void SetRecordName(const QString& name);
    void SetRecordType(const QString& type);
    void SetTtl(qint32 ttl);
    void SetComments(const QString& comments);
    // Values[index] for 0 <= index <= 6, else an empty text.
    QString GetValue(qint32 index) const;
    // Stores the text trimmed of characters <= U+0020 for 0 <= index <= 6; leaves RecordState alone.
    void SetValue(qint32 index, const QString& text);
    // Caption of data field index of RecordType; empty for an unknown type or an index outside the fields.
    QString FieldCaption(qint32 index) const;
};
