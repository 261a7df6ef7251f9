#pragma once

#include "FakeState.h"
#include "api/Interfaces.h"

#include <memory>

// The data texts of record number index of a zone object's snapshot.
class FakeRecordDataObject : public api::_RecordData {
public:
    FakeRecordDataObject(std::shared_ptr<FakeState> state, std::shared_ptr<FakeZoneSnapshot> snapshot, qint32 index);

    qint32 get_Count() override;
    QString get_Value(qint32 index) override;
    void SetValues(const api::AllSevenValues& values) override;

    // The texts as the fake stores them: trailing empty texts dropped.
    template <typename Values>
    static QStringList storedValues(const Values& values) {
        QStringList stored(values.begin(), values.end());
        while (!stored.isEmpty() && stored.last().isEmpty()) {
            stored.removeLast();
        }
        return stored;
    }

private:
    std::unique_lock<std::mutex> enter(const QString& operation, const QString& text, bool isWrite = false);

    std::shared_ptr<FakeState> m_state;
    std::shared_ptr<FakeZoneSnapshot> m_snapshot;
    qint32 m_index;
    QString m_target;
};
