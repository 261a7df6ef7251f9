/*
 * Keeps one zone in memory as RRsets and records that refer to them by position, and marks what
 * the user edits until markSaved() takes the marks away. Texts are held by way of one shared
 * source text (m_source) and decoded into fields when asked for. In a partial zone an RRset is
 * fetched when a lookup or an addition first needs it, so these may make requests and throw. New
 * records go to the end, so positions handed out hold until markSaved() closes up the gaps of a
 * whole zone or load() replaces the records.
 */
#include "component/zone/ZoneSnapshot.h"

#include "api/ApiError.h"
#include "component/codec/RecordDataCodec.h"
#include "component/serverapi/PowerDnsApi.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "component/zone/RecordsOutOfService.h"
#include "component/zone/ZoneLoader.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDate>

using namespace Qt::StringLiterals;

namespace component {

namespace {

constexpr qint32 NewZoneTtl = 3600;

// A new zone's first serial in the common date form YYYYMMDD01.
QString firstSerial() {
    return QDate::currentDate().toString(u"yyyyMMdd"_s) + u"01"_s;
}

}  // namespace

// The result is a reference, so a record without rare data needs a string that outlives the call.
const QString& ZoneSnapshot::Record::previousContent() const {
    static const QString none;
    return rare ? rare->previousContent : none;
}

// Allocated on first need: a record neither decoded nor edited carries no rare data. It works on a
// const record because decoding, which fills this cache, happens in const getters.
ZoneSnapshot::Record::Rare& ZoneSnapshot::Record::rareData() const {
    if (!rare) {
        rare = std::make_unique<Rare>();
    }
    return *rare;
}

std::shared_ptr<ZoneSnapshot> ZoneSnapshot::createNew(const QString& name, const QString& nameServer,
                                                      const QString& hostmaster) {
    auto zone = std::make_shared<ZoneSnapshot>();
    zone->m_name = PowerDnsNaming::withoutTrailingDot(name.trimmed());
    zone->m_isNew = true;
    // Has to come before the addRecord calls, which give a new RRset m_defaultTtl. Both members
    // get the same value, so the default does not count as an edit.
    zone->m_defaultTtl = zone->m_savedDefaultTtl = NewZoneTtl;
    // In the order of SOA data: name server, hostmaster, serial, refresh, retry, expire, minimum
    // TTL. The times are seconds: 10800 is three hours, 604800 a week.
    const QStringList soa = {
        nameServer, hostmaster, firstSerial(), u"10800"_s, u"3600"_s, u"604800"_s, QString::number(NewZoneTtl)};
    zone->m_soaIndex = zone->addRecord(zone->m_name, u"SOA"_s, soa);
    zone->addRecord(zone->m_name, u"NS"_s, {nameServer});
    return zone;
}

// Replaces all that comes from a zone answer; the comment and the default TTL arrive through
// loadSettings() instead. The source text and the records have to change together, since the
// records' texts are read by way of it. The key index is only emptied here and built again by the
// next findRRset().
void ZoneSnapshot::load(Loaded loaded) {
    m_name = std::move(loaded.name);
    m_soaEditApi = std::move(loaded.soaEditApi);
    m_primaryIp = std::move(loaded.primaryIp);
    m_dnssec = loaded.dnssec;
    m_nsec3param = std::move(loaded.nsec3param);
    m_soaIndex = loaded.soaIndex;
    m_source = std::move(loaded.source);
    m_types = std::move(loaded.types);
    m_rrsets = std::move(loaded.rrsets);
    m_records = std::move(loaded.records);
    m_rrsetByKey.clear();
    m_rrsetByKeyBuilt = false;
    ++m_generation;
}

// Sets the current and the saved values alike, so that hasEdits() sees no change in settings just
// read.
void ZoneSnapshot::loadSettings(const QString& comment, qint32 defaultTtl, bool defaultTtlStored) {
    m_comment = m_savedComment = comment;
    m_defaultTtl = m_savedDefaultTtl = defaultTtl;
    m_defaultTtlStored = defaultTtlStored;
}

void ZoneSnapshot::markCreated(const QString& soaEditApi) {
    m_isNew = false;
    m_soaEditApi = soaEditApi;
}

// Takes over the server's TTL, comment and record texts after a write. The positions in readBack
// must still be valid, so it has to run before markSaved() closes up removed records. The edit
// marks stay as they are.
void ZoneSnapshot::applyReadBack(const ReadBack& readBack) {
    RRset& rrset = m_rrsets[readBack.rrset];
    if (readBack.found) {
        rrset.ttl = readBack.ttl;
        rrset.comment.set(readBack.comment, &m_source);
    }
    for (const auto& [index, spelling] : readBack.spellings) {
        Record& record = m_records[index];
        // An empty spelling leaves the record's text alone. An equal one is skipped too, which
        // keeps the decoded fields and m_generation unchanged.
        if (!spelling.isEmpty() && spelling != contentOf(record)) {
            setContent(record, spelling);
        }
    }
}

// Makes the edited state the saved one, without asking the server. In a whole zone the records
// SOA, A (removed), MX become SOA, MX, and the MX moves from position 2 to 1; in a partial zone
// all three keep their places and the A is marked gone.
void ZoneSnapshot::markSaved() {
    const bool closeUp = !m_partial;  // a partial zone's positions are handed out and must stay
    std::vector<Record> kept;
    kept.reserve(m_records.size());
    qint32 soaIndex = -1;
    for (size_t i = 0; i < m_records.size(); ++i) {
        Record& record = m_records[i];
        if (record.removed && closeUp) {
            continue;
        }
        // removed is reset below, so gone has to carry on the fact that this place holds no record
        // any more; findRecordToRemove() passes over it.
        if (record.removed) {
            record.gone = true;
        }
        // Before the push, kept.size() is the position the record is about to get: an SOA at 3
        // with one dropped record ahead of it moves to 2.
        if (static_cast<qint32>(i) == m_soaIndex) {
            soaIndex = static_cast<qint32>(kept.size());
        }
        record.added = false;
        record.removed = false;
        record.contentChanged = false;
        record.disabledChanged = false;
        if (record.rare) {
            record.rare->previousContent.clear();
        }
        kept.push_back(std::move(record));
    }
    m_records = std::move(kept);
    m_soaIndex = soaIndex;
    ++m_generation;  // positions may have closed up
    for (RRset& rrset : m_rrsets) {
        rrset.touched = rrset.ttlSet = rrset.commentSet = false;
    }
    m_savedComment = m_comment;
    // Must run before the saved value is overwritten in the next line, or a changed default would
    // look unchanged. Once true it stays true.
    m_defaultTtlStored = m_defaultTtlStored || m_defaultTtl != m_savedDefaultTtl;
    m_savedDefaultTtl = m_defaultTtl;
}

// Lets further RRsets be fetched one by one. Those already loaded are entered as read, because
// mergeRRsetsOf() appends without comparing and a second fetch would double their records.
void ZoneSnapshot::readOnDemand(std::shared_ptr<PowerDnsApi> server) {
    m_server = std::move(server);
    m_partial = true;
    m_readRRsets.clear();
    for (const RRset& rrset : m_rrsets) {
        m_readRRsets.insert(readKey(nameOf(rrset), serverTypeOf(rrset)));
    }
}

// Without the trailing dot and with the name in lower case, "Example.org." and "example.org" share
// one key.
QString ZoneSnapshot::readKey(const QString& name, const QString& serverType) {
    return rrsetKey(PowerDnsNaming::withoutTrailingDot(name), serverType);
}

// An edit that was undone may still count: touched stays set until markSaved(), even when a record
// is switched off and on again.
bool ZoneSnapshot::hasEdits() const {
    return m_comment != m_savedComment || m_defaultTtl != m_savedDefaultTtl ||
           std::any_of(m_rrsets.begin(), m_rrsets.end(), [](const RRset& rrset) { return rrset.touched; });
}

// An empty setting, OFF and NONE, in any case and with spaces around them, mean that the server
// leaves the serial alone; any other value, such as INCREASE, counts as raising it.
bool ZoneSnapshot::serverRaisesSerial() const {
    const QString kind = m_soaEditApi.trimmed();
    return !kind.isEmpty() && kind.compare(u"OFF"_s, Qt::CaseInsensitive) != 0 &&
           kind.compare(u"NONE"_s, Qt::CaseInsensitive) != 0;
}

// Turns a partial zone into a whole one with a single request; a whole zone is left as it is.
// Edits are refused because load() would drop them. Positions handed out earlier no longer hold
// afterwards.
void ZoneSnapshot::readAll() {
    if (!m_partial) {
        return;
    }
    if (hasEdits()) {
        throw api::ApiError(
            u"The zone %1 holds changes not yet saved: its records cannot be listed anew."_s.arg(m_name));
    }
    ZoneSnapshot::Loaded whole = ZoneLoader::read(m_server->getZone(m_name));
    // Comes before load(), so that an answer rejected here leaves the snapshot as it was.
    ZoneLoader::checkName(whole.name, m_name);
    // The name as asked for and the settings read with the zone (comment, default TTL) stay; everything read from
    // the zone answer is new.
    whole.name = m_name;
    load(std::move(whole));
    m_partial = false;
    m_readRRsets.clear();
}

// Makes sure that one RRset is in the snapshot. A whole zone needs no request, and an RRset read
// before is not asked for again, not even one for which the answer held no records.
void ZoneSnapshot::readRRset(const QString& name, const QString& serverType) {
    if (!m_partial || m_readRRsets.contains(readKey(name, serverType))) {
        return;
    }
    const QString absolute = PowerDnsNaming::absoluteName(PowerDnsNaming::withoutTrailingDot(name));
    const std::shared_ptr<ZoneSnapshot> part =
        ZoneLoader::load(m_server->getRRsetsAnswer(m_name, absolute, serverType));
    ZoneLoader::checkName(part->name(), m_name);
    mergeRRsetsOf(*part, PowerDnsNaming::withoutTrailingDot(name), serverType);
    // setRecordDisabled() refuses to take an SOA out of service, so the additional request is left
    // out for it.
    if (serverType != u"SOA"_s) {
        mergeRecordsOutOfService(PowerDnsNaming::withoutTrailingDot(name), serverType);
    }
    m_readRRsets.insert(readKey(name, serverType));
}

// The answer for one RRset leaves its records out of service out: without them such a record could not be found to
// change or remove it, and its RRset would look smaller than it is.
void ZoneSnapshot::mergeRecordsOutOfService(const QString& name, const QString& serverType) {
    const RecordsOutOfService::Found found =
        RecordsOutOfService::read(*m_server, m_name, PowerDnsNaming::absoluteName(name), serverType);
    if (found.contents.empty()) {
        return;
    }
    qint32 rrsetIndex = findRRset(name, serverType);
    // When all records of the RRset are out of service, the merge before this one found nothing to
    // make an RRset from; it is made here with the TTL found along with them.
    if (rrsetIndex < 0) {
        RRset rrset;
        rrset.name.set(name, &m_source);
        rrset.type = typeIndex(serverType, RecordDataCodec::mnemonicFromServerType(serverType));
        rrset.ttl = found.ttl;
        m_rrsets.push_back(std::move(rrset));
        rrsetIndex = static_cast<qint32>(m_rrsets.size() - 1);
        // findRRset() builds the index only once, so a new RRset has to be entered by hand;
        // without this the next lookup would miss it and a second one would be made.
        m_rrsetByKey.insert(rrsetKey(name, serverType), rrsetIndex);
    }
    for (const QString& content : found.contents) {
        // A record that is already there, with exactly the same text, is not added a second time.
        const bool held = std::any_of(m_records.begin(), m_records.end(), [&](const Record& record) {
            return record.rrset == rrsetIndex && contentOf(record) == content;
        });
        if (held) {
            continue;
        }
        Record record;
        record.rrset = rrsetIndex;
        record.content.set(content, &m_source);
        record.disabled = true;
        m_records.push_back(std::move(record));
    }
    ++m_generation;
}

// Copies the records of one name and type out of part and ignores whatever else the answer held.
// Texts are fetched through part's own accessors, since they belong to its source text, and stored
// anew with this one's. Nothing is compared with the records already here, so the caller must not
// merge the same RRset twice.
void ZoneSnapshot::mergeRRsetsOf(const ZoneSnapshot& part, const QString& name, const QString& serverType) {
    for (size_t i = 0; i < part.m_records.size(); ++i) {
        const Record& read = part.m_records[i];
        const RRset& readRRset = part.m_rrsets[static_cast<size_t>(read.rrset)];
        if (part.serverTypeOf(readRRset) != serverType ||
            part.nameOf(readRRset).compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        qint32 rrsetIndex = findRRset(part.nameOf(readRRset), serverType);
        if (rrsetIndex < 0) {
            RRset rrset;
            rrset.name.set(part.nameOf(readRRset), &m_source);
            rrset.type = typeIndex(serverType, part.mnemonicOf(readRRset));
            rrset.ttl = readRRset.ttl;
            rrset.comment.set(part.commentOf(readRRset), &m_source);
            m_rrsets.push_back(std::move(rrset));
            rrsetIndex = static_cast<qint32>(m_rrsets.size() - 1);
            m_rrsetByKey.insert(rrsetKey(part.nameOf(readRRset), serverType), rrsetIndex);
        }
        Record record;
        record.rrset = rrsetIndex;
        record.content.set(part.contentOf(read), &m_source);
        record.disabled = read.disabled;
        // Before the push, recordCount() is the position this record will take. An SOA position
        // already known is kept.
        if (static_cast<qint32>(i) == part.m_soaIndex && m_soaIndex < 0) {
            m_soaIndex = recordCount();
        }
        m_records.push_back(std::move(record));
    }
    ++m_generation;
}

// Gives the position of the matching record or -1. In a partial zone the RRset is read first, so
// -1 means that the server's answer had no match either. For the zone's own SOA the given fields
// are not compared.
qint32 ZoneSnapshot::findRecord(const QString& name, const QString& type, const QStringList& fields) {
    const QString mnemonic = type.trimmed().toUpper();
    const QString recordName = PowerDnsNaming::withoutTrailingDot(name.trimmed());
    readRRset(recordName, RecordDataCodec::serverTypeName(mnemonic));
    if (mnemonic == u"SOA"_s && m_soaIndex >= 0 && recordName.compare(m_name, Qt::CaseInsensitive) == 0) {
        return m_soaIndex;  // a zone has one SOA, and its serial moves with every save
    }
    return findRecordToRemove(recordName, mnemonic, fields);
}

// Accepts 0 to recordCount() - 1. The getters and setters by position index m_records directly, so
// a valid position is their precondition.
void ZoneSnapshot::checkIndex(qint32 index) const {
    if (index < 0 || index >= recordCount()) {
        throw api::ApiError(u"There is no record at position %1 of the zone %2 (it holds %3 records)."_s.arg(
            QString::number(index), m_name, QString::number(recordCount())));
    }
}

const ZoneSnapshot::RRset& ZoneSnapshot::rrsetOf(qint32 index) const {
    return m_rrsets[static_cast<size_t>(m_records[static_cast<size_t>(index)].rrset)];
}

ZoneSnapshot::RRset& ZoneSnapshot::rrsetOf(qint32 index) {
    return m_rrsets[static_cast<size_t>(m_records[static_cast<size_t>(index)].rrset)];
}

QString ZoneSnapshot::nameServer() const {
    return soaField(PowerDnsNaming::SoaNameServer);
}

void ZoneSnapshot::setNameServer(const QString& nameServer) {
    setSoaField(PowerDnsNaming::SoaNameServer, nameServer);
}

QString ZoneSnapshot::hostmaster() const {
    return soaField(PowerDnsNaming::SoaHostmaster);
}

void ZoneSnapshot::setHostmaster(const QString& hostmaster) {
    setSoaField(PowerDnsNaming::SoaHostmaster, hostmaster);
}

// Falls back to 3600 when the zone has no SOA or the field is missing or not a number, since
// toInt() fails on an empty string too.
qint32 ZoneSnapshot::minimumTtl() const {
    bool ok = false;
    const qint32 ttl = soaField(PowerDnsNaming::SoaMinimumTtl).toInt(&ok);
    return ok ? ttl : NewZoneTtl;
}

void ZoneSnapshot::setMinimumTtl(qint32 ttl) {
    setSoaField(PowerDnsNaming::SoaMinimumTtl, QString::number(ttl));
}

// The reference leads into the record's cached fields, which setContent() clears; copy the list if
// it is needed beyond a change.
const QStringList& ZoneSnapshot::recordFields(qint32 index) const {
    const Record& record = m_records[static_cast<size_t>(index)];
    if (!record.rare || !record.rare->decoded) {
        prefetchAhead(index);
    }
    return decodedFields(record, recordType(index));
}

const QStringList& ZoneSnapshot::decodedFields(const Record& record, const QString& mnemonic) const {
    Record::Rare& rare = record.rareData();
    // A flag of its own, not the emptiness of the list, tells that decoding was done, so a text
    // that yields no fields is not decoded again at each call.
    if (!rare.decoded) {
        rare.fields = RecordDataCodec::decode(mnemonic, contentOf(record));
        rare.decoded = true;
    }
    return rare.fields;
}

// Unlike recordFields(), leaves no cache behind: reading every record of a large zone this way
// allocates no rare data. Fields already cached are used, though.
QStringList ZoneSnapshot::readFields(qint32 index) const {
    const Record& record = m_records[static_cast<size_t>(index)];
    if (record.rare && record.rare->decoded) {
        return record.rare->fields;
    }
    prefetchAhead(index);
    return RecordDataCodec::decode(recordType(index), record.content.get(m_source));
}

// Text and cached fields have to change together, or recordFields() would go on giving the old
// values. Marking the record and its RRset as edited is left to the caller.
void ZoneSnapshot::setContent(Record& record, const QString& content) {
    record.content.set(content, &m_source);
    if (record.rare) {
        record.rare->decoded = false;
        record.rare->fields.clear();
    }
    ++m_generation;
}

void ZoneSnapshot::prefetchAhead(qint32 index) const {
    // Records are mostly read one after the other, while their texts lie in the server's order.
    constexpr qint32 Distance = 6;
    // Near the end nothing is fetched ahead: of 10 records, reading positions 0 to 3 touches 6 to
    // 9, and reading 4 or later touches none.
    if (index + Distance < recordCount()) {
        const Record& ahead = m_records[static_cast<size_t>(index + Distance)];
        ahead.content.prefetch(m_source);
        m_rrsets[static_cast<size_t>(ahead.rrset)].name.prefetch(m_source);
    }
}

// The TTL belongs to the RRset, so it changes for all records of the same name and type. ttlSet is
// set even when the value is the same as before.
void ZoneSnapshot::setRecordTtl(qint32 index, qint32 ttl) {
    RRset& rrset = rrsetOf(index);
    rrset.ttl = ttl;
    rrset.ttlSet = true;
    rrset.touched = true;
}

// Shared by the whole RRset, as the TTL is.
void ZoneSnapshot::setRecordComment(qint32 index, const QString& comment) {
    RRset& rrset = rrsetOf(index);
    rrset.comment.set(comment, &m_source);
    rrset.commentSet = true;
    rrset.touched = true;
}

// Changes a record only if its text really changes: first the fields are compared, then the
// encoded texts, because fields written differently can encode to the same content.
void ZoneSnapshot::setRecordFields(qint32 index, const QStringList& fields) {
    const QStringList& current = recordFields(index);
    const qsizetype count = std::max<qsizetype>(current.size(), 1);
    const QStringList wanted = fields.mid(0, count);
    if (wanted == current) {
        return;  // the values read, written back: nothing to send
    }
    const QString content = RecordDataCodec::encode(recordType(index), wanted);
    Record& record = m_records[static_cast<size_t>(index)];
    if (content == contentOf(record)) {
        return;
    }
    // Only the first edit stores the earlier text, so after changes from A to B to C it is still
    // A, the one from before the edits. An added record has no earlier text to keep.
    if (!record.contentChanged && !record.added) {
        record.rareData().previousContent = contentOf(record);
        record.contentChanged = true;
    }
    // current refers to the cached fields that this call clears, so it must not be used from here
    // on.
    setContent(record, content);
    rrsetOf(index).touched = true;
}

void ZoneSnapshot::setRecordDisabled(qint32 index, bool disabled) {
    Record& record = m_records[static_cast<size_t>(index)];
    if (record.disabled == disabled) {
        return;
    }
    // Reached only when the state would change, so asking for an SOA in service to stay so does
    // not throw.
    if (index == m_soaIndex) {
        throw api::ApiError(
            QCoreApplication::translate("ZoneSnapshot", "The SOA record of the zone %1 cannot be taken out of service.")
                .arg(m_name));
    }
    record.disabled = disabled;
    if (!record.added) {
        record.disabledChanged = !record.disabledChanged;  // switched back: as on the server again
    }
    // Stays set when the switch is undone; disabledChanged tells whether the record still differs.
    rrsetOf(index).touched = true;
}

// Gives an empty string without an SOA, and also for a field the record does not have, because
// value() tolerates a position out of range.
QString ZoneSnapshot::soaField(int field) const {
    if (m_soaIndex < 0) {
        return {};
    }
    return recordFields(m_soaIndex).value(field);
}

void ZoneSnapshot::setSoaField(int field, const QString& value) {
    // Comes before the check for an SOA, so that an empty value set in a zone without one passes
    // as no change and does not throw.
    if (soaField(field) == value) {
        return;
    }
    if (m_soaIndex < 0) {
        throw api::ApiError(u"The zone %1 has no SOA record to hold this setting."_s.arg(m_name));
    }
    QStringList fields = recordFields(m_soaIndex);
    // Guards the access by field number below: a shorter list means that the text did not decode
    // into a full SOA, and encoding it again would write a damaged record.
    if (fields.size() < PowerDnsNaming::SoaFieldCount) {
        throw api::ApiError(u"The SOA record of the zone %1 cannot be read."_s.arg(m_name));
    }
    if (fields[field] == value) {
        return;
    }
    fields[field] = value;
    setRecordFields(m_soaIndex, fields);
}

// Finds the type or appends it. Entries are not moved here, so the positions stored in RRsets stay
// valid; mnemonic counts only when the type is new.
qint32 ZoneSnapshot::typeIndex(const QString& serverType, const QString& mnemonic) {
    for (size_t i = 0; i < m_types.size(); ++i) {
        if (m_types[i].serverType == serverType) {
            return static_cast<qint32>(i);
        }
    }
    m_types.push_back({serverType, mnemonic});
    return static_cast<qint32>(m_types.size() - 1);
}

// The zero character keeps name and type apart in the key. Only the name is put in lower case, so
// the type has to be given in the server's own spelling.
QString ZoneSnapshot::rrsetKey(const QString& name, const QString& serverType) {
    return name.toLower() + QChar(0) + serverType;
}

// Gives -1 when there is no such RRset. The index is built at the first call and not refreshed
// later, so code that appends to m_rrsets has to look up first, which builds it, and then insert
// the new key.
qint32 ZoneSnapshot::findRRset(const QString& name, const QString& serverType) {
    if (!m_rrsetByKeyBuilt) {
        m_rrsetByKey.reserve(static_cast<qsizetype>(m_rrsets.size()));
        for (size_t i = 0; i < m_rrsets.size(); ++i) {
            m_rrsetByKey.insert(rrsetKey(nameOf(m_rrsets[i]), serverTypeOf(m_rrsets[i])), static_cast<qint32>(i));
        }
        m_rrsetByKeyBuilt = true;
    }
    return m_rrsetByKey.value(rrsetKey(name, serverType), -1);
}

// Appends a record and returns its position, the last one. Equal records are not looked for:
// adding the same data twice gives two records.
qint32 ZoneSnapshot::addRecord(const QString& name, const QString& type, const QStringList& fields) {
    const QString mnemonic = type.trimmed().toUpper();
    const QString recordName = PowerDnsNaming::withoutTrailingDot(name.trimmed());
    if (recordName.isEmpty() || mnemonic.isEmpty()) {
        throw api::ApiError(u"A record needs a name and a type."_s);
    }
    // Encoding comes before any change, so fields it rejects leave the zone untouched and cause no
    // request.
    const QString content = RecordDataCodec::encode(mnemonic, fields);
    const QString serverType = RecordDataCodec::serverTypeName(mnemonic);
    // In a partial zone the existing RRset must be here first, so that the new record joins it
    // with its TTL; otherwise it would look like a new RRset and get the default TTL.
    readRRset(recordName, serverType);
    qint32 rrsetIndex = findRRset(recordName, serverType);
    if (rrsetIndex < 0) {
        RRset rrset;
        rrset.name.set(recordName, &m_source);
        rrset.type = typeIndex(serverType, mnemonic);
        rrset.ttl = m_defaultTtl;
        m_rrsets.push_back(std::move(rrset));
        rrsetIndex = static_cast<qint32>(m_rrsets.size() - 1);
        m_rrsetByKey.insert(rrsetKey(recordName, serverType), rrsetIndex);
    }
    m_rrsets[static_cast<size_t>(rrsetIndex)].touched = true;
    Record record;
    record.rrset = rrsetIndex;
    record.added = true;
    setContent(record, content);
    m_records.push_back(std::move(record));
    return recordCount() - 1;
}

// Only marks the record: it keeps its position until markSaved(), so other positions stay valid
// meanwhile.
void ZoneSnapshot::removeRecord(const QString& name, const QString& type, const QStringList& fields) {
    const qint32 index = findRecord(name, type, fields);
    if (index < 0) {
        return;  // already gone: the wanted state holds
    }
    if (index == m_soaIndex) {
        throw api::ApiError(u"The SOA record of the zone %1 cannot be removed."_s.arg(m_name));
    }
    m_records[static_cast<size_t>(index)].removed = true;
    rrsetOf(index).touched = true;
}

// A match by fields wins at once, while a match by content is used only after the whole pass: with
// one by content at 2 and one by fields at 5, the result is 5.
qint32 ZoneSnapshot::findRecordToRemove(const QString& name, const QString& mnemonic, const QStringList& fields) const {
    // First by the data fields as shown, then by the server's text form of the given fields (so that, say, a
    // name typed with its trailing dot still finds its record).
    QString encoded;
    try {
        encoded = RecordDataCodec::encode(mnemonic, fields);
    } catch (const api::ApiError&) {
        // Fields that cannot be encoded may still match as shown, so the failure only turns off
        // the comparison by content.
        encoded.clear();
    }
    qint32 byContent = -1;
    for (qint32 i = 0; i < recordCount(); ++i) {
        const Record& record = m_records[static_cast<size_t>(i)];
        const RRset& rrset = m_rrsets[static_cast<size_t>(record.rrset)];
        // Removed records still hold their place, so they are passed over here; removing the same
        // data again takes the next equal record or finds none.
        if (record.removed || record.gone || mnemonicOf(rrset).compare(mnemonic, Qt::CaseInsensitive) != 0 ||
            nameOf(rrset).compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (matchesFields(record, mnemonicOf(rrset), fields)) {
            return i;
        }
        if (byContent < 0 && !encoded.isEmpty() && contentOf(record) == encoded) {
            byContent = i;
        }
    }
    return byContent;
}

// Compares only as many values as are given, so a short list matches by its beginning and an empty
// one matches any record. For a record with the fields 10 and mail.example.org, both "10" alone
// and the two values followed by an empty one match, but not a third value with text in it.
bool ZoneSnapshot::matchesFields(const Record& record, const QString& mnemonic, const QStringList& fields) const {
    const QStringList& own = decodedFields(record, mnemonic);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // Only the record's own fields count; further values must be empty.
        if (i < own.size() ? fields[i] != own[i] : !fields[i].isEmpty()) {
            return false;
        }
    }
    return true;
}

}  // namespace component
