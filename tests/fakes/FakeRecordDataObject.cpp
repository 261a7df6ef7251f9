/*
 * Reads and replaces the data texts of one record inside a zone object's snapshot, which it shares
 * with the record and list objects of the same zone. It keeps a position instead of a pointer and
 * looks the record up anew in each call, because an added record can move the vector's storage.
 * Calls first pass through enter, whose lock is held until they return.
 */
#include "FakeRecordDataObject.h"

#include "FakeCallText.h"
#include "FakeRecordObject.h"
#include "api/ApiError.h"

FakeRecordDataObject::FakeRecordDataObject(std::shared_ptr<FakeState> state, std::shared_ptr<FakeZoneSnapshot> snapshot,
                                           qint32 index)
    : m_state(std::move(state)),
      m_snapshot(std::move(snapshot)),
      m_index(index),
      m_target(u"Data(" + FakeRecordObject::targetName(*m_snapshot, index) + u')') {}

std::unique_lock<std::mutex> FakeRecordDataObject::enter(const QString& operation, const QString& text, bool isWrite) {
    return m_state->enter(QStringLiteral("RecordData"), m_target, operation, text, isWrite);
}

qint32 FakeRecordDataObject::get_Count() {
    auto lock = enter(QStringLiteral("get_Count"), fakeCallText(QStringLiteral("get_Count")));
    return static_cast<qint32>(FakeRecordObject::recordAt(*m_snapshot, m_index).values.size());
}

QString FakeRecordDataObject::get_Value(qint32 index) {
    auto lock = enter(QStringLiteral("get_Value"), fakeCallText(QStringLiteral("get_Value"), {QString::number(index)}));
    const QStringList& values = FakeRecordObject::recordAt(*m_snapshot, m_index).values;
    if (index < 0 || index >= values.size()) {
        throw api::ApiError(u"Data index out of range: " + QString::number(index));
    }
    // The bound is the stored count, so trailing empty texts given to SetValues cannot be read
    // back by index.
    return values.at(index);
}

void FakeRecordDataObject::SetValues(const api::AllSevenValues& values) {
    auto lock = enter(QStringLiteral("SetValues"),
                      fakeCallText(QStringLiteral("SetValues"), QStringList(values.begin(), values.end())), true);
    // The whole list is replaced: "10", "mail" and five empty texts leave a count of 2, and texts
    // beyond the seventh are gone.
    FakeRecordObject::recordAt(*m_snapshot, m_index).values = storedValues(values);
}
