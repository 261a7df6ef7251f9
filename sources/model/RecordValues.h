#pragma once

#include "TDataValues.h"

#include <QList>
#include <QString>

// The seven data fields of a record, holding only the fields up to the last one with text: most records have one or
// two, and a zone keeps a million of them. Reads beyond the held fields give an empty text, as an empty field would.
class RecordValues {
public:
    static constexpr qsizetype Count = qsizetype(std::tuple_size_v<TDataValues>);

    RecordValues() = default;
    explicit RecordValues(const TDataValues& values);

    // Field index for 0 <= index < Count, else an empty text.
    const QString& operator[](qsizetype index) const;
    // Stores the text for 0 <= index < Count; other indexes are ignored.
    void set(qsizetype index, const QString& text);
    TDataValues toArray() const;

    // Equal when every field is: an empty field equals one never set.
    bool operator==(const RecordValues& other) const { return m_held == other.m_held; }

private:
    void dropTrailingEmpty();

    QList<QString> m_held;  // never ends with an empty text
};
