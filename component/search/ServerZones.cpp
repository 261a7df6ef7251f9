/*
 * Builds a lookup from zone name to account out of the server's zone list, then answers from it
 * which zones exist, which group they belong to and which one encloses a name. Names go through
 * key both when stored and when looked up, which makes case and a final dot irrelevant; a lookup
 * that skipped key could miss a zone.
 */
#include "component/search/ServerZones.h"

#include "api/ApiError.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "component/transport/JsonReader.h"

#include <QCoreApplication>

namespace component {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ServerZones", text);
}

}  // namespace

ServerZones ServerZones::read(QByteArrayView zoneListJson) {
    ServerZones zones;
    try {
        JsonReader reader(zoneListJson);
        reader.enterArray();
        while (reader.nextElement()) {
            QString name;
            QString account;
            reader.enterObject();
            QByteArrayView field;
            while (reader.nextKey(&field)) {
                if (field == "name") {
                    name = reader.readString();
                } else if (field == "account") {
                    account = reader.readString();
                } else {
                    reader.skipValue();
                }
            }
            // An object without a name is passed over. One without an account is stored with an
            // empty account, and of two with the same key the later replaces the earlier.
            if (!name.isEmpty()) {
                zones.m_accounts.insert(key(name), account);
            }
        }
        reader.finish();
    } catch (const JsonReader::SyntaxError& error) {
        throw api::ApiError(
            tr("The server's zone list could not be read: it is not the expected JSON list (%1 at byte %2).")
                .arg(QString::fromLatin1(error.what()), QString::number(error.offset())));
    }
    return zones;
}

bool ServerZones::holds(const QString& zone) const {
    return m_accounts.contains(key(zone));
}

bool ServerZones::inGroup(const QString& zone, qint32 groupId) const {
    const auto found = m_accounts.constFind(key(zone));
    // The end check must come first: a zone that is not in the list has no account to read and
    // belongs to no group.
    return found != m_accounts.cend() && PowerDnsNaming::accountInGroup(*found, groupId);
}

QString ServerZones::enclosingZone(const QString& name) const {
    QString candidate = key(name);
    // Drops the leftmost label each round: a.b.example.org, b.example.org, example.org, org. The
    // first match is therefore the longest zone. A candidate without a dot is followed by an empty
    // one, which ends the loop.
    while (!candidate.isEmpty()) {
        if (m_accounts.contains(candidate)) {
            return candidate;
        }
        const qsizetype dot = candidate.indexOf(u'.');
        candidate = dot < 0 ? QString() : candidate.mid(dot + 1);
    }
    return {};
}

QString ServerZones::key(const QString& name) {
    return PowerDnsNaming::withoutTrailingDot(name).toLower();
}

}  // namespace component
