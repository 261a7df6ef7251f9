#include "FakeZoneListItemObject.h"

#include "FakeCallText.h"

FakeZoneListItemObject::FakeZoneListItemObject(std::shared_ptr<FakeState> state, qint32 index,
                                               const FakeZoneContent& zone)
    : m_state(std::move(state)),
      m_index(index),
      m_name(zone.name),
      m_secondary(zone.secondary),
      m_primaryIp(zone.primaryIp) {}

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
