#include "PowerDnsConnection.h"

#include "PowerDnsZone.h"
#include "PowerDnsZoneList.h"
#include "ZoneLoader.h"
#include "ZoneSaver.h"
#include "api/ApiError.h"

using namespace Qt::StringLiterals;

namespace component {

namespace {

// Passwords this short would blot out ordinary words; they are never put into a message in the first place.
constexpr qsizetype ShortestBlottedPassword = 3;

bool hasControlCharacters(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

}  // namespace

void PowerDnsConnection::InitConnection(const QString& server, qint32 port, const QString& password) {
    guarded([&] {
        ServerAddress address = ServerAddress::fromText(server, port);
        // The password travels in a header line: a line break would let it add headers of its own.
        if (hasControlCharacters(password)) {
            throw api::ApiError(u"The password must not contain line breaks or other control characters."_s);
        }
        m_password = password;
        m_api = std::make_unique<PowerDnsApi>(std::move(address), password);
    });
}

std::shared_ptr<api::_Zone> PowerDnsConnection::NewZone(const QString& name, const QString& nameServer,
                                                        const QString& hostmaster) {
    std::shared_ptr<api::_Zone> zone;
    guarded([&] {
        const QString newName = zoneName(name);
        zone = std::make_shared<PowerDnsZone>(ZoneSnapshot::createNew(newName, nameServer, hostmaster));
    });
    return zone;
}

std::shared_ptr<api::_Zone> PowerDnsConnection::GetZone(const QString& name) {
    std::shared_ptr<api::_Zone> zone;
    guarded([&] {
        const QString wanted = zoneName(name);
        auto snapshot = ZoneLoader::load(api().getZone(wanted));
        ZoneLoader::applyMetadata(*snapshot, api().getMetadata(wanted));
        zone = std::make_shared<PowerDnsZone>(std::move(snapshot));
    });
    return zone;
}

std::shared_ptr<api::_ZoneList> PowerDnsConnection::GetZoneList(qint32 groupId) {
    std::shared_ptr<api::_ZoneList> list;
    guarded([&] {
        list = std::make_shared<PowerDnsZoneList>(api().listZones(), groupId);
        m_lastGroup = groupId;
    });
    return list;
}

void PowerDnsConnection::DeleteZone(const QString& name) {
    guarded([&] { api().deleteZone(zoneName(name)); });
}

void PowerDnsConnection::UpdateZone(const std::shared_ptr<api::_Zone>& zone, qint32 /*mode: every mode saves all*/) {
    guarded([&] {
        const auto ours = std::dynamic_pointer_cast<PowerDnsZone>(zone);
        if (!ours) {
            throw api::ApiError(u"This zone object was not made by this component and cannot be saved by it."_s);
        }
        ZoneSaver(api(), *ours->snapshot()).save(QString::number(m_lastGroup));
    });
}

PowerDnsApi& PowerDnsConnection::api() {
    if (!m_api) {
        throw api::ApiError(u"No server has been given yet: connect to a server first."_s);
    }
    return *m_api;
}

QString PowerDnsConnection::zoneName(const QString& name) {
    QString trimmed = name.trimmed();
    if (trimmed.endsWith(u'.') && trimmed.size() > 1) {
        trimmed.chop(1);
    }
    if (trimmed.isEmpty()) {
        throw api::ApiError(u"A zone name is needed."_s);
    }
    return trimmed;
}

void PowerDnsConnection::guarded(const std::function<void()>& call) const {
    try {
        call();
    } catch (const api::ApiError& error) {
        if (m_password.size() < ShortestBlottedPassword || !error.message().contains(m_password)) {
            throw;
        }
        QString message = error.message();
        message.replace(m_password, u"********"_s);
        throw api::ApiError(message);
    }
}

}  // namespace component
