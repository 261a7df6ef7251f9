/*
 * Stands in for the server component in tests, answering its calls from zones held in memory.
 * Component calls go through enter, which takes the lock and passes the call on for the log, then
 * work on the zones in the shared state, leaving the rules to the Fake...Rules classes. Zones are
 * handed out as snapshots, and edits reach the stored zones when UpdateZone is called. Changes to
 * stored zones pile up in the state's applied list until TakeAppliedChanges fetches them. The
 * seeding and inspecting methods go to the state directly, so they leave neither log entries nor
 * applied changes.
 */
#include "FakeComponent.h"

#include "FakeCallText.h"
#include "FakeChangeRules.h"
#include "FakeDnssecRules.h"
#include "FakeSearchRules.h"
#include "FakeServerRules.h"
#include "FakeState.h"
#include "FakeZoneDnssecObject.h"
#include "FakeZoneListObject.h"
#include "FakeZoneObject.h"
#include "api/ApiError.h"
#include "api/ClassIds.h"
#include "platform/ComRuntime.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

// The state is shared, as the zone, zone list and DNSSEC objects handed out are given the same
// pointer and so work on the same zones.
FakeComponent::FakeComponent() : m_state(std::make_shared<FakeState>()) {}

FakeComponent::~FakeComponent() = default;

// Registers the fake under the connection's class id, so code that looks for the running component
// finds this one. The returned pointer lets the test seed and inspect it; pair the call with
// uninstall, or the registration outlives the test.
std::shared_ptr<FakeComponent> FakeComponent::install() {
    auto fake = std::make_shared<FakeComponent>();
    platform::ComRuntime::registerRunningObject(api::CLASS_Connection, fake);
    return fake;
}

void FakeComponent::uninstall() {
    platform::ComRuntime::revokeRunningObject(api::CLASS_Connection);
}

// The returned lock must be kept in a named variable until the method ends, since pointers into
// the zones are valid only while it is held. Text is what calls() shows, and isWrite decides
// whether writes() lists it too.
std::unique_lock<std::mutex> FakeComponent::enter(const QString& operation, const QString& text, bool isWrite) {
    return m_state->enter(QStringLiteral("Connection"), QStringLiteral("Connection"), operation, text, isWrite);
}

void FakeComponent::InitConnection(const QString& server, qint32 port, const QString& password) {
    // The password stays out of the log; initPassword() tells a test what arrived.
    const QString shownPassword = password.isEmpty() ? QString() : QStringLiteral("***");
    // An empty password is logged as empty and any other as three asterisks, so the log still
    // tells whether one was given. The fields are set after enter, so a call made to fail there
    // leaves them as they were.
    auto lock =
        enter(QStringLiteral("InitConnection"),
              fakeCallText(QStringLiteral("InitConnection"), {server, QString::number(port), shownPassword}), true);
    ++m_state->initCount;
    m_state->initServer = server;
    m_state->initPort = port;
    m_state->initPassword = password;
}

// Stores nothing: the new zone exists only in the returned object's snapshot until UpdateZone
// saves it. Even so, the call is logged as a write.
std::shared_ptr<api::_Zone> FakeComponent::NewZone(const QString& name, const QString& nameServer,
                                                   const QString& hostmaster) {
    auto lock =
        enter(QStringLiteral("NewZone"), fakeCallText(QStringLiteral("NewZone"), {name, nameServer, hostmaster}), true);
    // Like the component, a zone that exists already is found out by the save that would create it.
    auto snapshot = std::make_shared<FakeZoneSnapshot>();
    snapshot->isNew = true;
    FakeZoneContent& zone = snapshot->content;
    zone.name = FakeServerRules::zoneName(name);
    // The call carries no group, so the zone joins the one last asked for with GetZoneList.
    zone.group = m_state->lastListedGroup;
    zone.nameServer = nameServer;
    zone.hostmaster = hostmaster;
    // The change rules read these values by position: name server at 0, hostmaster at 1, serial at
    // 2 and minimum TTL at 6, so order and number must stay.
    zone.records.push_back(
        FakeRecordContent{zone.name,
                          QStringLiteral("SOA"),
                          zone.defaultTtl,
                          QString(),
                          {nameServer, hostmaster, QStringLiteral("1"), QStringLiteral("10800"), QStringLiteral("3600"),
                           QStringLiteral("604800"), QString::number(zone.minimumTtl)}});
    zone.records.push_back(
        FakeRecordContent{zone.name, QStringLiteral("NS"), zone.defaultTtl, QString(), {nameServer}});
    // One entry per record, left as default-made because none of them was read from the server. It
    // has to be sized after the records are added.
    snapshot->asRead.resize(zone.records.size());
    return std::make_shared<FakeZoneObject>(m_state, snapshot);
}

// The object gets a snapshot, not the stored zone, so its edits stay its own until UpdateZone. The
// pointer found here is used only while the lock is held.
std::shared_ptr<api::_Zone> FakeComponent::GetZone(const QString& name) {
    auto lock = enter(QStringLiteral("GetZone"), fakeCallText(QStringLiteral("GetZone"), {name}), false);
    const FakeZoneContent* zone = m_state->findZone(FakeServerRules::zoneName(name));
    if (!zone) {
        throw api::ApiError(missingZoneMessage(FakeServerRules::zoneName(name)));
    }
    return std::make_shared<FakeZoneObject>(m_state,
                                            std::make_shared<FakeZoneSnapshot>(FakeServerRules::snapshotOf(*zone)));
}

// The fake reads no master files.
void FakeComponent::NewZoneFromFile(const QString& name, const QByteArray& /*fileText*/) {
    // The call is logged as a write before it fails, so a test can still see that it was tried;
    // the file's text is not in the log.
    auto lock = enter(QStringLiteral("NewZoneFromFile"), fakeCallText(QStringLiteral("NewZoneFromFile"), {name}), true);
    throw api::ApiError(u"The fake component makes no zones from files"_s);
}

std::shared_ptr<api::_ZoneList> FakeComponent::GetZoneList(qint32 groupId) {
    auto lock = enter(QStringLiteral("GetZoneList"),
                      fakeCallText(QStringLiteral("GetZoneList"), {QString::number(groupId)}), false);
    // Remembered because NewZone and WriteRRsets with fate Create put their zone in this group.
    // Listing another group in between changes where such a zone ends up.
    m_state->lastListedGroup = groupId;
    std::vector<FakeZoneContent> listed;
    std::copy_if(m_state->zones.begin(), m_state->zones.end(), std::back_inserter(listed),
                 [groupId](const FakeZoneContent& zone) { return zone.group == groupId; });
    // The list holds copies, so sorting it leaves the stored order alone. Names are compared
    // without regard to case, and the stable sort keeps equal ones in stored order.
    std::stable_sort(listed.begin(), listed.end(), [](const FakeZoneContent& a, const FakeZoneContent& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return std::make_shared<FakeZoneListObject>(m_state, groupId, std::move(listed));
}

void FakeComponent::DeleteZone(const QString& name) {
    auto lock = enter(QStringLiteral("DeleteZone"), fakeCallText(QStringLiteral("DeleteZone"), {name}), true);
    const QString zoneName = FakeServerRules::zoneName(name);
    const auto zone = std::find_if(m_state->zones.begin(), m_state->zones.end(), [&](const FakeZoneContent& stored) {
        return stored.name.compare(zoneName, Qt::CaseInsensitive) == 0;
    });
    if (zone == m_state->zones.end()) {
        throw api::ApiError(missingZoneMessage(zoneName));
    }
    // Taken before the erase, while the zone can still be read. A zone with neither RRsets nor
    // settings yields no change and is erased without an entry.
    if (const auto deleted = FakeChangeRules::changeOf(&*zone, nullptr)) {
        m_state->applied.push_back(*deleted);
    }
    m_state->zones.erase(zone);
}

// Saves a zone object's snapshot, as a new zone or over the stored one. The mode has no effect
// here beyond its place in the log.
void FakeComponent::UpdateZone(const std::shared_ptr<api::_Zone>& zone, qint32 mode) {
    auto lock =
        enter(QStringLiteral("UpdateZone"), fakeCallText(QStringLiteral("UpdateZone"), {QString::number(mode)}), true);
    // Only objects made by this fake carry a snapshot to save; a null pointer or another
    // implementation of the interface ends in the error below.
    const auto zoneObject = std::dynamic_pointer_cast<FakeZoneObject>(zone);
    if (!zoneObject) {
        throw api::ApiError(QStringLiteral("UpdateZone needs a zone object of this component"));
    }
    FakeZoneSnapshot& snapshot = *zoneObject->snapshot();
    FakeZoneContent* stored = m_state->findZone(snapshot.content.name);
    // Cleared first, so that a save that throws or writes nothing from here on reads as 0
    // attempts; the configured number is set after success.
    snapshot.writeAttempts = 0;
    if (snapshot.isNew) {
        if (stored) {
            throw api::ApiError(u"The zone " + snapshot.content.name + u" already exists on the server.",
                                api::ApiError::Outcome::Refused);
        }
        // Checked before the zone is added, so a name that fails the check leaves the stored zones
        // untouched.
        FakeServerRules::checkNamesInZone(snapshot);
        m_state->zones.push_back(snapshot.committed());
        if (const auto created = FakeChangeRules::changeOf(nullptr, &m_state->zones.back())) {
            m_state->applied.push_back(*created);
        }
        // The snapshot takes over the zone as stored. The removed indexes referred to the former
        // record list and must go with it, and clearing isNew makes the next save an update
        // instead of a second creation, which would be refused.
        snapshot.content = m_state->zones.back();
        snapshot.removedIndexes.clear();
        snapshot.isNew = false;
        FakeServerRules::markSaved(snapshot, m_state->zones.back());
        snapshot.writeAttempts = m_state->writeAttempts;
        return;
    }
    if (!stored) {
        throw api::ApiError(missingZoneMessage(snapshot.content.name));
    }
    // Like the component, the zone object's handles stay on their records: removed ones keep their places there.
    const FakeZoneContent before = *stored;
    // applySave alters the stored zone in place, which is why the copy above is taken first. Only
    // when it returns true is the change recorded and the snapshot marked as saved.
    if (FakeServerRules::applySave(snapshot, *stored)) {
        if (const auto change = FakeChangeRules::changeOf(&before, stored)) {
            m_state->applied.push_back(*change);
        }
        FakeServerRules::markSaved(snapshot, *stored);
        snapshot.writeAttempts = m_state->writeAttempts;
    }
}

std::shared_ptr<api::_ZoneDnssec> FakeComponent::GetZoneDnssec(const QString& name) {
    auto lock = enter(QStringLiteral("GetZoneDnssec"), fakeCallText(QStringLiteral("GetZoneDnssec"), {name}), false);
    const FakeZoneContent* zone = m_state->findZone(FakeServerRules::zoneName(name));
    if (!zone) {
        throw api::ApiError(missingZoneMessage(FakeServerRules::zoneName(name)));
    }
    // Passes on the name as stored, not as the caller spelled it, and no copy of the zone.
    return std::make_shared<FakeZoneDnssecObject>(m_state, zone->name);
}

// Looks through the stored zones, so edits not yet saved with UpdateZone are not found. The log
// shows the search text alone, not the query's other settings.
api::SearchResult FakeComponent::Search(const api::SearchQuery& query) {
    auto lock = enter(QStringLiteral("Search"), fakeCallText(QStringLiteral("Search"), {query.text}), false);
    return FakeSearchRules::search(m_state->zones, query);
}

// The limit and the group go to the search but not into the log, so a test cannot check them
// through calls().
api::SearchResult FakeComponent::FindAddress(const QString& address, qint32 maxResults, std::optional<qint32> groupId) {
    auto lock = enter(QStringLiteral("FindAddress"), fakeCallText(QStringLiteral("FindAddress"), {address}), false);
    return FakeSearchRules::findAddress(m_state->zones, address, maxResults, groupId);
}

// FakeChangeRules::remove words its own error the same way; change both together, or deleting a
// missing zone reads differently by the path taken.
QString FakeComponent::missingZoneMessage(const QString& name) {
    return u"The zone " + name + u" does not exist on the server.";
}

// The caller must hold the mutex and use the reference only while it does, as adding or erasing
// zones can move them. An unknown name throws, so a misspelled zone shows up in the test's setup.
FakeZoneContent& FakeComponent::seededZone(const QString& name) {
    FakeZoneContent* zone = m_state->findZone(name);
    if (!zone) {
        throw api::ApiError(u"Seeding an unknown zone: " + name);
    }
    return *zone;
}

void FakeComponent::addZone(const QString& name, qint32 group, bool secondary, const QString& primaryIp) {
    std::lock_guard lock(m_state->mutex);
    FakeZoneContent zone;
    zone.name = name;
    zone.group = group;
    zone.secondary = secondary;
    zone.primaryIp = primaryIp;
    zone.nameServer = u"ns1." + name;
    zone.hostmaster = u"hostmaster@" + name;
    m_state->zones.push_back(std::move(zone));
}

// Copies the zone's names and TTLs as they are at this moment. Call setZoneTtls and
// setZoneServerNames before it, since they do not touch records that are already there.
void FakeComponent::addSoaAndNs(const QString& zoneName) {
    std::lock_guard lock(m_state->mutex);
    FakeZoneContent& zone = seededZone(zoneName);
    zone.records.push_back(
        FakeRecordContent{zone.name,
                          QStringLiteral("SOA"),
                          zone.defaultTtl,
                          QString(),
                          {zone.nameServer, zone.hostmaster, QStringLiteral("1"), QStringLiteral("10800"),
                           QStringLiteral("3600"), QStringLiteral("604800"), QString::number(zone.minimumTtl)}});
    zone.records.push_back(
        FakeRecordContent{zone.name, QStringLiteral("NS"), zone.defaultTtl, QString(), {zone.nameServer}});
}

// Appends the record just as given: no sorting, no check against the zone's other records and no
// raised serial.
void FakeComponent::addRecord(const QString& zoneName, const QString& name, const QString& type, qint32 ttl,
                              const QString& comment, const QStringList& values) {
    std::lock_guard lock(m_state->mutex);
    seededZone(zoneName).records.push_back(FakeRecordContent{name, type, ttl, comment, values});
}

void FakeComponent::setZoneComments(const QString& zoneName, const QString& comments) {
    std::lock_guard lock(m_state->mutex);
    seededZone(zoneName).comments = comments;
}

void FakeComponent::setZonePresigned(const QString& zoneName, bool presigned) {
    std::lock_guard lock(m_state->mutex);
    seededZone(zoneName).presigned = presigned;
}

// Marks the default TTL as stored, so it counts as a setting of the zone from now on, even when
// the value equals the built-in default.
void FakeComponent::setZoneTtls(const QString& zoneName, qint32 defaultTtl, qint32 minimumTtl) {
    std::lock_guard lock(m_state->mutex);
    FakeZoneContent& zone = seededZone(zoneName);
    zone.defaultTtl = defaultTtl;
    zone.defaultTtlStored = true;
    zone.minimumTtl = minimumTtl;
}

void FakeComponent::setZoneServerNames(const QString& zoneName, const QString& nameServer, const QString& hostmaster) {
    std::lock_guard lock(m_state->mutex);
    FakeZoneContent& zone = seededZone(zoneName);
    zone.nameServer = nameServer;
    zone.hostmaster = hostmaster;
}

// The number that a successful UpdateZone reports in the zone object's snapshot; saves already
// made keep theirs.
void FakeComponent::setWriteAttempts(qint32 attempts) {
    std::lock_guard lock(m_state->mutex);
    m_state->writeAttempts = attempts;
}

// The three methods for planning failures differ in two arguments: the number of calls let through
// first, and whether the failure stays. Here they are 0 and false, in failAlways 0 and true, in
// failAfter the given count and false.
void FakeComponent::failNext(const QString& operation, const QString& message, api::ApiError::Kind kind) {
    m_state->addFailure(operation, message, 0, false, kind);
}

void FakeComponent::failAlways(const QString& operation, const QString& message) {
    m_state->addFailure(operation, message, 0, true);
}

void FakeComponent::failAfter(const QString& operation, int passingCalls, const QString& message) {
    m_state->addFailure(operation, message, passingCalls, false);
}

void FakeComponent::clearFailures() {
    m_state->clearFailures();
}

void FakeComponent::setDelay(const QString& operation, int milliseconds) {
    m_state->setDelay(operation, milliseconds);
}

QStringList FakeComponent::calls() const {
    std::lock_guard lock(m_state->mutex);
    QStringList texts;
    for (const FakeState::Call& call : m_state->calls) {
        texts << call.text;
    }
    return texts;
}

// Goes by the flag each method gives to enter, not by what was changed: NewZone and InitConnection
// are listed, GetZoneList is not.
QStringList FakeComponent::writes() const {
    std::lock_guard lock(m_state->mutex);
    QStringList texts;
    for (const FakeState::Call& call : m_state->calls) {
        if (call.isWrite) {
            texts << call.text;
        }
    }
    return texts;
}

// Puts the target before each text, as in "Connection.GetZone(example.com)" for a call on the
// component itself.
QStringList FakeComponent::detailedCalls() const {
    std::lock_guard lock(m_state->mutex);
    QStringList texts;
    for (const FakeState::Call& call : m_state->calls) {
        texts << call.target + u'.' + call.text;
    }
    return texts;
}

// Matches the start of the text, so "GetZone" also counts GetZoneList and GetZoneDnssec; pass
// "GetZone(" to count that call alone.
int FakeComponent::countCalls(const QString& prefix) const {
    std::lock_guard lock(m_state->mutex);
    return static_cast<int>(std::count_if(m_state->calls.begin(), m_state->calls.end(),
                                          [&](const FakeState::Call& call) { return call.text.startsWith(prefix); }));
}

void FakeComponent::clearCalls() {
    std::lock_guard lock(m_state->mutex);
    m_state->calls.clear();
}

QStringList FakeComponent::zoneNames() const {
    std::lock_guard lock(m_state->mutex);
    QStringList names;
    for (const FakeZoneContent& zone : m_state->zones) {
        names << zone.name;
    }
    return names;
}

// Returns a copy, which the test can examine after the lock is released and which later calls do
// not change.
std::optional<FakeZoneContent> FakeComponent::zone(const QString& name) const {
    std::lock_guard lock(m_state->mutex);
    const FakeZoneContent* found = m_state->findZone(name);
    return found ? std::optional<FakeZoneContent>(*found) : std::nullopt;
}

// An unknown zone and one without records both give an empty list; use zone() to tell them apart.
std::vector<FakeRecordContent> FakeComponent::records(const QString& zoneName) const {
    std::lock_guard lock(m_state->mutex);
    const FakeZoneContent* found = m_state->findZone(zoneName);
    return found ? found->records : std::vector<FakeRecordContent>{};
}

// Worked out from the stored zone at the time of the call, so ask again after a change.
std::optional<api::ZoneDnssec> FakeComponent::dnssec(const QString& zoneName) const {
    std::lock_guard lock(m_state->mutex);
    const FakeZoneContent* found = m_state->findZone(zoneName);
    return found ? std::optional<api::ZoneDnssec>(FakeDnssecRules::stateOf(*found)) : std::nullopt;
}

int FakeComponent::initCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->initCount;
}

QString FakeComponent::initServer() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->initServer;
}

qint32 FakeComponent::initPort() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->initPort;
}

QString FakeComponent::initPassword() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->initPassword;
}

// Bookkeeping of the component, not a call to its server: neither logged nor made to fail.
std::vector<api::AppliedChange> FakeComponent::TakeAppliedChanges() {
    std::lock_guard lock(m_state->mutex);
    // Hands the list over and leaves an empty one in a single step under the lock, so each change
    // is delivered once and none is lost in between.
    return std::exchange(m_state->applied, {});
}

// Answers with one state per pair, in the order asked. A missing zone throws, whereas a missing
// RRset comes back as a state that does not exist.
std::vector<api::RRsetState> FakeComponent::ReadRRsets(const QString& zone,
                                                       const std::vector<std::pair<QString, QString>>& nameAndType) {
    auto lock = enter(QStringLiteral("ReadRRsets"), fakeCallText(QStringLiteral("ReadRRsets"), {zone}), false);
    const FakeZoneContent* stored = m_state->findZone(FakeServerRules::zoneName(zone));
    if (!stored) {
        throw api::ApiError(missingZoneMessage(FakeServerRules::zoneName(zone)));
    }
    return FakeChangeRules::read(*stored, nameAndType);
}

api::RRsetWriteResult FakeComponent::WriteRRsets(const QString& zone, const std::vector<api::RRsetWrite>& writes,
                                                 const std::vector<api::SettingWrite>& settings, ZoneFate fate) {
    // Indexed by the number of the fate, so the order must match ZoneFate. Keeping a zone with two
    // writes is logged as "WriteRRsets(example.com,2,Keep)".
    static const QStringList FateNames = {QStringLiteral("Keep"), QStringLiteral("Create"), QStringLiteral("Delete")};
    auto lock = enter(QStringLiteral("WriteRRsets"),
                      fakeCallText(QStringLiteral("WriteRRsets"),
                                   {zone, QString::number(writes.size()), FateNames.value(static_cast<int>(fate))}),
                      true);
    const QString zoneName = FakeServerRules::zoneName(zone);
    api::RRsetWriteResult result;
    if (fate == ZoneFate::Create) {
        // Like NewZone, this uses the group last listed, as the call names none.
        result = FakeChangeRules::create(m_state->zones, zoneName, m_state->lastListedGroup, writes, settings);
    } else if (fate == ZoneFate::Delete) {
        result = FakeChangeRules::remove(m_state->zones, zoneName, writes);
    } else {
        // Only this branch needs the zone looked up here; create and remove search the list
        // themselves, because they add to it or erase from it.
        FakeZoneContent* stored = m_state->findZone(zoneName);
        if (!stored) {
            throw api::ApiError(missingZoneMessage(zoneName));
        }
        result = FakeChangeRules::keep(*stored, writes, settings);
    }
    // Conflicts are returned, not thrown, so a refused write must be kept out of the list here, as
    // must one that found everything already as wanted.
    if (result.written && (!result.applied.rrsets.empty() || !result.applied.settings.empty())) {
        m_state->applied.push_back(result.applied);
    }
    return result;
}
