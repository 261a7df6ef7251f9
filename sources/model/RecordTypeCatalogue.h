#pragma once

#include <QString>
#include <QStringList>

#include <span>

// The built-in table of the record types the client knows: field count and field captions, in the order
// of each type's master-file form.
struct RecordTypeInfo {
    QString type;
    QStringList captions;  // one per data field, at most seven

    int fieldCount() const { return static_cast<int>(captions.size()); }
};

class RecordTypeCatalogue {
public:
    // All rows, in catalogue order: by mnemonic, SRV before SPF.
    static std::span<const RecordTypeInfo> rows();
    // The row whose type equals type exactly (case-sensitive), or nullptr.
    static const RecordTypeInfo* find(const QString& type);
    // The fields of a type outside the catalogue: one, "Data", its content in the server's text form.
    static const RecordTypeInfo& outsideCatalogue();
};

// The types that a user can add: the catalogue without "SOA", in catalogue order.
const QStringList& AddableRecordTypes();
