/*
 * Turns a change of many records into a before and an after state per RRset, and writes such a
 * preview to the server. preview groups the chosen records by name and type, reads those RRsets
 * and works out their new record lists without writing. apply takes that result: each attempt
 * reads the RRsets again, compares them with the before state, sends a PATCH and compares a
 * further read with the after state. The object keeps only the results of the latest apply: its
 * send count and the RRsets as read around the write.
 */
#include "component/zone/ZoneBatch.h"

#include "api/ApiError.h"
#include "component/codec/RecordDataCodec.h"
#include "component/serverapi/PowerDnsApi.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "component/zone/RRsetRebase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

using namespace Qt::StringLiterals;

namespace component {

namespace {

using Action = api::RecordBatch::Action;

QStringList fieldsOf(const api::RecordRef& record) {
    QStringList fields;
    for (const QString& value : record.values) {
        fields << value;
    }
    return fields;
}

// A record of the batch as the client lists it: by its decoded fields (further values empty), else by the server's
// text of them.
bool isRecord(const QString& mnemonic, const QString& content, const QStringList& fields, const QString& encoded) {
    // An empty encoded text means that the fields could not be encoded; then only the decoded
    // fields below can match.
    if (!encoded.isEmpty() && (content == encoded || RRsetRebase::sameData(mnemonic, content, encoded))) {
        return true;
    }
    const QStringList own = RecordDataCodec::decode(mnemonic, content);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // A listed field beyond the decoded ones must be empty: "10", "mail", "" matches a record
        // decoded to "10", "mail", but "10", "mail", "x" does not.
        if (i < own.size() ? fields[i] != own[i] : !fields[i].isEmpty()) {
            return false;
        }
    }
    return true;
}

// A failed encoding is no error here: the empty result makes isRecord compare by decoded fields
// instead.
QString encodedOrNothing(const QString& mnemonic, const QStringList& fields) {
    try {
        return RecordDataCodec::encode(mnemonic, fields);
    } catch (const api::ApiError&) {
        return {};
    }
}

QString soaWithSerialAfter(const QString& soaContent) {
    QStringList fields = soaContent.split(u' ', Qt::SkipEmptyParts);
    // A text too short to have a serial field goes back unchanged rather than being indexed past
    // its end.
    if (fields.size() <= PowerDnsNaming::SoaSerial) {
        return soaContent;
    }
    const quint32 serial = fields[PowerDnsNaming::SoaSerial].toUInt();
    fields[PowerDnsNaming::SoaSerial] = QString::number(serial + 1U);  // wraps as RFC 1982 serials do
    return fields.join(u' ');
}

}  // namespace

// Only a reference to the server is kept, so it must outlive this object.
ZoneBatch::ZoneBatch(PowerDnsApi& server, QString zoneName) : m_server(server), m_zoneName(std::move(zoneName)) {}

api::BatchPreview ZoneBatch::preview(const api::RecordBatch& batch) const {
    // Refuses an SOA before anything is read from the server. The groups point into batch.records,
    // so batch must stay unchanged while they are in use.
    const std::vector<Group> groups = groupsOf(batch);
    std::vector<BatchRRsetReader::Key> keys;
    keys.reserve(groups.size());
    for (const Group& group : groups) {
        keys.push_back({group.name, group.serverType});
    }
    const BatchRRsetReader::Read read = BatchRRsetReader::read(m_server, m_zoneName, keys);
    api::BatchPreview preview;
    preview.zone = m_zoneName;
    preview.batch = batch;
    for (size_t i = 0; i < groups.size(); ++i) {
        api::BatchChange change = changeOf(groups[i], read.rrset(keys[i]), batch);
        // An RRset that would stay as it is, such as one with TTL 3600 set to 3600, is left out,
        // so apply neither checks nor writes it.
        if (change.before != change.after || change.ttlBefore != change.ttlAfter) {
            preview.changes.push_back(std::move(change));
        }
    }
    return preview;
}

std::vector<ZoneBatch::Group> ZoneBatch::groupsOf(const api::RecordBatch& batch) const {
    std::vector<Group> groups;
    QHash<QString, size_t> byKey;
    for (const api::RecordRef& record : batch.records) {
        const QString mnemonic = record.type.trimmed().toUpper();
        // patchBody may add the zone's SOA to the PATCH itself, to raise the serial; keeping the
        // type out of batches means the two cannot meet there.
        if (mnemonic == u"SOA"_s) {
            throw api::ApiError(tr("The SOA record of %1 cannot be part of a change of many records; nothing was "
                                   "changed.")
                                    .arg(m_zoneName),
                                api::ApiError::Outcome::Refused);
        }
        const QString name = PowerDnsNaming::withoutTrailingDot(record.name.trimmed());
        const QString serverType = RecordDataCodec::serverTypeName(mnemonic);
        const QString key = BatchRRsetReader::rrsetKey(name, serverType);
        auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            // The size before the push is the index of the group added next. An index stays valid
            // when the vector grows, where a pointer to a group would not.
            found = byKey.insert(key, groups.size());
            groups.push_back(Group{name, mnemonic, serverType, {}});
        }
        groups[found.value()].records.push_back(&record);
    }
    return groups;
}

api::BatchChange ZoneBatch::changeOf(const Group& group, const ServerRRset& onServer,
                                     const api::RecordBatch& batch) const {
    api::BatchChange change;
    change.name = group.name;
    change.type = group.mnemonic;
    change.ttlBefore = onServer.ttl;
    for (const ServerRRset::Record& record : onServer.records) {
        change.before.push_back({record.content, record.disabled});
    }
    // Marks the server's records already matched, by their position in change.before.
    std::vector<bool> chosen(change.before.size(), false);
    for (const api::RecordRef* record : group.records) {
        const QStringList fields = fieldsOf(*record);
        const QString encoded = encodedOrNothing(group.mnemonic, fields);
        size_t i = 0;
        // Each listed record takes the first match not yet taken, so two equal entries in the
        // batch need two such records on the server.
        while (i < change.before.size() &&
               (chosen[i] || !isRecord(group.mnemonic, change.before[i].content, fields, encoded))) {
            ++i;
        }
        if (i == change.before.size()) {
            throw api::ApiError(tr("The zone %1 no longer holds the %2 record %3 %4 on the server; nothing was "
                                   "changed. Reload the zone.")
                                    .arg(m_zoneName, group.mnemonic, group.name, fields.join(u' ').trimmed()),
                                api::ApiError::Outcome::Conflict);
        }
        chosen[i] = true;
    }
    // The TTL belongs to the whole RRset: setting it for one of three records changes it for all
    // three.
    change.ttlAfter = batch.action == Action::SetTtl ? batch.ttl : change.ttlBefore;
    for (size_t i = 0; i < change.before.size(); ++i) {
        // Works on a copy, because change.before must keep the state that apply later compares
        // with the server.
        api::BatchRecord record = change.before[i];
        if (chosen[i] && batch.action == Action::Remove) {
            continue;
        }
        if (chosen[i] && (batch.action == Action::Disable || batch.action == Action::Enable)) {
            record.disabled = batch.action == Action::Disable;
        }
        change.after.push_back(record);
    }
    // No records are left, so there is no TTL to keep: removing the only record of an RRset with
    // TTL 3600 gives an empty list and TTL 0. patchBody writes the empty list as a DELETE.
    if (change.after.empty()) {
        change.ttlAfter = 0;
    }
    return change;
}

void ZoneBatch::apply(const api::BatchPreview& preview) {
    if (preview.zone.compare(m_zoneName, Qt::CaseInsensitive) != 0) {
        throw api::ApiError(tr("This preview is of the zone %1, not of %2.").arg(preview.zone, m_zoneName));
    }
    // Cleared first, so that an apply that throws or has nothing to send does not show the results
    // of an earlier one.
    m_writeAttempts = 0;
    m_applied.reset();
    if (preview.changes.empty()) {
        return;
    }
    WriteRetry retry;
    // applyOnce returns false only after its pause; every other end is true or an exception, and
    // WriteRetry limits the attempts.
    while (!applyOnce(preview, retry)) {
    }
}

bool ZoneBatch::applyOnce(const api::BatchPreview& preview, WriteRetry& retry) {
    // Read anew for each attempt, also after a pause: another client may have changed the RRsets
    // meanwhile. The serial to be raised comes from this read too.
    const BatchRRsetReader::Read before = readServer(preview);
    const QStringList changed = differing(preview, before, false);
    if (!changed.isEmpty()) {
        throw api::ApiError(tr("Records of the zone %1 were changed on the server after the preview; nothing was "
                               "changed. Changed: %2. Preview again.")
                                .arg(m_zoneName, changed.join(u", "_s)),
                            api::ApiError::Outcome::Conflict);
    }
    // Counted before sending, so that a PATCH that throws is included.
    m_writeAttempts = retry.attempts();
    try {
        m_server.patchZone(m_zoneName, patchBody(preview, before));
    } catch (const api::ApiError& failure) {
        // Other failures, such as a refusal, go on to the caller unchanged and without a read
        // back.
        if (!WriteRetry::mayCure(failure)) {
            throw;
        }
        // A failed request may still have been carried out, for example when only the answer was
        // late, so the server's state decides what happens next.
        std::optional<BatchRRsetReader::Read> now;
        try {
            now.emplace(readServer(preview));
        } catch (const api::ApiError&) {
            // When this read fails as well, the caller is told of the failed write, not of the
            // failed read.
            throw failure.retold(failure.message() + retry.attemptsNote());
        }
        // The write arrived despite the failure. Sending it again would find the RRsets no longer
        // in their before state and report a conflict.
        if (holdsAll(preview, *now, true)) {
            noteApplied(preview, before, *now);
            return true;
        }
        // Sent again only while every RRset is still in its before state. If even one differs, the
        // state is neither the old nor the new one, and a repeat might overwrite someone else's
        // change.
        if (!holdsAll(preview, *now, false) || !retry.mayTryAgain(failure)) {
            throw failure.retold(failure.message() + retry.attemptsNote());
        }
        // Throws when a stop is requested, which ends apply with no further PATCH.
        retry.pauseBeforeNextAttempt();
        return false;
    }
    // An accepted PATCH is not yet taken as done; the RRsets must also read back as the preview
    // showed them.
    const BatchRRsetReader::Read after = readServer(preview);
    const QStringList left = differing(preview, after, true);
    if (!left.isEmpty()) {
        throw api::ApiError(tr("The server took the change of %1, but read back it holds %2 RRset(s) otherwise than "
                               "the preview: %3. Reload the zone and compare.")
                                .arg(m_zoneName)
                                .arg(left.size())
                                .arg(left.join(u", "_s)),
                            api::ApiError::Outcome::Unconfirmed);
    }
    noteApplied(preview, before, after);
    return true;
}

void ZoneBatch::noteApplied(const api::BatchPreview& preview, const BatchRRsetReader::Read& before,
                            const BatchRRsetReader::Read& after) {
    api::AppliedChange applied;
    applied.zone = m_zoneName;
    applied.when = QDateTime::currentDateTimeUtc();
    for (const api::BatchChange& change : preview.changes) {
        const BatchRRsetReader::Key key{change.name, RecordDataCodec::serverTypeName(change.type)};
        // Both states come from the reads rather than the preview, so they hold what the server
        // really had before and after the write.
        applied.rrsets.push_back({change.name, change.type, before.rrset(key).state(), after.rrset(key).state()});
    }
    m_applied = std::move(applied);
}

BatchRRsetReader::Read ZoneBatch::readServer(const api::BatchPreview& preview) const {
    return BatchRRsetReader::read(m_server, m_zoneName, keysOf(preview));
}

std::vector<BatchRRsetReader::Key> ZoneBatch::keysOf(const api::BatchPreview& preview) {
    std::vector<BatchRRsetReader::Key> keys;
    keys.reserve(preview.changes.size());
    for (const api::BatchChange& change : preview.changes) {
        // A change carries only the mnemonic, so the server type is derived again, by the same
        // function that groupsOf used.
        keys.push_back({change.name, RecordDataCodec::serverTypeName(change.type)});
    }
    return keys;
}

bool ZoneBatch::holdsAll(const api::BatchPreview& preview, const BatchRRsetReader::Read& read, bool after) const {
    return differing(preview, read, after).isEmpty();
}

QStringList ZoneBatch::differing(const api::BatchPreview& preview, const BatchRRsetReader::Read& read,
                                 bool after) const {
    QStringList names;
    for (const api::BatchChange& change : preview.changes) {
        const ServerRRset onServer = read.rrset({change.name, RecordDataCodec::serverTypeName(change.type)});
        const bool same = after ? sameRRset(change.type, change.ttlAfter, change.after, onServer)
                                : sameRRset(change.type, change.ttlBefore, change.before, onServer);
        if (!same) {
            names << change.name + u' ' + change.type;
        }
    }
    return names;
}

// Compares without regard to order: a, b equals b, a, as each record looks for an unused partner
// with the same data and the same disabled flag. With equal sizes, a partner for each record means
// that nothing is left over on the server.
bool ZoneBatch::sameRRset(const QString& mnemonic, qint32 ttl, const std::vector<api::BatchRecord>& records,
                          const ServerRRset& onServer) {
    if (records.size() != onServer.records.size()) {
        return false;
    }
    // An RRset without records has no TTL worth comparing, so a removed one matches whatever TTL
    // the read gives.
    if (!records.empty() && ttl != onServer.ttl) {
        return false;
    }
    std::vector<bool> used(onServer.records.size(), false);
    for (const api::BatchRecord& record : records) {
        size_t i = 0;
        while (i < used.size() && (used[i] || onServer.records[i].disabled != record.disabled ||
                                   !RRsetRebase::sameData(mnemonic, onServer.records[i].content, record.content))) {
            ++i;
        }
        if (i == used.size()) {
            return false;
        }
        used[i] = true;
    }
    return true;
}

QByteArray ZoneBatch::patchBody(const api::BatchPreview& preview, const BatchRRsetReader::Read& read) const {
    QJsonArray rrsets;
    for (const api::BatchChange& change : preview.changes) {
        const QString serverType = RecordDataCodec::serverTypeName(change.type);
        if (change.after.empty()) {
            rrsets.append(QJsonObject{{u"name"_s, PowerDnsNaming::absoluteName(change.name)},
                                      {u"type"_s, serverType},
                                      {u"changetype"_s, u"DELETE"_s}});
            continue;
        }
        QJsonArray records;
        // REPLACE swaps the whole record list, so records the user did not choose must be sent
        // along or the server would drop them.
        for (const api::BatchRecord& record : change.after) {
            records.append(QJsonObject{{u"content"_s, RecordDataCodec::writableForm(change.type, record.content)},
                                       {u"disabled"_s, record.disabled}});
        }
        // Without "comments" the server keeps the RRset's comments as they are.
        rrsets.append(QJsonObject{{u"name"_s, PowerDnsNaming::absoluteName(change.name)},
                                  {u"type"_s, serverType},
                                  {u"ttl"_s, change.ttlAfter},
                                  {u"changetype"_s, u"REPLACE"_s},
                                  {u"records"_s, records}});
    }
    // The SOA goes into the same PATCH, so the serial rises together with the records or not at
    // all. Its TTL is sent back as read, since REPLACE sets that too. The serial is not part of
    // the comparison with the preview, which covers only the RRsets in preview.changes.
    if (!read.serverRaisesSerial && !read.soaContent.isEmpty()) {
        // Secondaries and resolvers see a change only by a higher serial; this zone leaves raising it to us.
        rrsets.append(QJsonObject{
            {u"name"_s, PowerDnsNaming::absoluteName(m_zoneName)},
            {u"type"_s, u"SOA"_s},
            {u"ttl"_s, read.soaTtl},
            {u"changetype"_s, u"REPLACE"_s},
            {u"records"_s,
             QJsonArray{QJsonObject{{u"content"_s, soaWithSerialAfter(read.soaContent)}, {u"disabled"_s, false}}}}});
    }
    return QJsonDocument(QJsonObject{{u"rrsets"_s, rrsets}}).toJson(QJsonDocument::Compact);
}

}  // namespace component
