/*
 * Serves one entry of a zone listing from values copied out of the zone at construction, so later
 * changes to the zone do not show here. The getters first go through enter, which reports the call
 * to the shared FakeState, and they keep the returned lock until they have read their field.
 */
#include "FakeZoneListItemObject.h"

#include "FakeCallText.h"
#include "FakeDnssecRules.h"

// Whether the zone is signed is worked out once, here. The zone reference itself is not kept, so
// it need not outlive the constructor.
FakeZoneListItemObject::FakeZoneListItemObject(std::shared_ptr<FakeState> state, qint32 index,
                                               const FakeZoneContent& zone)
    : m_state(std::move(state)),
      m_index(index),
      m_name(zone.name),
      m_secondary(zone.secondary),
      m_primaryIp(zone.primaryIp),
      m_dnssec(FakeDnssecRules::isSigned(zone)) {}

// The target names the entry by its index in the listing: index 2 gives "ZoneListItem(2)".
std::unique_lock<std::mutex> FakeZoneListItemObject::enter(const QString& operation, const QString& text) {
    const QString target = u"ZoneListItem(" + QString::number(m_index) + u')';
    return m_state->enter(QStringLiteral("ZoneListItem"), target, operation, text, false);
}

QString FakeZoneListItemObject::get_PrimaryIp() {
    auto lock = enter(QStringLiteral("get_PrimaryIp"), fakeCallText(QStringLiteral("get_PrimaryIp")));
    return m_primaryIp;
}

api::ComBool FakeZoneListItemObject::get_Secondary() {
    auto lock = enter(QStringLiteral("get_Secondary"), fakeCallText(QStringLiteral("get_Secondary")));
    // Any non-zero value means true; -1 is what the component's own booleans look like.
    return m_secondary ? api::ComBool(-1) : api::ComBool(0);
}

QString FakeZoneListItemObject::get_Name() {
    auto lock = enter(QStringLiteral("get_Name"), fakeCallText(QStringLiteral("get_Name")));
    return m_name;
}

api::ComBool FakeZoneListItemObject::get_Dnssec() {
    auto lock = enter(QStringLiteral("get_Dnssec"), fakeCallText(QStringLiteral("get_Dnssec")));
    return m_dnssec ? api::ComBool(-1) : api::ComBool(0);
}
