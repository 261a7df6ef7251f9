#pragma once

#include <QString>
#include <QStringList>

#include <span>

// The built-in table of the 26 record types the client knows: field count and field captions, in the order
// of each type's master-file form.
struct RecordTypeInfo {
    QString type;
    QStringList captions;  // one per data field, at most seven

    int fieldCount() const { return static_cast<int>(captions.size()); }
};

class RecordTypeCatalogue {
public:
    // All 26 rows, in catalogue order.
    static std::span<const RecordTypeInfo> rows();
    // The row whose type equals type exactly (case-sensitive), or nullptr.
    static const RecordTypeInfo* find(const QString& type);
};

// The 25 types that a user can add: the catalogue without "SOA", in catalogue order.
const QStringList& AddableRecordTypes();
