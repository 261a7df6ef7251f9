#pragma once

#include "FakeState.h"
#include "api/Interfaces.h"

#include <functional>
#include <memory>

// Record number index of a zone object's snapshot. It follows the position, not the record: after a removal
// in the same snapshot it reaches whatever record moved up.
class FakeRecordObject : public api::_Record {
public:
    FakeRecordObject(std::shared_ptr<FakeState> state, std::shared_ptr<FakeZoneSnapshot> snapshot, qint32 index);

    std::shared_ptr<api::_RecordData> get_Data() override;
    QString get_Comments() override;
    void put_Comments(const QString& comments) override;
    QString get_Name() override;
    qint32 get_Ttl() override;
    void put_Ttl(qint32 ttl) override;
    QString get_Type() override;
    api::ComBool get_Disabled() override;
    void put_Disabled(api::ComBool disabled) override;

    // The record at index; throws ApiError when the snapshot holds no such record. Call with the state's mutex held.
    static FakeRecordContent& recordAt(FakeZoneSnapshot& snapshot, qint32 index);
    static QString targetName(const FakeZoneSnapshot& snapshot, qint32 index);

private:
    std::unique_lock<std::mutex> enter(const QString& operation, const QString& text, bool isWrite = false);
    void forEachOfRRset(const std::function<void(FakeRecordContent&)>& change);

    std::shared_ptr<FakeState> m_state;
    std::shared_ptr<FakeZoneSnapshot> m_snapshot;
    qint32 m_index;
    QString m_target;
};
