#pragma once

#include "FakeState.h"
#include "api/Interfaces.h"

#include <memory>

// The records of a zone object's snapshot. Add appends; Remove marks the first record with the given name, type
// and first six data texts; UpdateZone drops it and closes the gap.
class FakeRecordListObject : public api::_RecordList {
public:
    FakeRecordListObject(std::shared_ptr<FakeState> state, std::shared_ptr<FakeZoneSnapshot> snapshot);

    std::shared_ptr<api::_Record> get_Item(qint32 index) override;
    std::shared_ptr<api::_Record> Add(const QString& name, const QString& type,
                                      const api::FirstSixValues& values) override;
    qint32 get_Count() override;
    void Remove(const QString& name, const QString& type, const api::FirstSixValues& values) override;
    // The first live record with the name, type and seven data texts; null when there is none.
    std::shared_ptr<api::_Record> Find(const QString& name, const QString& type,
                                       const api::AllSevenValues& values) override;

private:
    std::unique_lock<std::mutex> enter(const QString& operation, const QString& text, bool isWrite = false);
    template <typename Values>
    static bool sameRecord(const FakeRecordContent& record, const QString& name, const QString& type,
                           const Values& values);

    std::shared_ptr<FakeState> m_state;
    std::shared_ptr<FakeZoneSnapshot> m_snapshot;
    QString m_target;
};
