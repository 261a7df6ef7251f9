/*
 * Holds a group's zones as a list of copies and hands them out one by one. Calls pass through
 * enter to the shared FakeState, and get_Item then builds a new item object from the copy at that
 * index.
 */
#include "FakeZoneListObject.h"

#include "FakeCallText.h"
#include "FakeZoneListItemObject.h"
#include "api/ApiError.h"

FakeZoneListObject::FakeZoneListObject(std::shared_ptr<FakeState> state, qint32 group,
                                       std::vector<FakeZoneContent> zones)
    : m_state(std::move(state)), m_group(group), m_zones(std::move(zones)) {}

std::unique_lock<std::mutex> FakeZoneListObject::enter(const QString& operation, const QString& text) {
    const QString target = u"ZoneList(" + QString::number(m_group) + u')';
    return m_state->enter(QStringLiteral("ZoneList"), target, operation, text, false);
}

qint32 FakeZoneListObject::get_Count() {
    auto lock = enter(QStringLiteral("get_Count"), fakeCallText(QStringLiteral("get_Count")));
    return static_cast<qint32>(m_zones.size());
}

std::shared_ptr<api::_ZoneListItem> FakeZoneListObject::get_Item(qint32 index) {
    auto lock = enter(QStringLiteral("get_Item"), fakeCallText(QStringLiteral("get_Item"), {QString::number(index)}));
    // Valid indexes run from 0 to the count less one: with two zones, 0 and 1 pass, -1 and 2
    // throw. The check follows enter, so a bad index is still reported to the state first.
    if (index < 0 || index >= static_cast<qint32>(m_zones.size())) {
        throw api::ApiError(u"Zone list index out of range: " + QString::number(index));
    }
    return std::make_shared<FakeZoneListItemObject>(m_state, index, m_zones[static_cast<size_t>(index)]);
}
