/*
 * Brings RRsets and settings of one zone to wanted states on the PowerDNS server, and makes or
 * deletes the zone as a whole. write repeats writeOnce, where one read serves the conflict check,
 * the PATCH body and the "before" side of the change told, and a second read proves the result.
 * RRsets go out in a single PATCH and settings follow one by one, so a failure in between can
 * leave part of the write on the server; m_heldAfterFailure then carries what was read back.
 * create and remove run once each, without the retry loop.
 */
#include "component/zone/RRsetWriter.h"

#include "api/ApiError.h"
#include "component/codec/RecordDataCodec.h"
#include "component/serverapi/PowerDnsApi.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "component/zone/WriteRetry.h"
#include "component/zone/ZoneLoader.h"
#include "component/zone/ZoneRRsetStates.h"
#include "component/zone/ZoneSaver.h"
#include "component/zone/ZoneSettingWriter.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// The comparison is case-sensitive, so the mnemonic must come upper-cased, as namedOf gives it.
bool isSoa(const QString& mnemonic) {
    return mnemonic == u"SOA"_s;
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString rrsetText(const QString& name, const QString& type) {
    return name + u' ' + type;
}

}  // namespace

RRsetWriter::RRsetWriter(PowerDnsApi& server, QString zoneName) : m_server(server), m_zoneName(std::move(zoneName)) {}

RRsetWriter::Named RRsetWriter::namedOf(const QString& name, const QString& type) {
    Named named;
    named.name = PowerDnsNaming::withoutTrailingDot(name.trimmed());
    named.mnemonic = type.trimmed().toUpper();
    named.key = {named.name, RecordDataCodec::serverTypeName(named.mnemonic)};
    return named;
}

// One batch read serves all the keys, and the states are then picked in the order of the keys. The
// result has as many entries as were asked for, so a caller can match them by index, duplicates
// included.
std::vector<api::RRsetState> RRsetWriter::read(const std::vector<std::pair<QString, QString>>& nameAndType) const {
    std::vector<BatchRRsetReader::Key> keys;
    keys.reserve(nameAndType.size());
    for (const auto& [name, type] : nameAndType) {
        keys.push_back(namedOf(name, type).key);
    }
    const BatchRRsetReader::Read read = BatchRRsetReader::read(m_server, m_zoneName, keys);
    std::vector<api::RRsetState> states;
    states.reserve(keys.size());
    for (const BatchRRsetReader::Key& key : keys) {
        states.push_back(read.rrset(key).state());
    }
    return states;
}

std::vector<BatchRRsetReader::Key> RRsetWriter::keysOf(const std::vector<api::RRsetWrite>& writes) const {
    std::vector<BatchRRsetReader::Key> keys;
    keys.reserve(writes.size());
    for (const api::RRsetWrite& write : writes) {
        keys.push_back(namedOf(write.name, write.type).key);
    }
    return keys;
}

BatchRRsetReader::Read RRsetWriter::readServer(const std::vector<api::RRsetWrite>& writes) const {
    return BatchRRsetReader::read(m_server, m_zoneName, keysOf(writes));
}

// ---- The zone kept ------------------------------------------------------------------------------------------

api::RRsetWriteResult RRsetWriter::write(const std::vector<api::RRsetWrite>& writes,
                                         const std::vector<api::SettingWrite>& settings) {
    api::RRsetWriteResult result;
    // Without this, a write that fails before anything is sent would still tell what an earlier
    // write left behind.
    m_heldAfterFailure.reset();
    // One WriteRetry spans all attempts, so what it tracks covers the whole write and not a single
    // pass.
    WriteRetry retry;
    // False comes back only after patch has found the server unchanged and has paused. Errors
    // leave the loop as exceptions.
    while (!writeOnce(writes, settings, retry, result)) {
    }
    return result;
}

// With no settings to write, metadata stays an empty array and its request is saved. Nothing looks
// at it then, since the code that does runs once per setting.
RRsetWriter::Held RRsetWriter::readHeld(const std::vector<api::RRsetWrite>& writes,
                                        const std::vector<api::SettingWrite>& settings) const {
    Held held{readServer(writes), {}};
    if (!settings.empty()) {
        held.metadata = m_server.getMetadata(m_zoneName);
    }
    return held;
}

// The order is fixed: read, check for conflicts, send the RRsets, write the settings, read again.
// True means that result is final, either written or refused for conflicts.
bool RRsetWriter::writeOnce(const std::vector<api::RRsetWrite>& writes, const std::vector<api::SettingWrite>& settings,
                            WriteRetry& retry, api::RRsetWriteResult& result) {
    const Held before = readHeld(writes, settings);
    // Both lists are replaced on each attempt, so result tells only what the latest read showed.
    result.conflicts = conflictsOf(writes, before.rrsets);
    result.settingConflicts = settingConflictsOf(settings, before.metadata);
    // A single conflict, in an RRset or a setting, stops the whole write before anything is sent,
    // so the two kinds are never applied one without the other because of a conflict.
    if (!result.conflicts.empty() || !result.settingConflicts.empty()) {
        result.written = false;
        return true;
    }
    const bool rrsetsChange = std::any_of(writes.begin(), writes.end(),
                                          [&](const api::RRsetWrite& write) { return differs(write, before.rrsets); });
    const bool settingsChange = std::any_of(settings.begin(), settings.end(), [&](const api::SettingWrite& setting) {
        return settingDiffers(setting, before.metadata);
    });
    // A server that already holds everything wanted counts as written. No PATCH goes out, so the
    // serial is not raised, and passing before twice gives an applied change with zone and time
    // but no setting entries.
    if (!rrsetsChange && !settingsChange) {
        result.written = true;
        result.applied = appliedOf(writes, settings, before, before);
        return true;
    }
    // The next attempt must not reuse before, since others may have changed the zone during the
    // pause; returning makes write read and check again.
    if (patch(writes, before.rrsets, settingsChange, retry) == PatchOutcome::TryAgain) {
        return false;
    }
    // Reached only once patch has reported the RRsets as held. The metadata in before is still
    // current as far as this write goes, as the PATCH carries no settings.
    writeSettings(writes, settings, before);
    const Held after = readHeld(writes, settings);
    const QStringList left = notHeld(writes, settings, after);
    if (!left.isEmpty()) {
        // Stored ahead of the throw, because result does not reach the caller with an exception
        // and heldAfterFailure is then the only way to learn what took effect.
        m_heldAfterFailure = appliedOf(writes, settings, before, after);
        throw api::ApiError(tr("The change to %1 is not on the server after the write: another change overwrote it, "
                               "or the server did not store it.")
                                .arg(left.join(u", "_s)),
                            api::ApiError::Outcome::Unconfirmed);
    }
    result.written = true;
    result.applied = appliedOf(writes, settings, before, after);
    return true;
}

// Returns Held when the server accepted the PATCH or, after an error, reads back as wanted.
// TryAgain means the RRsets read as before and another attempt is allowed; every other case
// throws, as Unconfirmed unless the server refused.
RRsetWriter::PatchOutcome RRsetWriter::patch(const std::vector<api::RRsetWrite>& writes,
                                             const BatchRRsetReader::Read& before, bool settingsChange,
                                             WriteRetry& retry) {
    try {
        m_server.patchZone(m_zoneName, patchBody(writes, before, settingsChange));
        return PatchOutcome::Held;
    } catch (const api::ApiError& failure) {
        // A refusal is a definite answer, so it goes on unchanged and no read is spent on finding
        // out what happened.
        if (failure.outcome() == api::ApiError::Outcome::Refused) {
            throw;
        }
        // The answer was lost, or says the server failed: what the server holds now tells what became of it.
        if (failure.kind() == api::ApiError::Kind::Cancelled) {
            // After a cancel no further request is made, not even a read, so whether the PATCH
            // took effect stays open.
            throw failure.retold(failure.message(), api::ApiError::Outcome::Unconfirmed);
        }
        std::optional<BatchRRsetReader::Read> now;
        try {
            now.emplace(readServer(writes));
        } catch (const api::ApiError&) {
            // The failure of the PATCH is the one told, not that of this read, since it is what
            // the user's change ran into.
            throw failure.retold(failure.message() + retry.attemptsNote(), api::ApiError::Outcome::Unconfirmed);
        }
        // The change arrived although its answer was an error. Sending it again would only raise
        // the serial once more.
        if (notHeld(writes, *now).isEmpty()) {
            return PatchOutcome::Held;
        }
        // An RRset that is neither as before nor as wanted may be another client's work or a part
        // of this change, so nothing is sent again over it. mayTryAgain is asked only when all
        // RRsets are unchanged.
        if (!sameAsBefore(writes, before, *now) || !retry.mayTryAgain(failure)) {
            throw failure.retold(failure.message() + retry.attemptsNote(), api::ApiError::Outcome::Unconfirmed);
        }
        // Sent again only from a fresh read: what others change meanwhile is checked again.
        retry.pauseBeforeNextAttempt();
        return PatchOutcome::TryAgain;
    }
}

// After the RRsets, as a save writes them. A setting that fails leaves the RRsets written: what the server holds
// of the whole write is then told, so that it is on record.
void RRsetWriter::writeSettings(const std::vector<api::RRsetWrite>& writes,
                                const std::vector<api::SettingWrite>& settings, const Held& before) {
    int attempts = 0;
    try {
        for (const api::SettingWrite& setting : settings) {
            // Compared with the read made before the PATCH, so settings the server already holds
            // cost no request.
            if (settingDiffers(setting, before.metadata)) {
                ZoneSettingWriter::write(m_server, m_zoneName, setting.kind, setting.wanted, attempts);
            }
        }
    } catch (const api::ApiError& failure) {
        try {
            // Settings written before the one that failed are already on the server, so a fresh
            // read is needed to tell them apart from those that are not.
            m_heldAfterFailure = appliedOf(writes, settings, before, readHeld(writes, settings));
        } catch (const api::ApiError&) {
            m_heldAfterFailure.reset();  // what the server holds is not known: nothing is told of it
        }
        // Unconfirmed even if the server refused the setting outright: the RRsets are already
        // held, so the write as a whole cannot be told as refused.
        throw failure.retold(failure.message(), api::ApiError::Outcome::Unconfirmed);
    }
}

std::vector<api::SettingConflict> RRsetWriter::settingConflictsOf(const std::vector<api::SettingWrite>& settings,
                                                                  const QJsonArray& metadata) {
    std::vector<api::SettingConflict> conflicts;
    for (const api::SettingWrite& setting : settings) {
        const QString found = ZoneSettingWriter::valueOf(metadata, setting.kind);
        // With overwrite set, whatever the server holds is accepted; otherwise the text must match
        // exactly, and both values are told so that the user can compare them.
        if (!setting.overwrite && found != setting.expected) {
            conflicts.push_back({setting.kind, setting.expected, found});
        }
    }
    return conflicts;
}

bool RRsetWriter::settingDiffers(const api::SettingWrite& setting, const QJsonArray& metadata) {
    return ZoneSettingWriter::valueOf(metadata, setting.kind) != setting.wanted;
}

// The serial is left out of the comparison because other edits of the zone raise it. An SOA
// expected with serial 5 and found with serial 7 is no conflict as long as its other fields agree.
std::vector<api::RRsetConflict> RRsetWriter::conflictsOf(const std::vector<api::RRsetWrite>& writes,
                                                         const BatchRRsetReader::Read& read) {
    std::vector<api::RRsetConflict> conflicts;
    for (const api::RRsetWrite& write : writes) {
        const Named named = namedOf(write.name, write.type);
        const api::RRsetState found = read.rrset(named.key).state();
        if (!write.overwrite && !ZoneRRsetStates::sameApartFromSerial(named.mnemonic, write.expected, found)) {
            conflicts.push_back({named.name, named.mnemonic, write.expected, found});
        }
    }
    return conflicts;
}

// The same test chooses what to send and later proves that it arrived. It has to ignore the serial
// in both places, or an SOA written with a raised serial would never count as held.
bool RRsetWriter::differs(const api::RRsetWrite& write, const BatchRRsetReader::Read& read) {
    const Named named = namedOf(write.name, write.type);
    return !ZoneRRsetStates::sameApartFromSerial(named.mnemonic, write.wanted, read.rrset(named.key).state());
}

// An empty list means that every RRset is as wanted, which is also the answer when there are no
// writes.
QStringList RRsetWriter::notHeld(const std::vector<api::RRsetWrite>& writes, const BatchRRsetReader::Read& read) {
    QStringList names;
    for (const api::RRsetWrite& write : writes) {
        if (differs(write, read)) {
            const Named named = namedOf(write.name, write.type);
            names << rrsetText(named.name, named.mnemonic);
        }
    }
    return names;
}

QStringList RRsetWriter::notHeld(const std::vector<api::RRsetWrite>& writes,
                                 const std::vector<api::SettingWrite>& settings, const Held& held) {
    QStringList names = notHeld(writes, held.rrsets);
    for (const api::SettingWrite& setting : settings) {
        if (settingDiffers(setting, held.metadata)) {
            names << setting.kind;
        }
    }
    return names;
}

// Uses sameAs on the full states instead of the comparison without the serial, as the question
// here is whether anything moved since the first read, not whether the wanted state is reached.
bool RRsetWriter::sameAsBefore(const std::vector<api::RRsetWrite>& writes, const BatchRRsetReader::Read& before,
                               const BatchRRsetReader::Read& now) {
    return std::all_of(writes.begin(), writes.end(), [&](const api::RRsetWrite& write) {
        const Named named = namedOf(write.name, write.type);
        return before.rrset(named.key).state().sameAs(now.rrset(named.key).state());
    });
}

// A state without records becomes a DELETE of name and type alone. Any other state becomes a
// REPLACE, which swaps the whole RRset, so records must hold the disabled ones too or they would
// be lost. soaSerial is used for an SOA only.
QJsonObject RRsetWriter::rrsetJson(const Named& named, const api::RRsetState& state, const QString& soaSerial) {
    QJsonObject change{{u"name"_s, PowerDnsNaming::absoluteName(named.name)}, {u"type"_s, named.key.serverType}};
    if (!state.exists || state.records.empty()) {
        change.insert(u"changetype"_s, u"DELETE"_s);
        return change;
    }
    QJsonArray records;
    for (const api::RRsetState::Record& record : state.records) {
        QString content = RecordDataCodec::writableForm(named.mnemonic, record.content);
        if (isSoa(named.mnemonic)) {
            // The serial inside the given state is dropped here. The text must be a number for an
            // SOA, as toUInt turns anything else into 0.
            content = ZoneRRsetStates::soaWithSerial(content, soaSerial.toUInt());
        }
        records.append(QJsonObject{{u"content"_s, content}, {u"disabled"_s, record.disabled}});
    }
    // Sent even when empty: an empty list clears the comments of the RRset, while a missing one
    // would leave the old ones in place.
    QJsonArray comments;
    if (!state.comment.isEmpty()) {
        comments.append(QJsonObject{{u"content"_s, state.comment}, {u"account"_s, QString()}});
    }
    change.insert(u"changetype"_s, u"REPLACE"_s);
    change.insert(u"ttl"_s, state.ttl);
    change.insert(u"records"_s, records);
    change.insert(u"comments"_s, comments);
    return change;
}

// Builds the body from the same read that the conflicts were checked against, so that what is sent
// fits what was checked. One serial is worked out up front and used for whichever SOA goes along.
QByteArray RRsetWriter::patchBody(const std::vector<api::RRsetWrite>& writes, const BatchRRsetReader::Read& read,
                                  bool settingsChange) const {
    const quint32 serialOnServer = ZoneRRsetStates::soaSerial(read.soaContent);
    // A server that raises the serial itself does so from the one it is given; else it is raised here.
    const quint32 serial =
        read.serverRaisesSerial ? serialOnServer : ZoneSaver::raisedSerial(serialOnServer, serialOnServer);
    QJsonArray rrsets;
    bool soaWritten = false;
    for (const api::RRsetWrite& write : writes) {
        // RRsets already as wanted are left out, so they are not rewritten just because another
        // one in the same write changes.
        if (!differs(write, read)) {
            continue;
        }
        const Named named = namedOf(write.name, write.type);
        // Set only for an SOA that is really sent. One that was skipped above as unchanged still
        // leaves room for the raised SOA below, and a sent one keeps it from appearing twice in
        // the PATCH.
        soaWritten = soaWritten || isSoa(named.mnemonic);
        rrsets.append(rrsetJson(named, write.wanted, QString::number(serial)));
    }
    // Secondaries and resolvers see a change only by a higher serial. A zone that leaves raising it to us gets it
    // raised here; for a change of settings alone the SOA goes along as a save sends it, raised either way.
    if (!soaWritten && !read.soaContent.isEmpty() &&
        (!read.serverRaisesSerial || (rrsets.isEmpty() && settingsChange))) {
        // All fields but the serial come from the server's own SOA, so raising it changes nothing
        // else. The comments key is left out, which keeps the comments the RRset has.
        rrsets.append(
            QJsonObject{{u"name"_s, PowerDnsNaming::absoluteName(m_zoneName)},
                        {u"type"_s, u"SOA"_s},
                        {u"ttl"_s, read.soaTtl},
                        {u"changetype"_s, u"REPLACE"_s},
                        {u"records"_s,
                         QJsonArray{QJsonObject{{u"content"_s, ZoneRRsetStates::soaWithSerial(read.soaContent, serial)},
                                                {u"disabled"_s, false}}}}});
    }
    return compact(QJsonObject{{u"rrsets"_s, rrsets}});
}

// Both sides come from reads and not from what was asked, so the change told is what really
// happened on the server. RRsets and settings that read the same before and after are dropped,
// which lets a partly failed write list just the part that took effect.
api::AppliedChange RRsetWriter::appliedOf(const std::vector<api::RRsetWrite>& writes,
                                          const std::vector<api::SettingWrite>& settings, const Held& before,
                                          const Held& after) const {
    api::AppliedChange applied;
    applied.zone = m_zoneName;
    applied.when = QDateTime::currentDateTimeUtc();
    for (const api::RRsetWrite& write : writes) {
        const Named named = namedOf(write.name, write.type);
        api::RRsetChange change{named.name, named.mnemonic, before.rrsets.rrset(named.key).state(),
                                after.rrsets.rrset(named.key).state()};
        if (!change.before.sameAs(change.after) && ZoneRRsetStates::worthRecording(change)) {
            applied.rrsets.push_back(std::move(change));
        }
    }
    for (const api::SettingWrite& setting : settings) {
        api::SettingChange change{setting.kind, ZoneSettingWriter::valueOf(before.metadata, setting.kind),
                                  ZoneSettingWriter::valueOf(after.metadata, setting.kind)};
        if (change.before != change.after) {
            applied.settings.push_back(std::move(change));
        }
    }
    return applied;
}

// ---- The zone made or deleted -------------------------------------------------------------------------------

api::RRsetWriteResult RRsetWriter::create(const std::vector<api::RRsetWrite>& writes,
                                          const std::vector<api::SettingWrite>& settings, const QString& account) {
    api::RRsetWriteResult result;
    const QString apex = PowerDnsNaming::absoluteName(m_zoneName);
    // An SOA at the apex shows that the zone exists. Every RRset of the write is then named as a
    // conflict, even one that matches, because the zone must not be made over an existing one.
    if (m_server.findRRsets(m_zoneName, apex, u"SOA"_s)) {
        const BatchRRsetReader::Read read = readServer(writes);
        for (const api::RRsetWrite& write : writes) {
            const Named named = namedOf(write.name, write.type);
            result.conflicts.push_back({named.name, named.mnemonic, write.expected, read.rrset(named.key).state()});
        }
        return result;
    }
    QJsonArray rrsets;
    for (const api::RRsetWrite& write : writes) {
        // An RRset wanted absent has nothing to send for a new zone, but the check after the read
        // below still covers it.
        if (!write.wanted.exists) {
            continue;
        }
        // The serial matters for an SOA only: 2024010101 in the wanted state goes out as
        // 2024010102. Other types get an empty text that rrsetJson does not use.
        const Named named = namedOf(write.name, write.type);
        // A zone made again must read newer than it was to secondaries that still hold it.
        const QString serial =
            isSoa(named.mnemonic) && !write.wanted.records.empty()
                ? QString::number(ZoneRRsetStates::soaSerial(write.wanted.records.front().content) + 1U)
                : QString();
        rrsets.append(rrsetJson(named, write.wanted, serial));
    }
    // As a zone made from a file: the serial stays as given, and the server raises it for every later change.
    const QJsonObject zone{{u"name"_s, apex},
                           {u"kind"_s, u"Native"_s},
                           {u"account"_s, account},
                           {u"soa_edit_api"_s, QString()},
                           {u"nameservers"_s, QJsonArray()},
                           {u"rrsets"_s, rrsets}};
    m_server.createZone(m_zoneName, compact(zone));
    m_server.putZoneSettings(m_zoneName, QJsonObject{{u"soa_edit_api"_s, u"DEFAULT"_s}});
    // The whole zone is read back, so the change told also covers what the server added or altered
    // by itself.
    const std::shared_ptr<ZoneSnapshot> made = ZoneLoader::load(m_server.getZone(m_zoneName));
    result.applied.kind = api::AppliedChange::Kind::ZoneCreated;
    result.applied.zone = made->name();
    result.applied.when = QDateTime::currentDateTimeUtc();
    result.applied.rrsets = ZoneRRsetStates::created(*made);
    // applied must be filled with the RRsets by now: when a setting fails, createSettings copies
    // it to m_heldAfterFailure before it throws.
    QStringList left = createSettings(settings, result.applied);
    // Indexed by key for the check below. A wanted RRset that the new zone lacks comes out of
    // value() as a default state and is compared as such.
    QHash<QString, api::RRsetState> held;
    for (const api::RRsetChange& change : result.applied.rrsets) {
        held.insert(BatchRRsetReader::rrsetKey(change.name, change.type), change.after);
    }
    for (const api::RRsetWrite& write : writes) {
        const Named named = namedOf(write.name, write.type);
        if (!ZoneRRsetStates::sameApartFromSerial(named.mnemonic, write.wanted,
                                                  held.value(BatchRRsetReader::rrsetKey(named.name, named.mnemonic)))) {
            left << rrsetText(named.name, named.mnemonic);
        }
    }
    if (!left.isEmpty()) {
        m_heldAfterFailure = result.applied;  // the zone is made either way
        throw api::ApiError(tr("The zone %1 was made, but read back it holds %2 otherwise than written.")
                                .arg(m_zoneName, left.join(u", "_s)),
                            api::ApiError::Outcome::Unconfirmed);
    }
    result.written = true;
    return result;
}

// The settings of a zone just made, written as a save writes them and read back; those not held are named. What is
// held goes into the change told, also when a write fails (the zone is made either way).
QStringList RRsetWriter::createSettings(const std::vector<api::SettingWrite>& settings, api::AppliedChange& applied) {
    QStringList left;
    // With no setting to give a value to, neither a write nor the metadata read is needed.
    if (std::none_of(settings.begin(), settings.end(),
                     [](const api::SettingWrite& s) { return !s.wanted.isEmpty(); })) {
        return left;
    }
    int attempts = 0;
    // Kept instead of thrown at once, so that the settings written before the failure can be read
    // back first. The rethrow then passes on the same error, type and outcome included.
    std::exception_ptr failure;
    try {
        for (const api::SettingWrite& setting : settings) {
            if (!setting.wanted.isEmpty()) {
                ZoneSettingWriter::write(m_server, m_zoneName, setting.kind, setting.wanted, attempts);
            }
        }
    } catch (const api::ApiError&) {
        failure = std::current_exception();
    }
    const QJsonArray metadata = m_server.getMetadata(m_zoneName);
    for (const api::SettingWrite& setting : settings) {
        const QString held = ZoneSettingWriter::valueOf(metadata, setting.kind);
        if (!held.isEmpty()) {
            // The value before is empty because the zone did not exist until now.
            applied.settings.push_back({setting.kind, QString(), held});
        }
        if (held != setting.wanted) {
            left << setting.kind;
        }
    }
    if (failure) {
        m_heldAfterFailure = applied;
        std::rethrow_exception(failure);
    }
    return left;
}

// Compares in both directions before it deletes: each RRset named must be as expected, and each
// RRset held must be named. All conflicts are gathered first, so the user sees them together and
// nothing is deleted if there is one.
api::RRsetWriteResult RRsetWriter::remove(const std::vector<api::RRsetWrite>& writes) {
    api::RRsetWriteResult result;
    const std::shared_ptr<ZoneSnapshot> zone = ZoneLoader::load(m_server.getZone(m_zoneName));
    ZoneLoader::checkName(zone->name(), m_zoneName);
    std::vector<api::RRsetChange> held = ZoneRRsetStates::deleted(*zone);
    // Maps each key to its position in held, so that named can mark by the same index which RRsets
    // the writes cover.
    QHash<QString, size_t> byKey;
    for (size_t i = 0; i < held.size(); ++i) {
        byKey.insert(BatchRRsetReader::rrsetKey(held[i].name, held[i].type), i);
    }
    std::vector<bool> named(held.size(), false);
    for (const api::RRsetWrite& write : writes) {
        const Named rrset = namedOf(write.name, write.type);
        const auto found = byKey.constFind(BatchRRsetReader::rrsetKey(rrset.name, rrset.mnemonic));
        // Stays at its default when the zone lacks the RRset, so one that was expected to exist
        // shows up as a conflict.
        api::RRsetState onServer;
        if (found != byKey.constEnd()) {
            named[found.value()] = true;
            onServer = held[found.value()].before;
        }
        if (!write.overwrite && !ZoneRRsetStates::sameApartFromSerial(rrset.mnemonic, write.expected, onServer)) {
            result.conflicts.push_back({rrset.name, rrset.mnemonic, write.expected, onServer});
        }
    }
    // An RRset that others added meanwhile would be lost with the zone, and the delete could not give it back.
    for (size_t i = 0; i < held.size(); ++i) {
        // overwrite does not help here, since it belongs to RRsets that were named. If the zone
        // holds SOA, NS and A but only SOA and NS are named, A becomes a conflict with a default
        // state as the expected one.
        if (!named[i]) {
            result.conflicts.push_back({held[i].name, held[i].type, api::RRsetState{}, held[i].before});
        }
    }
    if (!result.conflicts.empty()) {
        return result;
    }
    // Its settings go with it: on record, so that the zone can be made again with them.
    result.applied.settings = ZoneSettingWriter::heldSettings(m_server.getMetadata(m_zoneName));
    // The metadata had to be read before this, as it can no longer be asked for once the zone is
    // gone.
    m_server.deleteZone(m_zoneName);
    result.written = true;
    result.applied.kind = api::AppliedChange::Kind::ZoneDeleted;
    result.applied.zone = zone->name();
    result.applied.when = QDateTime::currentDateTimeUtc();
    result.applied.rrsets = std::move(held);
    return result;
}

}  // namespace component
