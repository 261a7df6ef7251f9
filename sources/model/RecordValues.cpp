#include "RecordValues.h"

namespace {

const QString& emptyText() {
    static const QString empty;
    return empty;
}

}  // namespace

RecordValues::RecordValues(const TDataValues& values) {
    qsizetype used = Count;
    while (used > 0 && values[size_t(used - 1)].isEmpty()) {
        --used;
    }
    m_held.reserve(used);
    for (qsizetype i = 0; i < used; ++i) {
        m_held.append(values[size_t(i)]);
    }
}

const QString& RecordValues::operator[](qsizetype index) const {
    return index >= 0 && index < m_held.size() ? m_held[index] : emptyText();
}

void RecordValues::set(qsizetype index, const QString& text) {
    if (index < 0 || index >= Count) {
        return;
    }
    if (index >= m_held.size()) {
        if (text.isEmpty()) {
            return;
        }
        m_held.reserve(index + 1);  // exactly: the list stays as long as the record's fields
        m_held.resize(index + 1);
    }
    m_held[index] = text;
    dropTrailingEmpty();
}

TDataValues RecordValues::toArray() const {
    TDataValues values;
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        values[size_t(i)] = m_held[i];
    }
    return values;
}

void RecordValues::dropTrailingEmpty() {
    while (!m_held.isEmpty() && m_held.constLast().isEmpty()) {
        m_held.removeLast();
    }
}
