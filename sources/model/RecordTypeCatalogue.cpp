/*
 * Copies the mnemonics and captions of the shared table into a list built at first use, and
 * answers the lookups from it. Field kinds are not copied: they are read from the shared table at
 * each call and reduced to the three the windows tell apart.
 */
#include "model/RecordTypeCatalogue.h"

#include "api/RecordTypeTable.h"

#include <vector>

namespace {

// The client's view of the shared table: each type with its field captions.
const std::vector<RecordTypeInfo>& table() {
    // Built once and never changed afterwards, so the spans and row pointers handed out stay valid
    // until the program's static objects are destroyed. The language makes this first
    // initialisation safe across threads.
    static const std::vector<RecordTypeInfo> rows = [] {
        std::vector<RecordTypeInfo> result;
        for (const api::RecordTypeRow& row : api::RecordTypeTable::rows()) {
            QStringList captions;
            for (const api::RecordField& field : row.fields) {
                captions << field.caption;
            }
            result.push_back(RecordTypeInfo{row.mnemonic, captions});
        }
        return result;
    }();
    return rows;
}

}  // namespace

std::span<const RecordTypeInfo> RecordTypeCatalogue::rows() {
    return table();
}

const RecordTypeInfo* RecordTypeCatalogue::find(const QString& type) {
    for (const RecordTypeInfo& row : table()) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

RecordFieldKind RecordTypeCatalogue::fieldKind(const QString& type, int field) {
    const api::RecordTypeRow* row = api::RecordTypeTable::find(type);
    // The index is checked before at(), which requires one within the list; an unknown type ends
    // here too.
    if (!row || field < 0 || field >= row->fields.size()) {
        return RecordFieldKind::Other;
    }
    switch (row->fields.at(field).syntax) {
        case api::FieldSyntax::DomainName:
            return RecordFieldKind::DomainName;
        case api::FieldSyntax::DomainNameOrRoot:
            return RecordFieldKind::DomainNameOrRoot;
        default:
            return RecordFieldKind::Other;
    }
}

const RecordTypeInfo& RecordTypeCatalogue::outsideCatalogue() {
    // The empty type keeps this row from passing for a real one; callers use only its caption.
    static const RecordTypeInfo row{QString(), {QStringLiteral("Data")}};
    return row;
}

const QStringList& AddableRecordTypes() {
    static const QStringList types = [] {
        QStringList result;
        for (const RecordTypeInfo& row : table()) {
            // SOA records come only from the server; nobody adds one.
            if (row.type != u"SOA") {
                result << row.type;
            }
        }
        return result;
    }();
    return types;
}
