#pragma once

#include "api/RecordTypeTable.h"

#include <QString>
#include <QStringList>

// One record as a line of an RFC 1035 master file: "name TTL IN TYPE data", the owner name absolute with its final
// dot, the data from the record's fields in the catalogue's order: names made absolute, e-mail addresses written as
// mailbox names, character-strings and text quoted. A type outside the catalogue keeps its one field, the data in
// the server's text form, as it stands. The line is for people and for pasting into a zone file; it reads what the
// fields hold and checks nothing.
class MasterFileLine {
public:
    static QString format(const QString& name, qint32 ttl, const QString& type, const QStringList& fields);

private:
    enum class FieldKind { Plain, Name, Mailbox, CharString, Text };

    static FieldKind kindOf(api::FieldSyntax syntax);
    static QString fieldText(FieldKind kind, const QString& field);
    static QString absoluteName(const QString& name);
    static QString mailboxName(const QString& address);
    static QString quoted(const QString& text);
    static QString quotedTextData(const QString& text);
};
