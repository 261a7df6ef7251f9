/*
 * Carries out the operations on the server through Connection and mirrors the zones in Zones.
 * Calls to the server run inside guarded(), which turns exceptions into false and a message, and
 * marks the link as lost when the failure is of that kind. Connect() supplies the address, port
 * and password that the connection is initialised with. Zones in the list point back to
 * Connection, so they must not outlive this object.
 */
#include "model/TDnsObj.h"

#include "api/ApiError.h"
#include "platform/ComError.h"
#include "platform/ControlTrim.h"
#include "platform/StrictInt32.h"

#include <exception>
#include <optional>

namespace {

// The component's message for its own errors (and the platform's); what() for anything else.
QString errorText(const std::exception& error) {
    // A ComError carries its message as a QString; what() gives only bytes, which are read here in
    // the local encoding.
    if (const auto* comError = dynamic_cast<const platform::ComError*>(&error)) {
        return comError->message();
    }
    return QString::fromLocal8Bit(error.what());
}

constexpr qint32 LowestPort = 2;
constexpr qint32 HighestPort = 65534;

}  // namespace

TDnsObj::TDnsObj() {
    IpPattern.setModifierI(true);
}

TDnsObj::~TDnsObj() {
    // The zones hold pointers to Connection, so they are freed while it still exists.
    ClearZones();
}

void TDnsObj::reportFailure(const QString& prefix, const QString& errorMessage, api::ApiError::Kind kind) {
    LastMessage = prefix + errorMessage;
    CheckConnectionLost(kind);
}

bool TDnsObj::refuseConnect(const QString& message) {
    LastMessage = message;
    LinkState = 1;
    return false;
}

bool TDnsObj::Connect(const QString& server, const QString& port, const QString& password) {
    Server = server;
    Port = port;
    Password = password;

    IpPattern.setExpression(QStringLiteral("\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}"));
    if (!IpPattern.Exec(Server)) {
        return refuseConnect(QStringLiteral("Wrong IP for connect to DNS server!"));
    }
    const std::optional<qint32> portValue = platform::strictInt32(Port);
    if (!portValue) {
        return refuseConnect(QStringLiteral("Wrong PORT for connect to DNS server! Please use only numbers."));
    }
    // Both bounds are themselves accepted: 2 and 65534 pass, 1 and 65535 are refused.
    if (*portValue < LowestPort || *portValue > HighestPort) {
        return refuseConnect(QStringLiteral("Wrong value PORT for connect to DNS server!"));
    }

    // Connect() takes no arguments, so InitConnection() has to come first to hand over the data.
    const bool done = guarded(QStringLiteral("DnsObj.Connect.VarnelApi: "), [&] {
        Connection.InitConnection(Server, *portValue, Password);
        Connection.Connect();
    });
    if (!done) {
        return false;
    }
    LastMessage = QStringLiteral("Initialized connection info");
    LinkState = 2;
    Connected = true;
    return true;
}

void TDnsObj::Disconnect() {
    Connection.Disconnect();
    Connected = false;
}

bool TDnsObj::GetAllZone() {
    std::shared_ptr<api::_ZoneList> list;
    // The list is fetched before anything is cleared: if this call fails, the old zones and the
    // generation stay as they were.
    if (!guarded(QStringLiteral("DnsObj.GetAllZone.VarnelApi: "), [&] { list = Connection.GetZoneList(GroupId); })) {
        return false;
    }
    Connected = true;
    const bool listed = guarded(QStringLiteral("DnsObj.GetAllZone.GetOneZone.VarnelApi: "), [&] {
        // From here on the old zone objects are gone. An exception in the loop leaves Zones with
        // the entries appended before it.
        ClearZones();
        const qint32 count = list->get_Count();
        for (qint32 i = 0; i < count; ++i) {
            appendListedZone(*list, i);
        }
    });
    if (!listed) {
        return false;
    }
    Connected = true;
    return true;
}

void TDnsObj::appendListedZone(api::_ZoneList& list, qint32 index) {
    // The item is fetched anew for every read, as the component expects of its callers.
    auto zone = std::make_unique<TDnsZone>();
    zone->SetZoneName(list.get_Item(index)->get_Name());
    zone->SetPrimaryIp(list.get_Item(index)->get_PrimaryIp());
    zone->SetSecondary(list.get_Item(index)->get_Secondary() != 0);
    zone->Dnssec = list.get_Item(index)->get_Dnssec() != 0;
    zone->Connection = &Connection;
    // Set after the setters, so that the state ends as Listed whatever they did to it.
    zone->ZoneState = TZoneState::Listed;
    Zones.append(list.get_Item(index)->get_Name(), std::move(zone));
}

bool TDnsObj::CreateZone(const QString& zoneName, const QString& ip) {
    if (platform::trimControlCharacters(zoneName).isEmpty()) {
        return false;
    }
    return guarded(QStringLiteral("DnsObj.CreateZone.VarnelApi: "), [&] {
        const std::shared_ptr<api::_Zone> created =
            Connection.NewZone(zoneName, u"ns1." + zoneName, u"hostmaster@" + zoneName);
        api::FirstSixValues addressOnly;
        addressOnly[0] = ip;
        created->get_Records()->Add(u"ns1." + zoneName, QStringLiteral("A"), addressOnly);
        // The record was added to the object that NewZone() returned; this call passes that object
        // on to be written. An exception after it leaves the zone out of Zones although the update
        // has already gone through.
        Connection.UpdateZone(created, api::UpdateAllChanges);

        // Read back from the server, so that the local zone holds the server's values rather than
        // the ones sent.
        auto zone = zoneFromServer(zoneName);
        zone->Connection = &Connection;
        zone->ZoneState = TZoneState::Created;
        zone->GetRecords();
        Zones.append(zoneName, std::move(zone));
        Connected = true;
    });
}

bool TDnsObj::CreateZoneFromFile(const QString& zoneName, const QByteArray& fileText) {
    return guarded(QStringLiteral("DnsObj.CreateZoneFromFile.VarnelApi: "), [&] {
        Connection.NewZoneFromFile(zoneName, fileText);
        auto zone = zoneFromServer(zoneName);
        zone->Connection = &Connection;
        zone->ZoneState = TZoneState::Created;
        // Copied before the move: the order in which arguments are evaluated is not fixed, so
        // reading zone->ZoneName in the append() call could meet an emptied pointer.
        const QString created = zone->ZoneName;  // as the server spells it
        Zones.append(created, std::move(zone));
    });
}

// Fills in only the zone's own properties. The caller still has to set Connection and ZoneState,
// and load the records if it wants them.
std::unique_ptr<TDnsZone> TDnsObj::zoneFromServer(const QString& zoneName) {
    const std::shared_ptr<api::_Zone> fresh = Connection.GetZone(zoneName);
    auto zone = std::make_unique<TDnsZone>();
    zone->SetZoneName(fresh->get_Name());
    zone->SetComments(fresh->get_Comments());
    zone->SetDefaultTtl(fresh->get_DefaultTtl());
    zone->SetMinimumTtl(fresh->get_MinimumTtl());
    zone->SetNameServer(fresh->get_NameServer());
    zone->SetHostmaster(fresh->get_Hostmaster());
    zone->SetPrimaryIp(fresh->get_PrimaryIp());
    // Derived here from the primary's address: a zone that has one counts as secondary.
    // appendListedZone() reads the server's flag instead.
    zone->SetSecondary(!zone->PrimaryIp.isEmpty());
    return zone;
}

bool TDnsObj::RemoveZone(const QString& zoneName) {
    return guarded(QStringLiteral("DnsObj.RemoveZone.VarnelApi: "), [&] {
        // The server goes first: if it refuses, the exception skips the removal below and the
        // local zone stays. A zone missing from the local list is no error.
        Connection.DeleteZone(zoneName);
        if (const int index = Zones.indexOfName(zoneName); index >= 0) {
            Zones.removeAt(index);
        }
        Connected = true;
    });
}

void TDnsObj::ClearZones() {
    Zones.clear();
    // Goes up even when the list was already empty. RemoveZone() frees a single zone without
    // raising it, so an unchanged generation does not prove that a given zone object still exists.
    ++m_zoneListGeneration;
}

// By the kind, not by the words: a message may be translated, or quote a server's text that holds any words.
void TDnsObj::CheckConnectionLost(api::ApiError::Kind kind) {
    // Other kinds leave both fields alone, since a server that refuses a request is still
    // connected.
    if (kind == api::ApiError::Kind::CannotConnect) {
        Connected = false;
        LinkState = 1;
    }
}

bool TDnsObj::guarded(const QString& prefix, const std::function<void()>& operation) {
    try {
        operation();
        return true;
    } catch (const api::ApiError& error) {
        // Only ApiError carries a kind, so only this branch can mark the connection as lost; the
        // other two pass Failed.
        reportFailure(prefix, error.message(), error.kind());
    } catch (const std::exception& error) {
        reportFailure(prefix, errorText(error), api::ApiError::Kind::Failed);
    } catch (...) {
        reportFailure(prefix, QStringLiteral("Unknown error"), api::ApiError::Kind::Failed);
    }
    return false;
}
