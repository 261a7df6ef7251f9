#include "TDnsRecord.h"

#include "ControlTrim.h"
#include "RecordTypeCatalogue.h"

#include <QHashFunctions>

namespace {

bool isValueIndex(qint32 index) {
    return index >= 0 && index < qint32(std::tuple_size_v<TDataValues>);
}

}  // namespace

void TDnsRecord::SetRecordName(const QString& name) {
    RecordName = name;
    RecordState = TRecordState::Modified;
}

void TDnsRecord::SetRecordType(const QString& type) {
    RecordType = type;
    RecordState = TRecordState::Modified;
    // An unknown type has no fields; the count of the previous type must not survive.
    FieldCount = 0;
    if (const RecordTypeInfo* row = RecordTypeCatalogue::find(type)) {
        FieldCount = row->fieldCount();
    }
}

void TDnsRecord::SetTtl(qint32 ttl) {
    Ttl = ttl;
    RecordState = TRecordState::Modified;
}

void TDnsRecord::SetComments(const QString& comments) {
    Comments = comments;
    RecordState = TRecordState::Modified;
}

QString TDnsRecord::GetValue(qint32 index) const {
    return isValueIndex(index) ? Values[static_cast<size_t>(index)] : QString();
}

void TDnsRecord::SetValue(qint32 index, const QString& text) {
    if (isValueIndex(index)) {
        Values[static_cast<size_t>(index)] = trimControlCharacters(text);
    }
}

size_t TDnsRecord::valuesHash(const TDataValues& values) {
    size_t hash = 0;
    for (const QString& value : values) {
        hash = qHashMulti(hash, value);
    }
    return hash;
}

QString TDnsRecord::FieldCaption(qint32 index) const {
    const RecordTypeInfo* row = RecordTypeCatalogue::find(RecordType);
    if (!row || index < 0 || index >= FieldCount) {
        return {};
    }
    return row->captions.at(index);
}
