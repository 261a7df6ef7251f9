/*
 * Declares a zone list that owns its copies of the zones and shares only the FakeState with the
 * rest of the fake.
 */
#pragma once

#include "FakeState.h"
#include "api/Interfaces.h"

#include <memory>
#include <vector>

// The zones of one group as they were when GetZoneList ran.
class FakeZoneListObject : public api::_ZoneList {
public:
    FakeZoneListObject(std::shared_ptr<FakeState> state, qint32 group, std::vector<FakeZoneContent> zones);

    qint32 get_Count() override;
    std::shared_ptr<api::_ZoneListItem> get_Item(qint32 index) override;

private:
    std::unique_lock<std::mutex> enter(const QString& operation, const QString& text);

    std::shared_ptr<FakeState> m_state;
    qint32 m_group;
    // Held by value, so zones changed or deleted later leave the count and the items alone.
    std::vector<FakeZoneContent> m_zones;
};
