/*
 * Carries out the connection's calls against the server, with the work inside guarded() so that a
 * failure message does not show the password. A call typically normalises the zone name, gets the
 * PowerDnsApi that InitConnection stored in the shared settings, and hands over to a loader, saver
 * or writer. Changes made on the server end up in m_changes, including those reported after a
 * failure part way, and TakeAppliedChanges hands them out. GetZoneList also stores its group id,
 * which later calls that may create a zone pass on, so the order of these calls matters.
 */
#include "component/PowerDnsConnection.h"

#include "api/ApiError.h"
#include "component/PowerDnsZone.h"
#include "component/PowerDnsZoneDnssec.h"
#include "component/PowerDnsZoneList.h"
#include "component/search/AddressSearch.h"
#include "component/search/ServerSearch.h"
#include "component/serverapi/PowerDnsApi.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "component/zone/BatchRRsetReader.h"
#include "component/zone/RRsetWriter.h"
#include "component/zone/ZoneLoader.h"
#include "component/zone/ZoneRRsetStates.h"
#include "component/zone/ZoneSaver.h"
#include "component/zone/ZoneSettingWriter.h"
#include "component/zonefile/ZoneImport.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// Passwords this short would blot out ordinary words; they are never put into a message in the first place.
constexpr qsizetype ShortestBlottedPassword = 3;

// Matches code units below 0x20 and 0x7f itself: a line feed (0x0a) or carriage return (0x0d) is
// found, a space (0x20) is not.
bool hasControlCharacters(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

}  // namespace

// These settings start out unshared. The other constructor adopts settings that further
// connections may hold, and then InitConnection on one of them changes the server for all of them.
PowerDnsConnection::PowerDnsConnection() : m_settings(std::make_shared<ConnectionSettings>()) {}

PowerDnsConnection::PowerDnsConnection(std::shared_ptr<ConnectionSettings> settings)
    : m_settings(std::move(settings)) {}

void PowerDnsConnection::InitConnection(const QString& server, qint32 port, const QString& password) {
    guarded([&] {
        // The address is worked out and the password checked before set() is reached, so an
        // exception from either leaves the previous server and password in place.
        ServerAddress address = ServerAddress::fromText(server, port);
        // The password travels in a header line: a line break would let it add headers of its own.
        if (hasControlCharacters(password)) {
            throw api::ApiError(u"The password must not contain line breaks or other control characters."_s);
        }
        m_settings->set(std::make_shared<PowerDnsApi>(std::move(address), password), password);
    });
}

std::shared_ptr<api::_Zone> PowerDnsConnection::NewZone(const QString& name, const QString& nameServer,
                                                        const QString& hostmaster) {
    std::shared_ptr<api::_Zone> zone;
    guarded([&] {
        const QString newName = PowerDnsNaming::zoneName(name);
        // api() is not called here, so a zone can be drafted before InitConnection has run. No
        // server is passed on either, unlike in GetZone.
        zone = std::make_shared<PowerDnsZone>(ZoneSnapshot::createNew(newName, nameServer, hostmaster), m_changes);
    });
    return zone;
}

std::shared_ptr<api::_Zone> PowerDnsConnection::GetZone(const QString& name) {
    std::shared_ptr<api::_Zone> zone;
    guarded([&] {
        const QString wanted = PowerDnsNaming::zoneName(name);
        const auto server = api();
        // Nothing read earlier is used again: others change the zone without a trace we could rely on. The
        // settings and the SOA are read now, the records when they are asked for.
        std::shared_ptr<ZoneSnapshot> snapshot =
            ZoneLoader::load(server->getRRsetsAnswer(wanted, PowerDnsNaming::absoluteName(wanted), u"SOA"_s));
        ZoneLoader::checkName(snapshot->name(), wanted);
        // Only the SOA answer has been loaded so far. This gives the snapshot the server from
        // which it can fetch the remaining records later.
        snapshot->readOnDemand(server);
        ZoneLoader::applyMetadata(*snapshot, server->getMetadata(wanted));
        zone = std::make_shared<PowerDnsZone>(std::move(snapshot), m_changes, server);
    });
    return zone;
}

void PowerDnsConnection::NewZoneFromFile(const QString& name, const QByteArray& fileText) {
    guarded([&] {
        // An out parameter rather than a return value, so that what createZone has recorded here
        // survives an exception and can still be logged in the handler.
        std::optional<api::AppliedChange> created;
        try {
            ZoneImport::createZone(*api(), PowerDnsNaming::zoneName(name), fileText,
                                   QString::number(m_settings->lastGroup()), created);
        } catch (const api::ApiError&) {
            m_changes->add(created);
            throw;
        }
        m_changes->add(created);
    });
}

std::shared_ptr<api::_ZoneList> PowerDnsConnection::GetZoneList(qint32 groupId) {
    std::shared_ptr<api::_ZoneList> list;
    guarded([&] {
        list = std::make_shared<PowerDnsZoneList>(api()->listZones(), groupId);
        // Reached only when the listing succeeded; after a failure new zones still go to the group
        // listed before.
        m_settings->setLastGroup(groupId);
    });
    return list;
}

void PowerDnsConnection::DeleteZone(const QString& name) {
    guarded([&] {
        const QString zoneName = PowerDnsNaming::zoneName(name);
        const auto server = api();
        // The zone as it is just before it goes, so that it can be made again. A zone that cannot be read is not
        // deleted: its delete could not be taken back.
        const std::shared_ptr<ZoneSnapshot> zone = ZoneLoader::load(server->getZone(zoneName));
        ZoneLoader::checkName(zone->name(), zoneName);
        api::AppliedChange deleted;
        deleted.kind = api::AppliedChange::Kind::ZoneDeleted;
        deleted.zone = zone->name();
        deleted.rrsets = ZoneRRsetStates::deleted(*zone);
        // The metadata has to be read while the zone still exists. If this read throws, the zone
        // is not deleted.
        deleted.settings = ZoneSettingWriter::heldSettings(server->getMetadata(zoneName));
        server->deleteZone(zoneName);
        deleted.when = QDateTime::currentDateTimeUtc();
        // Logged only after deleteZone() has returned, so a refused delete leaves no entry that
        // could be taken back by mistake.
        m_changes->add(deleted);
    });
}

void PowerDnsConnection::UpdateZone(const std::shared_ptr<api::_Zone>& zone, qint32 /*mode: every mode saves all*/) {
    guarded([&] {
        // The cast yields null for a null pointer as well as for a zone object of another class,
        // so both end in the error below.
        const auto ours = std::dynamic_pointer_cast<PowerDnsZone>(zone);
        if (!ours) {
            throw api::ApiError(u"This zone object was not made by this component and cannot be saved by it."_s);
        }
        ZoneSaver saver(*api(), *ours->snapshot());
        // Reset before saving, so that the count of an earlier save does not linger if save() ends
        // in an exception other than ApiError, which the handler below does not catch.
        ours->noteWriteAttempts(0);
        try {
            saver.save(QString::number(m_settings->lastGroup()));
        } catch (const api::ApiError&) {
            ours->noteWriteAttempts(saver.writeAttempts());
            // Some writes may have reached the server before the failure. They are logged before
            // the error goes on, or the caller could not learn of them from TakeAppliedChanges.
            m_changes->add(saver.applied());
            throw;
        }
        ours->noteWriteAttempts(saver.writeAttempts());
        m_changes->add(saver.applied());
    });
}

api::SearchResult PowerDnsConnection::Search(const api::SearchQuery& query) {
    api::SearchResult result;
    guarded([&] { result = ServerSearch::search(*api(), query); });
    return result;
}

api::SearchResult PowerDnsConnection::FindAddress(const QString& address, qint32 maxResults,
                                                  std::optional<qint32> groupId) {
    api::SearchResult result;
    guarded([&] { result = AddressSearch::find(*api(), address, maxResults, groupId); });
    return result;
}

std::shared_ptr<api::_ZoneDnssec> PowerDnsConnection::GetZoneDnssec(const QString& name) {
    std::shared_ptr<api::_ZoneDnssec> dnssec;
    guarded([&] {
        const QString wanted = PowerDnsNaming::zoneName(name);
        const auto server = api();
        // The zone's own spelling of its name, and a clear failure now for a zone the server does not hold.
        const QJsonObject settings = server->getZoneSettings(wanted);
        // An answer whose name is absent or not a string gives an empty string here, not an error;
        // checkName gets it next. Otherwise "example.org." becomes "example.org".
        const QString served = PowerDnsNaming::withoutTrailingDot(settings.value(u"name"_s).toString());
        ZoneLoader::checkName(served, wanted);
        dnssec = std::make_shared<PowerDnsZoneDnssec>(server, served);
    });
    return dnssec;
}

// Throws instead of returning null, so callers dereference the result without a check. A caller
// that keeps the pointer holds on to that server even if InitConnection stores another one
// meanwhile.
std::shared_ptr<PowerDnsApi> PowerDnsConnection::api() const {
    auto server = m_settings->api();
    if (!server) {
        throw api::ApiError(u"No server has been given yet: connect to a server first."_s);
    }
    return server;
}

// Catches only ApiError; other exceptions pass through untouched. The original error is rethrown
// as it is when the stored password has fewer than three characters or does not occur in the
// message. The length test also covers an empty password, which contains() would find in any text.
void PowerDnsConnection::guarded(const std::function<void()>& call) const {
    try {
        call();
    } catch (const api::ApiError& error) {
        const QString password = m_settings->password();
        if (password.size() < ShortestBlottedPassword || !error.message().contains(password)) {
            throw;
        }
        QString message = error.message();
        // Replaces all occurrences, with eight asterisks whatever the password's length, so the
        // length does not show either. With the password "abc", "login abc failed" becomes "login
        // ******** failed".
        message.replace(password, u"********"_s);
        throw error.retold(message);
    }
}

// Touches only the local log, so it works without a server having been given.
std::vector<api::AppliedChange> PowerDnsConnection::TakeAppliedChanges() {
    return m_changes->take();
}

std::vector<api::RRsetState> PowerDnsConnection::ReadRRsets(
    const QString& zone, const std::vector<std::pair<QString, QString>>& nameAndType) {
    std::vector<api::RRsetState> states;
    guarded([&] { states = RRsetWriter(*api(), PowerDnsNaming::zoneName(zone)).read(nameAndType); });
    return states;
}

api::RRsetWriteResult PowerDnsConnection::WriteRRsets(const QString& zone, const std::vector<api::RRsetWrite>& writes,
                                                      const std::vector<api::SettingWrite>& settings, ZoneFate fate) {
    api::RRsetWriteResult result;
    guarded([&] {
        // Declared outside the try block so that the handler can still ask it what took hold
        // before the failure.
        RRsetWriter writer(*api(), PowerDnsNaming::zoneName(zone));
        try {
            // Only Create passes the last listed group, as the zone is new. Delete takes no
            // settings, so the settings argument has no effect there.
            switch (fate) {
                case ZoneFate::Keep:
                    result = writer.write(writes, settings);
                    break;
                case ZoneFate::Create:
                    result = writer.create(writes, settings, QString::number(m_settings->lastGroup()));
                    break;
                case ZoneFate::Delete:
                    result = writer.remove(writes);
                    break;
            }
        } catch (const api::ApiError&) {
            m_changes->add(writer.heldAfterFailure());
            throw;
        }
        // A result that was not written, or that changed neither RRsets nor settings, adds no
        // entry. One changed setting with no RRsets is enough for one.
        if (result.written && (!result.applied.rrsets.empty() || !result.applied.settings.empty())) {
            m_changes->add(result.applied);
        }
    });
    return result;
}

}  // namespace component
