#pragma once

#include <QString>
#include <QStringList>

#include <span>

// What a data field holds, as far as the windows treat it apart from free text.
enum class RecordFieldKind {
    Other,
    DomainName,        // stored as an absolute name: without a final dot it is taken from the root
    DomainNameOrRoot,  // likewise, and empty stands for the root itself
};

// The record types the client knows (api::RecordTypeTable, which the component reads too): field count and field
// captions, in the order of each type's master-file form.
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
    // What field (0-based) of type holds; Other for a type or field the catalogue does not hold.
    static RecordFieldKind fieldKind(const QString& type, int field);
};

// The types that a user can add: the catalogue without "SOA", in catalogue order.
const QStringList& AddableRecordTypes();
