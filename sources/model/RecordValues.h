#pragma once

#include "model/TDataValues.h"

#include <QString>

// The seven data fields of a record, in one text: a zone keeps a million records, and most of them have one field.
// A record with one field holds just that text (shared, not copied, with whoever shows it); one with more holds
// them all in a single buffer. Reads beyond the held fields give an empty text, as an empty field would.
class RecordValues {
public:
    static constexpr qsizetype Count = qsizetype(std::tuple_size_v<TDataValues>);

    RecordValues() = default;
    explicit RecordValues(const TDataValues& values);

    // Field index for 0 <= index < Count, else an empty text.
    QString operator[](qsizetype index) const;
    // Stores the text for 0 <= index < Count; other indexes are ignored.
    void set(qsizetype index, const QString& text);
    TDataValues toArray() const;

    // Equal when every field is: an empty field equals one never set.
    bool operator==(const RecordValues& other) const { return m_packed == other.m_packed; }

private:
    // Every set of fields has one packed form, so that equal fields give equal texts.
    static QString pack(const TDataValues& values);
    bool isSingleField() const;

    // Empty: no field. A single field not starting with the marker: that field. Else the marker, the number of
    // fields, the length of each field but the last (two characters each), then the fields one after the other.
    QString m_packed;
};
