#include "model/TDnsRecord.h"

#include "model/RecordTypeCatalogue.h"
#include "platform/ControlTrim.h"

#include <atomic>

namespace {

// A record of a large zone takes a 128-byte heap block (120 bytes usable, with the allocator's 8-byte header): one
// byte more would take the next block size for every record. (MSVC starts a new word for a bit-field of another
// type, so there the record is larger.)
#ifndef _MSC_VER
static_assert(sizeof(void*) != 8 || sizeof(TDnsRecord) <= 120, "a record outgrows its heap block");
#endif

// Records are made on the worker and, for a dialog's scratch record, on the main thread; 0 stays free for no record.
std::atomic<quint64> lastRecordId{0};

bool isValueIndex(qint32 index) {
    return index >= 0 && index < RecordValues::Count;
}

// A type outside the catalogue still holds its data, as one field that shows the server's text; only a record
// without a type has no fields.
const RecordTypeInfo* fieldsOf(const QString& type) {
    if (type.isEmpty()) {
        return nullptr;
    }
    const RecordTypeInfo* row = RecordTypeCatalogue::find(type);
    return row ? row : &RecordTypeCatalogue::outsideCatalogue();
}

}  // namespace

void TDnsRecord::SetRecordName(const QString& name) {
    RecordName = name;
    RecordState = TRecordState::Modified;
}

void TDnsRecord::SetRecordType(const QString& type) {
    RecordType = type;
    RecordState = TRecordState::Modified;
    FieldCount = fieldsOf(type) ? fieldsOf(type)->fieldCount() : 0;
}

void TDnsRecord::SetTtl(qint32 ttl) {
    keepServerState();
    Ttl = ttl;
    RecordState = TRecordState::Modified;
}

void TDnsRecord::SetComments(const QString& comments) {
    keepServerState();
    Comments = comments;
    RecordState = TRecordState::Modified;
}

void TDnsRecord::SetDisabled(bool disabled) {
    keepServerState();
    Disabled = disabled;
    RecordState = TRecordState::Modified;
}

QString TDnsRecord::GetValue(qint32 index) const {
    return isValueIndex(index) ? Values[static_cast<size_t>(index)] : QString();
}

void TDnsRecord::SetValue(qint32 index, const QString& text) {
    if (isValueIndex(index)) {
        keepServerState();
        Values.set(index, platform::trimControlCharacters(text));
    }
}

void TDnsRecord::SetValues(const TDataValues& values) {
    keepServerState();
    TDataValues trimmed;
    for (size_t i = 0; i < values.size(); ++i) {
        trimmed[i] = platform::trimControlCharacters(values[i]);
    }
    Values = RecordValues(trimmed);
}

TDnsRecord::TDnsRecord() : m_id(lastRecordId.fetch_add(1, std::memory_order_relaxed) + 1) {}

TDnsRecord::~TDnsRecord() = default;

void TDnsRecord::TakeAsServerState() {
    m_fromServer = true;
    m_onServer.reset();
    ChangeMayBeOnServer = false;
}

void TDnsRecord::keepServerState() {
    if (m_fromServer && !m_onServer) {
        m_onServer = std::make_unique<ServerState>(ServerState{Ttl, Comments, Values, Disabled});
    }
}

const RecordValues& TDnsRecord::ServerValues() const {
    return m_onServer ? m_onServer->values : Values;
}

qint32 TDnsRecord::ServerTtl() const {
    return m_onServer ? m_onServer->ttl : Ttl;
}

const QString& TDnsRecord::ServerComments() const {
    return m_onServer ? m_onServer->comments : Comments;
}

bool TDnsRecord::ValuesChanged() const {
    return Values != ServerValues();
}

bool TDnsRecord::TtlChanged() const {
    return Ttl != ServerTtl();
}

bool TDnsRecord::DisabledChanged() const {
    return m_onServer && Disabled != m_onServer->disabled;
}

bool TDnsRecord::CommentsChanged() const {
    return Comments.trimmed() != ServerComments().trimmed();
}

void TDnsRecord::DiscardEdits() {
    if (m_onServer) {
        Ttl = m_onServer->ttl;
        Comments = m_onServer->comments;
        Values = m_onServer->values;
        Disabled = m_onServer->disabled;
        m_onServer.reset();
    }
}

QString TDnsRecord::FieldCaption(qint32 index) const {
    const RecordTypeInfo* row = fieldsOf(RecordType);
    if (!row || index < 0 || index >= FieldCount) {
        return {};
    }
    return row->captions.at(index);
}
