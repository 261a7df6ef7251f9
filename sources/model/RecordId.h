#pragma once

#include <QtGlobal>

#include <compare>

// Names one record object for its whole life, and never another one: unlike the record's address, an id is not given
// out again once the record is freed. The default id names no record.
class RecordId {
public:
    constexpr RecordId() = default;
    constexpr explicit RecordId(quint64 value) : m_value(value) {}

    constexpr quint64 value() const { return m_value; }
    constexpr bool isNull() const { return m_value == 0; }
    constexpr explicit operator bool() const { return m_value != 0; }
    constexpr auto operator<=>(const RecordId&) const = default;

private:
    quint64 m_value = 0;
};
