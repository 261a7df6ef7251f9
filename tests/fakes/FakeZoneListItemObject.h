#pragma once

#include "FakeState.h"
#include "api/Interfaces.h"

#include <memory>

// One entry of a zone listing, as it was when the listing was made.
class FakeZoneListItemObject : public api::_ZoneListItem {
public:
    FakeZoneListItemObject(std::shared_ptr<FakeState> state, qint32 index, const FakeZoneContent& zone);

    QString get_PrimaryIp() override;
    api::ComBool get_Secondary() override;
    QString get_Name() override;
    api::ComBool get_Dnssec() override;

private:
    std::unique_lock<std::mutex> enter(const QString& operation, const QString& text);

    std::shared_ptr<FakeState> m_state;
    qint32 m_index;
    QString m_name;
    bool m_secondary;
    QString m_primaryIp;
    bool m_dnssec;
};
