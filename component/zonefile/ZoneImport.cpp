/*
 * Carries a master file to the server as one PATCH, or one POST for a new zone, and then reads the
 * zone back to confirm it. Each step starts from readServer, which brings the server's records
 * into the form the file's records have, and planFor, which turns the two sides into a list of
 * changes. A preview holds the file text and that list; apply works the list out again from a
 * fresh read on each attempt and goes on only while the two lists are equal. The same planning
 * serves as the check after a write: an empty list means the server holds the file. The results of
 * apply stay in m_writeAttempts and m_applied until the next call.
 */
#include "component/zonefile/ZoneImport.h"

#include "api/ApiError.h"
#include "component/serverapi/PowerDnsApi.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "component/zone/ZoneLoader.h"
#include "component/zone/ZoneRRsetStates.h"
#include "component/zone/ZoneSnapshot.h"
#include "component/zonefile/MasterFileWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

using namespace Qt::StringLiterals;

namespace component {

namespace {

using Change = ZoneImportPlan::Change;
using Kind = ZoneImportPlan::Change::Kind;

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Remove leaves the switch for the final return, so that every path returns a value while the
// switch still names each kind.
api::ImportChange::Kind apiKind(Kind kind) {
    switch (kind) {
        case Kind::Add:
            return api::ImportChange::Kind::Add;
        case Kind::Replace:
            return api::ImportChange::Kind::Replace;
        case Kind::Remove:
            break;
    }
    return api::ImportChange::Kind::Remove;
}

// The file's records all go out in service; kept holds finished JSON records that are appended as
// they are. A REPLACE sets the whole record list of an RRset, so a record in neither list is gone
// from the server afterwards.
QJsonObject rrsetJson(const ZoneImportPlan::RRset& rrset, const QJsonArray& kept) {
    QJsonArray records;
    for (const QString& content : rrset.contents) {
        records.append(QJsonObject{{u"content"_s, content}, {u"disabled"_s, false}});
    }
    for (const QJsonValue& record : kept) {
        records.append(record);
    }
    // Without "comments" the server keeps the RRset's comments as they are.
    return QJsonObject{{u"name"_s, PowerDnsNaming::absoluteName(rrset.name)},
                       {u"type"_s, rrset.type},
                       {u"ttl"_s, rrset.ttl},
                       {u"changetype"_s, u"REPLACE"_s},
                       {u"records"_s, records}};
}

// Raises only the serial field: 7 becomes 8, and 4294967295 becomes 0 because the addition is
// unsigned 32-bit. Runs of spaces shrink to one on the way. A content too short to have a serial
// comes back unchanged.
QString soaWithSerialAfter(const QString& soaContent) {
    QStringList fields = soaContent.split(u' ', Qt::SkipEmptyParts);
    if (fields.size() <= PowerDnsNaming::SoaSerial) {
        return soaContent;
    }
    const quint32 serial = fields[PowerDnsNaming::SoaSerial].toUInt();
    fields[PowerDnsNaming::SoaSerial] = QString::number(serial + 1U);  // wraps as RFC 1982 serials do
    return fields.join(u' ');
}

QString nothingSent(const QString& problem) {
    return problem + u". Nothing was sent to the server."_s;
}

}  // namespace

ZoneImport::ZoneImport(PowerDnsApi& server, QString zoneName) : m_server(server), m_zoneName(std::move(zoneName)) {}

api::ImportPreview ZoneImport::preview(const QByteArray& fileText) const {
    const ServerZone zone = readServer();
    const ZoneImportPlan plan = planFor(zone, fileText);
    api::ImportPreview preview;
    preview.zone = m_zoneName;
    preview.fileText = fileText;
    // Removals are included although the user may decline them: apply compares against the full
    // list whatever removeMissing says.
    preview.changes = previewChanges(plan.changes(true));
    preview.fileRecords = plan.fileRecords();
    return preview;
}

// The results of an earlier call are cleared first, so that a call that throws does not leave them
// behind. One WriteRetry serves all the attempts, so its count carries over from one to the next.
// The loop ends when an attempt returns true or throws.
void ZoneImport::apply(const api::ImportPreview& preview, bool removeMissing) {
    m_writeAttempts = 0;
    m_applied.reset();
    WriteRetry retry;
    while (!applyOnce(preview, removeMissing, retry)) {
    }
}

bool ZoneImport::applyOnce(const api::ImportPreview& preview, bool removeMissing, WriteRetry& retry) {
    const ServerZone zone = readServer();
    const ZoneImportPlan plan = planFor(zone, preview.fileText);
    // The full list is compared even when removals were declined, so an RRset that appeared on the
    // server meanwhile and is not in the file also counts as a conflict. Disabled records are not
    // in the list; patchBody takes them from the zone read just above.
    if (previewChanges(plan.changes(true)) != preview.changes) {
        throw api::ApiError(
            u"The zone %1 was changed on the server after the preview; nothing was changed. "
            "Preview the file again."_s.arg(m_zoneName),
            api::ApiError::Outcome::Conflict);
    }
    const std::vector<Change> changes = plan.changes(removeMissing);
    // Returning here leaves m_applied empty and keeps patchBody from raising the serial of a zone
    // in which nothing else changes.
    if (changes.empty()) {
        return true;
    }
    // Noted before the call, so that the count is there even when patchZone throws.
    m_writeAttempts = retry.attempts();
    try {
        m_server.patchZone(m_zoneName, patchBody(changes, zone));
    } catch (const api::ApiError& error) {
        // A failure that another attempt cannot cure goes to the caller unchanged. After the
        // others the write may still have taken effect, so the zone is read again before anything
        // is sent a second time.
        if (!WriteRetry::mayCure(error)) {
            throw;
        }
        if (heldAfterFailure(preview, removeMissing, retry, error, zone)) {
            return true;
        }
        retry.pauseBeforeNextAttempt();
        return false;
    }
    // The read back stands outside the try block, so its failure does not lead to a second write.
    // It is evaluated before noteApplied runs: when it throws, m_applied stays empty.
    noteApplied(zone, checkServerHoldsFile(preview, removeMissing));
    return true;
}

// The RRsets come from the two snapshots, not from the plan. The value is completed before it is
// moved into m_applied, so an exception on the way leaves that field as it was.
void ZoneImport::noteApplied(const ServerZone& before, const ServerZone& after) {
    api::AppliedChange applied;
    applied.zone = m_zoneName;
    applied.when = QDateTime::currentDateTimeUtc();
    applied.rrsets = ZoneRRsetStates::differences(*before.snapshot, *after.snapshot);
    m_applied = std::move(applied);
}

bool ZoneImport::heldAfterFailure(const api::ImportPreview& preview, bool removeMissing, const WriteRetry& retry,
                                  const api::ApiError& failure, const ServerZone& before) {
    std::optional<ZoneImportPlan> after;
    std::optional<ServerZone> onServer;
    // When the zone cannot be read, the write's own failure is thrown instead of the read's, so
    // the caller still gets the outcome and kind of the write.
    try {
        onServer.emplace(readServer());
        after.emplace(planFor(*onServer, preview.fileText));
    } catch (const api::ApiError&) {
        throw failure.retold(failure.message() + retry.attemptsNote());
    }
    // This test has to come before the comparison with the preview, because a zone that holds the
    // file no longer shows the preview's changes. It follows removeMissing: RRsets the file lacks
    // do not count as left over when their removal was not asked for.
    if (after->changes(removeMissing).empty()) {
        noteApplied(before, *onServer);
        return true;
    }
    // Just as in the preview: none of the file, and nothing else changed meanwhile either.
    if (previewChanges(after->changes(true)) != preview.changes || !retry.mayTryAgain(failure)) {
        throw failure.retold(failure.message() + retry.attemptsNote());
    }
    return false;
}

ZoneImport::ServerZone ZoneImport::readServer() const {
    ServerZone zone;
    zone.snapshot = ZoneLoader::load(m_server.getZone(m_zoneName));
    ZoneLoader::checkName(zone.snapshot->name(), m_zoneName);
    ZoneLoader::applyMetadata(*zone.snapshot, m_server.getMetadata(m_zoneName));
    const ZoneSnapshot& snapshot = *zone.snapshot;
    // The zone's own master file, read back: its records in the same text and canonical forms as the file's.
    const MasterFileReader::Result inService =
        MasterFileReader::read(MasterFileWriter::write(snapshot).text, m_zoneName, snapshot.defaultTtl());
    // The zone's master file carries disabled records only as comments, which the reader does not
    // return. They are written here as ordinary lines and read separately, to get their canonical
    // data too.
    QByteArray disabledText;
    std::vector<QString> disabledContents;
    for (size_t i = 0; i < static_cast<size_t>(snapshot.recordCount()); ++i) {
        const ZoneSnapshot::Record& record = snapshot.recordAt(i);
        if (record.disabled) {
            disabledText += MasterFileWriter::recordText(snapshot, i).toUtf8() + '\n';
            disabledContents.push_back(snapshot.contentOf(record));
        }
    }
    const MasterFileReader::Result outOfService =
        MasterFileReader::read(disabledText, m_zoneName, snapshot.defaultTtl());
    // The loop below pairs contents and records by position, so the counts must agree: three
    // disabled records must read back as exactly three.
    if (!inService.error.isEmpty() || !outOfService.error.isEmpty() ||
        outOfService.records.size() != disabledContents.size()) {
        throw api::ApiError(u"The zone %1 as the server holds it cannot be compared with a file: %2"_s.arg(
            m_zoneName, inService.error.isEmpty() ? outOfService.error : inService.error));
    }
    zone.records = inService.records;
    for (size_t i = 0; i < disabledContents.size(); ++i) {
        const MasterFileReader::Record& record = outOfService.records[i];
        // The server's own text is kept for sending the record back; the canonical form serves
        // only for comparing it with the file's records.
        zone.disabled[ZoneImportPlan::rrsetKey(record.name, record.type)].push_back(
            DisabledRecord{disabledContents[i], record.canonicalData});
    }
    return zone;
}

// The file is read with the default TTL of the server's zone, the same one readServer uses for the
// zone's own text. A plan with a problem has an empty change list, which would look like a file
// already loaded, so it is thrown here and callers get only usable plans.
ZoneImportPlan ZoneImport::planFor(const ServerZone& zone, const QByteArray& fileText) const {
    ZoneImportPlan plan =
        ZoneImportPlan::make(m_zoneName, zone.records, readFile(fileText, m_zoneName, zone.snapshot->defaultTtl()));
    if (!plan.problem().isEmpty()) {
        throw api::ApiError(nothingSent(plan.problem()), api::ApiError::Outcome::Refused);
    }
    return plan;
}

std::vector<MasterFileReader::Record> ZoneImport::readFile(const QByteArray& fileText, const QString& zoneName,
                                                           qint32 defaultTtl) {
    MasterFileReader::Result read = MasterFileReader::read(fileText, zoneName, defaultTtl);
    if (!read.error.isEmpty()) {
        throw api::ApiError(nothingSent(u"The file cannot be read: line %1: %2"_s.arg(read.errorLine).arg(read.error)),
                            api::ApiError::Outcome::Refused);
    }
    // The move is needed: a member of a local variable is not moved from by a plain return but
    // copied.
    return std::move(read.records);
}

QByteArray ZoneImport::patchBody(const std::vector<Change>& changes, const ServerZone& zone) const {
    QJsonArray rrsets;
    bool soaWritten = false;
    for (const Change& change : changes) {
        // A removal has an empty inFile, so the name and type come from the server's side.
        if (change.kind == Kind::Remove) {
            rrsets.append(QJsonObject{{u"name"_s, PowerDnsNaming::absoluteName(change.onServer.name)},
                                      {u"type"_s, change.onServer.type},
                                      {u"changetype"_s, u"DELETE"_s}});
            continue;
        }
        soaWritten = soaWritten || change.inFile.type == u"SOA"_s;
        // A REPLACE names every record the RRset keeps: those out of service stay unless the file brings them in.
        QJsonArray kept;
        for (const DisabledRecord& record :
             zone.disabled.value(ZoneImportPlan::rrsetKey(change.inFile.name, change.inFile.type))) {
            if (!change.inFile.canonical.contains(record.canonical)) {
                kept.append(QJsonObject{{u"content"_s, record.content}, {u"disabled"_s, true}});
            }
        }
        rrsets.append(rrsetJson(change.inFile, kept));
    }
    const ZoneSnapshot& snapshot = *zone.snapshot;
    // A SOA among the changes already brings its own serial, and a second entry for the same RRset
    // must not follow it. A negative index means the snapshot has no SOA to raise.
    if (!soaWritten && !snapshot.serverRaisesSerial() && snapshot.soaIndex() >= 0) {
        // Secondaries and resolvers see a change only by a higher serial; this zone leaves raising it to us.
        const ZoneSnapshot::Record& soa = snapshot.recordAt(static_cast<size_t>(snapshot.soaIndex()));
        const ZoneSnapshot::RRset& rrset = snapshot.rrsetAt(static_cast<size_t>(soa.rrset));
        rrsets.append(QJsonObject{
            {u"name"_s, PowerDnsNaming::absoluteName(snapshot.name())},
            {u"type"_s, u"SOA"_s},
            {u"ttl"_s, rrset.ttl},
            {u"changetype"_s, u"REPLACE"_s},
            {u"records"_s, QJsonArray{QJsonObject{{u"content"_s, soaWithSerialAfter(snapshot.contentOf(soa))},
                                                  {u"disabled"_s, false}}}}});
    }
    return compact(QJsonObject{{u"rrsets"_s, rrsets}});
}

// Plans the file against the zone once more; whatever change is left was not taken over. A serial
// raised by the write does not show up: with serial 5 in the file and 6 now on the server, the
// plan leaves the SOA alone. The zone is returned so that the caller describes the same read that
// was checked.
ZoneImport::ServerZone ZoneImport::checkServerHoldsFile(const api::ImportPreview& preview, bool removeMissing) const {
    ServerZone zone = readServer();
    const ZoneImportPlan after = planFor(zone, preview.fileText);
    const std::vector<Change> left = after.changes(removeMissing);
    if (left.empty()) {
        return zone;
    }
    const ZoneImportPlan::RRset& first =
        left.front().kind == Kind::Remove ? left.front().onServer : left.front().inFile;
    throw api::ApiError(
        u"The server took the import of %1, but read back it holds %2 RRset(s) differently from the "
        "file, the first %3 %4. Open the zone and compare."_s.arg(m_zoneName)
            .arg(left.size())
            .arg(first.name, first.type),
        api::ApiError::Outcome::Unconfirmed);
}

// The result is compared with == in applyOnce and heldAfterFailure, so it has to come out the same
// for the same data. It relies on the plan for that: records are sorted by their data, changes
// follow the file's order, and removals come last.
std::vector<api::ImportChange> ZoneImport::previewChanges(const std::vector<Change>& changes) {
    std::vector<api::ImportChange> converted;
    converted.reserve(changes.size());
    for (const Change& change : changes) {
        // The side that is absent is a default RRset, so a removal has TTL 0 and no records under
        // inFile, and an addition the same under onServer.
        const ZoneImportPlan::RRset& named = change.kind == Kind::Remove ? change.onServer : change.inFile;
        converted.push_back(api::ImportChange{apiKind(change.kind), named.name, named.type, change.onServer.ttl,
                                              change.onServer.contents, change.inFile.ttl, change.inFile.contents});
    }
    return converted;
}

void ZoneImport::createZone(PowerDnsApi& server, const QString& zoneName, const QByteArray& fileText,
                            const QString& account, std::optional<api::AppliedChange>& created) {
    // Planned against an empty server side, every RRset of the file becomes an Add, and the plan's
    // checks of names and CNAMEs run before anything is sent. With no zone on the server to supply
    // a default TTL, 3600 is passed.
    const ZoneImportPlan plan = ZoneImportPlan::make(zoneName, {}, readFile(fileText, zoneName, 3600));
    if (!plan.problem().isEmpty()) {
        throw api::ApiError(nothingSent(plan.problem()), api::ApiError::Outcome::Refused);
    }
    QJsonArray rrsets;
    bool hasSoa = false;
    for (const Change& change : plan.changes(false)) {
        // Only a SOA at the zone's own name counts, in any letter case; one at a name below it
        // does not.
        hasSoa = hasSoa ||
                 (change.inFile.type == u"SOA"_s && change.inFile.name.compare(zoneName, Qt::CaseInsensitive) == 0);
        rrsets.append(rrsetJson(change.inFile, {}));
    }
    if (!hasSoa) {
        throw api::ApiError(nothingSent(u"The file holds no SOA record for %1, which a new zone needs"_s.arg(zoneName)),
                            api::ApiError::Outcome::Refused);
    }
    // The file's serial is kept: secondaries that hold the zone already compare it with theirs. A zone made with
    // SOA-EDIT-API would be given a serial of the server's choosing, so the setting comes only after.
    const QJsonObject zone{{u"name"_s, PowerDnsNaming::absoluteName(zoneName)},
                           {u"kind"_s, u"Native"_s},
                           {u"account"_s, account},
                           {u"soa_edit_api"_s, QString()},
                           {u"nameservers"_s, QJsonArray()},
                           {u"rrsets"_s, rrsets}};
    const QByteArray answer = server.createZone(zoneName, compact(zone));
    // Filled straight after the POST, before the later requests can throw, so that the caller
    // learns of the new zone even when one of them fails. A POST that throws leaves created
    // untouched.
    created.emplace();
    created->kind = api::AppliedChange::Kind::ZoneCreated;
    created->zone = zoneName;
    created->when = QDateTime::currentDateTimeUtc();
    try {
        created->rrsets = ZoneRRsetStates::created(*ZoneLoader::load(answer));
    } catch (const api::ApiError&) {
        created->rrsets.clear();  // the answer cannot be read: the read back below tells
    }
    // As for zones made in the window: the server raises the serial of every later change itself.
    server.putZoneSettings(zoneName, QJsonObject{{u"soa_edit_api"_s, u"DEFAULT"_s}});
    // This object serves only for the check, which takes nothing but the file text from the
    // preview, so its list of changes may stay empty. With removeMissing false, RRsets that the
    // server holds beyond the file are accepted.
    const ZoneImport made(server, zoneName);
    api::ImportPreview wanted;
    wanted.zone = zoneName;
    wanted.fileText = fileText;
    // Replaces the states taken from the POST's answer with those read back; if the check throws,
    // the earlier ones remain.
    created->rrsets = ZoneRRsetStates::created(*made.checkServerHoldsFile(wanted, false).snapshot);
}

}  // namespace component
