/*
 * Saves an edited zone snapshot to the server, by creating the zone or by writing its changes. For
 * an existing zone, the touched RRsets are read afresh, the user's edits are applied to what the
 * server holds now, and the result goes out as one patch. The zone's settings follow, and a
 * read-back must confirm the changes before the snapshot is marked as saved. A lost answer to the
 * patch is settled by the same read-back, which can lead to another full pass. Whether anything
 * was written, the attempts and the applied changes are kept in members that each save resets.
 */
#include "component/zone/ZoneSaver.h"

#include "component/zone/RecordsOutOfService.h"
#include "component/zone/ZoneLoader.h"
#include "component/zone/ZoneRRsetStates.h"
#include "component/zone/ZoneSettingWriter.h"

#include "api/ApiError.h"
#include "component/codec/RecordDataCodec.h"
#include "component/serverapi/PowerDnsApi.h"
#include "component/serverapi/PowerDnsNaming.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <exception>
#include <map>
#include <tuple>

using namespace Qt::StringLiterals;

namespace component {

namespace {

using Outcome = api::ApiError::Outcome;
using Edit = RRsetRebase::Edit;

// An empty comment gives an empty list, not a list with one empty text, so that sending it clears
// the RRset's comments.
QJsonArray commentsJson(const QString& comment) {
    if (comment.isEmpty()) {
        return {};
    }
    return {QJsonObject{{u"content"_s, comment}, {u"account"_s, QString()}}};
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Callers index the result up to SoaFieldCount without checking again, so a text with fewer fields
// has to end in an exception here.
QStringList soaFields(const QString& content) {
    const QStringList fields = RecordDataCodec::decode(u"SOA"_s, content);
    if (fields.size() < PowerDnsNaming::SoaFieldCount) {
        throw api::ApiError(u"The SOA record \"%1\" cannot be read."_s.arg(content));
    }
    return fields;
}

// Whether the server holds the same RRset in both reads: records in any order.
bool sameOnServer(ServerRRset a, ServerRRset b) {
    const auto byContent = [](const ServerRRset::Record& x, const ServerRRset::Record& y) {
        return std::tie(x.content, x.disabled) < std::tie(y.content, y.disabled);
    };
    // The parameters are copies, so sorting them does not disturb the callers' lists.
    std::sort(a.records.begin(), a.records.end(), byContent);
    std::sort(b.records.begin(), b.records.end(), byContent);
    return a.found == b.found && a.ttl == b.ttl && a.comment == b.comment && a.records == b.records;
}

QString notKnownText() {
    return u" Whether the change reached the server is not known: it stays to be saved again."_s;
}

QString notHeldText() {
    return u" The server does not hold the change: it stays to be saved again."_s;
}

}  // namespace

ZoneSaver::ZoneSaver(PowerDnsApi& api, ZoneSnapshot& zone) : m_api(api), m_zone(zone) {}

// Serials are compared on a circle of 2^32 values: wanted counts as ahead when it lies less than
// half the circle in front. From 10, a wanted 15 is taken; a wanted 10 or 8 gives 11, since 8 - 10
// wraps to 4294967294. From 4294967295, a wanted 3 is a distance of 4 and is taken, although it is
// the smaller number.
quint32 ZoneSaver::raisedSerial(quint32 onServer, quint32 wanted) {
    const quint32 distance = wanted - onServer;  // modulo 2^32
    if (distance != 0 && distance < 0x80000000u) {
        return wanted;
    }
    return onServer + 1;
}

// The members are cleared first, so that after an exception they tell only of this save and not of
// the one before.
void ZoneSaver::save(const QString& account) {
    m_wroteToServer = false;
    m_writeAttempts = 0;
    m_applied.reset();
    if (m_zone.isNew()) {
        create(account);
    } else {
        update();
    }
}

// ---- Existing zone -------------------------------------------------------------------------------------------

void ZoneSaver::update() {
    // The retry state lives outside the loop and so carries over from pass to pass. A pass returns
    // false only when its write may be sent again; the next one collects and reads everything
    // anew.
    WriteRetry retry;
    while (!updateOnce(retry)) {
    }
}

// The order matters: the other RRsets are rebased first, because whether the SOA has to go along
// depends on whether any of them is really sent. Returns true when the pass is complete, false
// when it should be run again, and throws on a conflict or an unconfirmed result.
bool ZoneSaver::updateOnce(WriteRetry& retry) {
    std::vector<RRsetWork> work = collectWork();
    if (work.empty() && !metadataChanged()) {
        return true;
    }
    bool anyRecordChange = false;
    for (RRsetWork& item : work) {
        if (!item.isSoa) {
            rebase(item);
            // A touched RRset need not be sent: when the server already holds the wanted state, it
            // does not count as a record change.
            anyRecordChange = anyRecordChange || item.send;
        }
    }
    // Every changing save raises the serial: the server does so for a change of records where its SOA-EDIT-API
    // is set; else, and for a change of the zone's settings alone, the SOA goes along (which such a server raises).
    const bool soaTouched = std::any_of(work.begin(), work.end(), [](const RRsetWork& item) { return item.isSoa; });
    const bool serverRaises = m_zone.serverRaisesSerial() && anyRecordChange;
    // A touched SOA is already in the list and is not added twice. With a server that raises
    // serials, a changed A record needs no SOA entry, while a changed zone comment alone does. A
    // zone without an SOA gets none.
    if (!soaTouched && !serverRaises && (anyRecordChange || metadataChanged()) && m_zone.soaIndex() >= 0) {
        RRsetWork soa;
        soa.rrset = static_cast<size_t>(m_zone.recordAt(static_cast<size_t>(m_zone.soaIndex())).rrset);
        soa.isSoa = true;
        soa.raiseOnly = true;
        work.push_back(std::move(soa));
    }
    // A second loop, so that it also takes in the SOA entry just added.
    for (RRsetWork& item : work) {
        if (item.isSoa) {
            rebaseSoa(item);
        }
    }

    QJsonArray rrsets;
    for (const RRsetWork& item : work) {
        if (item.send) {
            rrsets.append(rrsetChange(item));
        }
    }
    // With nothing to send, the patch is skipped and the pass goes on to the settings and the
    // check.
    if (!rrsets.isEmpty() && !write(compact(QJsonObject{{u"rrsets"_s, rrsets}}), work, retry)) {
        return false;
    }
    try {
        saveMetadata();
    } catch (const api::ApiError&) {
        // The records are on the server by now even though the settings failed, so what is held is
        // noted before the error goes on to the caller.
        noteHeldAfterFailure(work);
        throw;
    }
    // This check also fills each checked item's after state and spellings, which noteApplied and
    // markSaved use below.
    if (const auto failed = unconfirmed(work)) {
        throwOverwritten(work[*failed]);
    }
    // Comes before markSaved, because it takes the old and new settings from the snapshot's
    // pending changes.
    noteApplied(work);
    markSaved(work);
    // When the SOA was part of the work, its new serial came with the read-back; otherwise it has
    // to be fetched separately.
    const bool soaReadBack = std::any_of(work.begin(), work.end(), [](const RRsetWork& item) { return item.isSoa; });
    if (m_wroteToServer && !soaReadBack) {
        readSoaAfterWrite();
    }
    return true;
}

// The server raised the serial inside its write: the SOA here shows the one it holds now.
void ZoneSaver::readSoaAfterWrite() {
    if (m_zone.soaIndex() < 0) {
        return;
    }
    const auto soaIndex = static_cast<size_t>(m_zone.soaIndex());
    ZoneSnapshot::ReadBack readBack;
    readBack.rrset = static_cast<size_t>(m_zone.recordAt(soaIndex).rrset);
    const QString name = PowerDnsNaming::absoluteName(m_zone.nameOf(m_zone.rrsetAt(readBack.rrset)));
    try {
        const ServerRRset soa = ServerRRset::fromJson(m_api.getRRsets(m_zone.name(), name, u"SOA"_s), name, u"SOA"_s);
        if (soa.records.empty()) {
            return;
        }
        readBack.found = true;
        readBack.ttl = soa.ttl;
        readBack.comment = soa.comment;
        // The spelling is tied to the record's index in the snapshot, so the text read here
        // reaches the SOA record itself.
        readBack.spellings.emplace_back(soaIndex, soa.records.front().content);
    } catch (const api::ApiError&) {
        return;  // the save is done; the SOA stays as it was read
    }
    m_zone.applyReadBack(readBack);
}

// Takes the touched RRsets in snapshot order. An item may have no edits at all, for instance when
// only a TTL or a comment was set. Without an SOA, soaRRset is -1, which no RRset index equals.
std::vector<ZoneSaver::RRsetWork> ZoneSaver::collectWork() const {
    std::vector<RRsetWork> work;
    const qint32 soaRRset = m_zone.soaIndex() >= 0 ? m_zone.recordAt(static_cast<size_t>(m_zone.soaIndex())).rrset : -1;
    for (size_t i = 0; i < m_zone.rrsetCount(); ++i) {
        if (!m_zone.rrsetAt(i).touched) {
            continue;
        }
        RRsetWork item;
        item.rrset = i;
        item.isSoa = static_cast<qint32>(i) == soaRRset;
        item.edits = editsOf(i);
        work.push_back(std::move(item));
    }
    return work;
}

// Turns the record flags into edits. The order of the tests decides: a record added and then
// altered is still one Add with its present content, and one altered and then removed is a Remove
// of its saved content. A record both added and removed here never reached the server and gives no
// edit.
std::vector<RRsetRebase::Edit> ZoneSaver::editsOf(size_t rrset) const {
    std::vector<Edit> edits;
    for (size_t i = 0; i < static_cast<size_t>(m_zone.recordCount()); ++i) {
        const ZoneSnapshot::Record& record = m_zone.recordAt(i);
        if (static_cast<size_t>(record.rrset) != rrset || record.gone || (record.added && record.removed)) {
            continue;
        }
        Edit edit;
        edit.record = i;
        edit.disabled = record.disabled;
        if (record.added) {
            edit.kind = Edit::Kind::Add;
            edit.newContent = m_zone.contentOf(record);
        } else if (record.removed) {
            edit.kind = Edit::Kind::Remove;
            edit.oldContent = m_zone.savedContentOf(record);
        } else if (record.contentChanged || record.disabledChanged) {
            edit.kind = Edit::Kind::Change;
            edit.oldContent = m_zone.savedContentOf(record);
            edit.newContent = m_zone.contentOf(record);
            // Tells a flag the user switched from one that merely has its present value: a change
            // of content alone leaves this false.
            edit.disabledSet = record.disabledChanged;
        } else {
            continue;
        }
        edits.push_back(std::move(edit));
    }
    return edits;
}

// The name and type are taken in the server's form. All reads for rebasing and checking go through
// here, so that states from before and after a write are built the same way and can be compared.
ServerRRset ZoneSaver::readRRset(size_t rrset) {
    const ZoneSnapshot::RRset& ours = m_zone.rrsetAt(rrset);
    const QString name = PowerDnsNaming::absoluteName(m_zone.nameOf(ours));
    const QString type = m_zone.serverTypeOf(ours);
    ServerRRset fresh = ServerRRset::fromJson(m_api.getRRsets(m_zone.name(), name, type), name, type);
    if (type != u"SOA"_s) {
        addRecordsOutOfService(fresh, name, type);
    }
    return fresh;
}

// Read apart: the server's answer for one RRset leaves them out, and the write replaces all of them.
void ZoneSaver::addRecordsOutOfService(ServerRRset& fresh, const QString& name, const QString& type) {
    const RecordsOutOfService::Found found = RecordsOutOfService::read(m_api, m_zone.name(), name, type);
    for (const QString& content : found.contents) {
        const ServerRRset::Record record{content, true};
        if (std::find(fresh.records.begin(), fresh.records.end(), record) != fresh.records.end()) {
            continue;
        }
        // An RRset whose records are all disabled is missing from the first read. It is marked as
        // found here with the TTL of the second read, or ttlToWrite would take it for new and use
        // the snapshot's TTL.
        if (!fresh.found) {
            fresh.found = true;
            fresh.ttl = found.ttl;
        }
        fresh.records.push_back(record);
    }
}

// Puts the edits on top of the RRset as the server holds it now, so that changes by others to the
// same RRset are kept. An edit that no longer fits ends the save as a conflict, before this pass
// writes anything.
void ZoneSaver::rebase(RRsetWork& work) {
    const ZoneSnapshot::RRset& rrset = m_zone.rrsetAt(work.rrset);
    work.rebase.emplace(m_zone.mnemonicOf(rrset), readRRset(work.rrset));
    if (work.rebase->apply(work.edits)) {
        throwConflict(work);
    }
    // A TTL or comment set for records that are gone meanwhile has nothing left to apply to.
    const bool adds = std::any_of(work.edits.begin(), work.edits.end(),
                                  [](const Edit& edit) { return edit.kind != Edit::Kind::Remove; });
    if (!work.rebase->fresh().found && !adds && (rrset.ttlSet || rrset.commentSet)) {
        throwConflict(work);
    }
    work.send = rrsetChanged(work);
}

// Builds the new SOA from the server's present one. If the user changed refresh from 3600 to 7200
// while the server's serial went from 5 to 9, the result has refresh 7200 and starts from serial
// 9.
void ZoneSaver::rebaseSoa(RRsetWork& work) {
    ServerRRset fresh = readRRset(work.rrset);
    if (fresh.records.empty()) {
        throw api::ApiError(u"The zone %1 has no SOA record on the server."_s.arg(m_zone.name()));
    }
    // A copy, since fresh is moved into the rebase further down while this text still serves as
    // the old content.
    const QString freshContent = fresh.records.front().content;
    QStringList fields = soaFields(freshContent);
    const quint32 serialOnServer = fields[PowerDnsNaming::SoaSerial].toUInt();
    const ZoneSnapshot::Record& soa = m_zone.recordAt(static_cast<size_t>(m_zone.soaIndex()));
    if (soa.contentChanged) {
        // Only the fields the user changed are taken: the others stay as the server holds them now.
        const QStringList before = soaFields(soa.previousContent());
        const QStringList now = soaFields(m_zone.contentOf(soa));
        for (int i = 0; i < PowerDnsNaming::SoaFieldCount; ++i) {
            if (now[i] != before[i]) {
                fields[i] = now[i];
                work.soaFieldsSet.push_back(i);
            }
        }
    }
    // Equals the server's serial unless the user changed the serial field.
    const quint32 wanted = fields[PowerDnsNaming::SoaSerial].toUInt();
    // Without a raising server, 9 on the server and 9 wanted gives 10, and a wanted 20 stays 20.
    // With one, 9 is sent as it is, 20 is kept, and a wanted 5 is put back to 9.
    if (!m_zone.serverRaisesSerial()) {
        fields[PowerDnsNaming::SoaSerial] = QString::number(raisedSerial(serialOnServer, wanted));
    } else if (raisedSerial(serialOnServer, wanted) != wanted) {
        // The server raises from what it is given: a serial behind its own would move it backwards.
        fields[PowerDnsNaming::SoaSerial] = QString::number(serialOnServer);
    }
    Edit edit;
    edit.kind = Edit::Kind::Change;
    edit.oldContent = freshContent;
    edit.newContent = RecordDataCodec::encode(u"SOA"_s, fields);
    edit.record = static_cast<size_t>(m_zone.soaIndex());
    // Replaces the edits collected from the snapshot by one change from the text just read, so the
    // old content matches what the rebase holds. soaHolds relies on this single edit being there.
    work.edits = {edit};
    work.rebase.emplace(u"SOA"_s, std::move(fresh));
    work.rebase->apply(work.edits);
    // A raise-only SOA is sent even if its text equals the server's: a server that raises serials
    // itself is given its own serial back, and rrsetChanged would see nothing to send.
    work.send = work.raiseOnly || rrsetChanged(work);
}

// The server's TTL wins unless the user set one or the RRset is new there. If the snapshot read
// 300 and the server now has 600, an edit of a record alone writes 600.
qint32 ZoneSaver::ttlToWrite(const RRsetWork& work) const {
    const ZoneSnapshot::RRset& rrset = m_zone.rrsetAt(work.rrset);
    const ServerRRset& fresh = work.rebase->fresh();
    return rrset.ttlSet || !fresh.found ? rrset.ttl : fresh.ttl;
}

bool ZoneSaver::rrsetChanged(const RRsetWork& work) const {
    const ZoneSnapshot::RRset& rrset = m_zone.rrsetAt(work.rrset);
    const ServerRRset& fresh = work.rebase->fresh();
    // Asked before the test for an empty list: removing the last record leaves the list empty too,
    // yet has to be sent.
    if (work.rebase->recordsChanged()) {
        return true;
    }
    if (work.rebase->records().empty()) {
        return false;  // nothing there, nothing wanted
    }
    return ttlToWrite(work) != fresh.ttl || (rrset.commentSet && m_zone.commentOf(rrset) != fresh.comment);
}

QJsonObject ZoneSaver::rrsetChange(const RRsetWork& work) const {
    const ZoneSnapshot::RRset& rrset = m_zone.rrsetAt(work.rrset);
    const QString mnemonic = m_zone.mnemonicOf(rrset);
    QJsonObject change{{u"name"_s, PowerDnsNaming::absoluteName(m_zone.nameOf(rrset))},
                       {u"type"_s, m_zone.serverTypeOf(rrset)}};
    // No records left means the RRset goes as a whole; otherwise the full list is sent, because
    // REPLACE puts it in place of what is there.
    if (work.rebase->records().empty()) {
        change.insert(u"changetype"_s, u"DELETE"_s);
        return change;
    }
    QJsonArray records;
    for (const ServerRRset::Record& record : work.rebase->records()) {
        records.append(QJsonObject{{u"content"_s, RecordDataCodec::writableForm(mnemonic, record.content)},
                                   {u"disabled"_s, record.disabled}});
    }
    change.insert(u"changetype"_s, u"REPLACE"_s);
    change.insert(u"ttl"_s, ttlToWrite(work));
    change.insert(u"records"_s, records);
    // Without "comments" the server keeps the RRset's comments as they are.
    if (rrset.commentSet) {
        change.insert(u"comments"_s, commentsJson(m_zone.commentOf(rrset)));
    }
    return change;
}

// Returns true when the server holds the change, even if its answer was an error, and false when
// nothing was stored and another pass may send it again. Other outcomes are thrown.
bool ZoneSaver::write(const QByteArray& body, std::vector<RRsetWork>& work, WriteRetry& retry) {
    m_wroteToServer = true;  // from here on the server may hold the change, even if the answer is lost
    m_writeAttempts = std::max(m_writeAttempts, retry.attempts());
    try {
        m_api.patchZone(m_zone.name(), body);
        return true;
    } catch (const api::ApiError& error) {
        // A refusal is a definite answer, so it is passed on unchanged without reading back.
        if (error.outcome() == Outcome::Refused) {
            throw;
        }
        // The answer was lost, or says the server failed: what the server holds now tells what became of it.
        if (error.kind() == api::ApiError::Kind::Cancelled) {
            // After a cancel there is no read-back, so the outcome can only be told as
            // unconfirmed.
            throw error.retold(error.message() + notKnownText(), Outcome::Unconfirmed);
        }
        std::optional<size_t> failed;
        bool noneHeld = false;
        try {
            failed = unconfirmed(work);
            // Sending again takes three things: a change is missing, the retry rules allow it for
            // this error, and every RRset sent still looks as it did before the write. If one of
            // two RRsets has changed meanwhile, the save stops instead.
            noneHeld = failed && retry.mayTryAgain(error) && untouched(work);
        } catch (const api::ApiError&) {
            // The read-back failed as well, so nothing can be said about the write; the first
            // error is the one reported.
            throw error.retold(error.message() + notKnownText(), Outcome::Unconfirmed);
        }
        // Everything is held: only the answer was lost, and the save goes on as after a success.
        if (!failed) {
            return true;
        }
        if (!noneHeld) {
            throw error.retold(error.message() + retry.attemptsNote() + notHeldText(), Outcome::Unconfirmed);
        }
        // Sent again only from a fresh read: what others change meanwhile stays.
        try {
            retry.pauseBeforeNextAttempt();
        } catch (const api::ApiError& cancelled) {
            // A cancel during the pause comes after the read-back, so here it is known that the
            // change is not held.
            throw cancelled.retold(cancelled.message() + notHeldText(), Outcome::Unconfirmed);
        }
        return false;
    }
}

// Gives the position of the first item the server does not hold, or nothing when all checked items
// are there. It stops at that first one, so the after states are complete only when nothing is
// returned. Items neither sent nor edited are not read.
std::optional<size_t> ZoneSaver::unconfirmed(std::vector<RRsetWork>& work) {
    for (size_t i = 0; i < work.size(); ++i) {
        if ((work[i].send || !work[i].edits.empty()) && !holds(work[i])) {
            return i;
        }
    }
    return std::nullopt;
}

// Compares with the state each change was built on, not with the wanted one: any difference means
// that this write or another one got through.
bool ZoneSaver::untouched(const std::vector<RRsetWork>& work) {
    for (const RRsetWork& item : work) {
        if (item.send && !sameOnServer(readRRset(item.rrset), item.rebase->fresh())) {
            return false;
        }
    }
    return true;
}

// Reads the RRset again and keeps the answer in the item, together with the spellings the server
// gave the edited records.
bool ZoneSaver::holds(RRsetWork& work) {
    work.after = readRRset(work.rrset);
    if (work.isSoa) {
        return soaHolds(work);
    }
    const ZoneSnapshot::RRset& rrset = m_zone.rrsetAt(work.rrset);
    if (!work.rebase->holds(work.edits, work.after, &work.spellings)) {
        return false;
    }
    // With no records left there is no RRset to carry a TTL or comment, so these are not checked.
    if (work.after.records.empty()) {
        return true;
    }
    return (!rrset.ttlSet || work.after.ttl == rrset.ttl) &&
           (!rrset.commentSet || work.after.comment == m_zone.commentOf(rrset));
}

// Checks only the fields the user set, and never the serial, which the server may have raised
// further. For a raise-only SOA no field is listed, so a readable SOA is enough unless a TTL was
// set.
bool ZoneSaver::soaHolds(const RRsetWork& work) const {
    if (work.after.records.empty()) {
        return false;
    }
    const QStringList after = soaFields(work.after.records.front().content);
    const QStringList wanted = soaFields(work.edits.front().newContent);
    for (const int field : work.soaFieldsSet) {
        if (field != PowerDnsNaming::SoaSerial && !RRsetRebase::sameData(u"SOA"_s, after[field], wanted[field]) &&
            after[field].compare(wanted[field], Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    const ZoneSnapshot::RRset& rrset = m_zone.rrsetAt(work.rrset);
    return !rrset.ttlSet || work.after.ttl == rrset.ttl;
}

bool ZoneSaver::metadataChanged() const {
    return m_zone.commentChanged() || m_zone.defaultTtlChanged();
}

// Writes the changed settings one by one, then reads them back together. A failure of the second
// write can therefore leave the first on the server, which is why callers look at what is held
// after an error.
void ZoneSaver::saveMetadata() {
    if (!metadataChanged()) {
        return;
    }
    m_wroteToServer = true;
    if (m_zone.commentChanged()) {
        writeMetadata(PowerDnsNaming::commentKind(), m_zone.comment());
    }
    if (m_zone.defaultTtlChanged()) {
        writeMetadata(PowerDnsNaming::defaultTtlKind(), QString::number(m_zone.defaultTtl()));
    }
    if (!metadataHolds()) {
        throw api::ApiError(
            u"The settings of the zone %1 are not on the server after the save: another change "
            "overwrote them, or the server did not store them. They stay to be saved again."_s.arg(m_zone.name()),
            Outcome::Unconfirmed);
    }
}

// An empty value removes the setting.
void ZoneSaver::writeMetadata(const QString& kind, const QString& value) {
    // The attempts the record write has used are handed on, so the settings do not start from a
    // blank count.
    ZoneSettingWriter::write(m_api, m_zone.name(), kind, value, m_writeAttempts);
}

bool ZoneSaver::metadataHolds() {
    const QJsonArray metadata = m_api.getMetadata(m_zone.name());
    // A setting that was not changed counts as held, whatever the server has for it.
    const bool commentHolds = !m_zone.commentChanged() ||
                              ZoneSettingWriter::valueOf(metadata, PowerDnsNaming::commentKind()) == m_zone.comment();
    const bool ttlHolds =
        !m_zone.defaultTtlChanged() ||
        ZoneSettingWriter::valueOf(metadata, PowerDnsNaming::defaultTtlKind()) == QString::number(m_zone.defaultTtl());
    return commentHolds && ttlHolds;
}

void ZoneSaver::throwConflict(const RRsetWork& work) const {
    const ZoneSnapshot::RRset& rrset = m_zone.rrsetAt(work.rrset);
    throw api::ApiError(
        u"The record %1 (%2) has been changed or removed on the server since the zone was read. Open the zone "
        "again, then make the change anew."_s.arg(m_zone.nameOf(rrset), m_zone.mnemonicOf(rrset)),
        Outcome::Conflict);
}

void ZoneSaver::throwOverwritten(const RRsetWork& work) const {
    const ZoneSnapshot::RRset& rrset = m_zone.rrsetAt(work.rrset);
    throw api::ApiError(
        u"The change to %1 (%2) is not on the server after the save: another change overwrote it, or the server "
        "did not store it. It stays to be saved again."_s.arg(m_zone.nameOf(rrset), m_zone.mnemonicOf(rrset)),
        Outcome::Unconfirmed);
}

// Called only after the read-back has confirmed the work.
void ZoneSaver::markSaved(const std::vector<RRsetWork>& work) {
    // The server's spelling and the RRsets' settings as read back become the saved state.
    for (const RRsetWork& item : work) {
        m_zone.applyReadBack(readBackOf(item));
    }
    m_zone.markSaved();
}

ZoneSnapshot::ReadBack ZoneSaver::readBackOf(const RRsetWork& work) const {
    ZoneSnapshot::ReadBack readBack;
    readBack.rrset = work.rrset;
    readBack.found = work.after.found;
    readBack.ttl = work.after.ttl;
    readBack.comment = work.after.comment;
    // The SOA is matched by its index in the snapshot, since its spelling is not collected in
    // work.spellings as for the other RRsets.
    if (work.isSoa) {
        if (!work.after.records.empty()) {
            readBack.spellings.emplace_back(static_cast<size_t>(m_zone.soaIndex()), work.after.records.front().content);
        }
        return readBack;
    }
    // Spellings and edits correspond by position; the loop ends with the shorter list.
    for (size_t i = 0; i < work.edits.size() && i < work.spellings.size(); ++i) {
        readBack.spellings.emplace_back(work.edits[i].record, work.spellings[i]);
    }
    return readBack;
}

// Builds the journal entry from the state read before the write and the one read after it. A
// changed A record sent with an SOA that went from serial 5 to 6 gives one line, for the A record.
// If nothing is worth telling, m_applied stays unset.
void ZoneSaver::noteApplied(const std::vector<RRsetWork>& work) {
    api::AppliedChange applied;
    applied.zone = m_zone.name();
    applied.when = QDateTime::currentDateTimeUtc();
    for (const RRsetWork& item : work) {
        if (!item.send) {
            continue;
        }
        const ZoneSnapshot::RRset& rrset = m_zone.rrsetAt(item.rrset);
        api::RRsetChange change{m_zone.nameOf(rrset), m_zone.mnemonicOf(rrset), item.rebase->fresh().state(),
                                item.after.state()};
        if (ZoneRRsetStates::worthRecording(change)) {
            applied.rrsets.push_back(std::move(change));
        }
    }
    applied.settings = settingChanges(nullptr);
    if (!applied.rrsets.empty() || !applied.settings.empty()) {
        m_applied = std::move(applied);
    }
}

void ZoneSaver::noteHeldAfterFailure(std::vector<RRsetWork>& work) {
    try {
        for (RRsetWork& item : work) {
            if (item.send) {
                // The final check was not reached, so the after states are read here for
                // noteApplied.
                item.after = readRRset(item.rrset);
            }
        }
        const QJsonArray metadata = m_api.getMetadata(m_zone.name());
        noteApplied(work);
        std::vector<api::SettingChange> held = settingChanges(&metadata);
        if (!held.empty() && !m_applied) {
            m_applied.emplace();
            m_applied->zone = m_zone.name();
            m_applied->when = QDateTime::currentDateTimeUtc();
        }
        if (m_applied) {
            // noteApplied listed the changed settings as if all were stored; only those found on
            // the server replace them.
            m_applied->settings = std::move(held);
        }
    } catch (const api::ApiError&) {
        m_applied.reset();  // what the server holds is not known: nothing is told of it
    }
}

// With a null pointer, the changed settings are taken as stored. With metadata given, a comment
// changed from "a" to "b" is listed only if the server now has "b".
std::vector<api::SettingChange> ZoneSaver::settingChanges(const QJsonArray* heldMetadata) const {
    std::vector<api::SettingChange> settings;
    const auto note = [&](const QString& kind, const QString& before, const QString& after) {
        if (!heldMetadata || ZoneSettingWriter::valueOf(*heldMetadata, kind) == after) {
            settings.push_back({kind, before, after});
        }
    };
    if (m_zone.commentChanged()) {
        note(PowerDnsNaming::commentKind(), m_zone.savedComment(), m_zone.comment());
    }
    if (m_zone.defaultTtlChanged()) {
        note(PowerDnsNaming::defaultTtlKind(), m_zone.savedDefaultTtlSetting(), QString::number(m_zone.defaultTtl()));
    }
    return settings;
}

// ---- New zone ------------------------------------------------------------------------------------------------

void ZoneSaver::create(const QString& account) {
    std::map<size_t, std::vector<size_t>> live;  // by RRset, so that the request lists them in a fixed order
    for (size_t i = 0; i < static_cast<size_t>(m_zone.recordCount()); ++i) {
        if (!m_zone.recordAt(i).removed) {
            live[static_cast<size_t>(m_zone.recordAt(i).rrset)].push_back(i);
        }
    }
    QJsonArray rrsets;
    for (const auto& [rrsetIndex, records] : live) {
        const ZoneSnapshot::RRset& rrset = m_zone.rrsetAt(rrsetIndex);
        QJsonArray contents;
        for (const size_t index : records) {
            const ZoneSnapshot::Record& record = m_zone.recordAt(index);
            contents.append(QJsonObject{{u"content"_s, m_zone.contentOf(record)}, {u"disabled"_s, record.disabled}});
        }
        rrsets.append(QJsonObject{{u"name"_s, PowerDnsNaming::absoluteName(m_zone.nameOf(rrset))},
                                  {u"type"_s, m_zone.serverTypeOf(rrset)},
                                  {u"changetype"_s, u"REPLACE"_s},
                                  {u"ttl"_s, rrset.ttl},
                                  {u"records"_s, contents},
                                  {u"comments"_s, commentsJson(m_zone.commentOf(rrset))}});
    }
    // The server raises the serial of every later change inside its own transaction: two writers can then never
    // give out the same serial.
    const QJsonObject zone{{u"name"_s, PowerDnsNaming::absoluteName(m_zone.name())},
                           {u"kind"_s, u"Native"_s},
                           {u"account"_s, account},
                           {u"soa_edit_api"_s, u"DEFAULT"_s},
                           {u"nameservers"_s, QJsonArray()},
                           {u"rrsets"_s, rrsets}};
    m_wroteToServer = true;
    m_writeAttempts = 1;  // a failed create is not read back, so it is never sent again
    const QByteArray answer = m_api.createZone(m_zone.name(), compact(zone));
    // Reached only when createZone did not throw: from here on the zone exists, and the entry
    // stays even if the settings fail.
    m_applied.emplace();
    m_applied->kind = api::AppliedChange::Kind::ZoneCreated;
    m_applied->zone = m_zone.name();
    m_applied->when = QDateTime::currentDateTimeUtc();
    try {
        // The server's answer is preferred to the snapshot because it shows the zone as stored,
        // for example with the serial it gave.
        m_applied->rrsets = ZoneRRsetStates::created(*ZoneLoader::load(answer));
    } catch (const api::ApiError&) {
        m_applied->rrsets = ZoneRRsetStates::created(m_zone);  // as sent: the answer could not be read
    }
    // Comes before the settings, since the zone is on the server even when they fail. The value is
    // the soa_edit_api sent above.
    m_zone.markCreated(u"DEFAULT"_s);
    try {
        saveMetadata();
    } catch (const api::ApiError&) {
        // Kept because a plain rethrow inside the inner handler would pass on the metadata read's
        // error instead of this one.
        const std::exception_ptr failure = std::current_exception();
        try {
            const QJsonArray metadata = m_api.getMetadata(m_zone.name());
            m_applied->settings = settingChanges(&metadata);
        } catch (const api::ApiError&) {
            std::rethrow_exception(failure);  // the zone is made; of its settings nothing is known
        }
        throw;
    }
    // saveMetadata has confirmed the changed settings, so they are listed without another read,
    // and before markSaved.
    m_applied->settings = settingChanges(nullptr);
    m_zone.markSaved();
}

}  // namespace component
