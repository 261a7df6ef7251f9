/*
 * Packs the data fields into one string and reads them back by position. Writing goes through
 * pack(), which drops trailing empty fields and picks the form; reading tells the forms apart by
 * the first character. Since equal fields must give equal strings for operator== to hold, nothing
 * else may build the packed text.
 */
#include "model/RecordValues.h"

namespace {

constexpr char16_t PackedMarker = 0x0001;
constexpr qsizetype HeaderStart = 2;  // after the marker and the field count
constexpr qsizetype LengthChars = 2;  // a field's length as two 16-bit halves

qsizetype usedCount(const TDataValues& values) {
    // Empty fields between filled ones count: "10", "", "x" and four empty texts give 3.
    qsizetype used = RecordValues::Count;
    while (used > 0 && values[size_t(used - 1)].isEmpty()) {
        --used;
    }
    return used;
}

qsizetype lengthAt(const QString& packed, qsizetype field) {
    const qsizetype at = HeaderStart + field * LengthChars;
    // The high half comes first, as pack() writes it: halves 1 and 1 mean 65537. The last field
    // has no length here, so it must not be asked for.
    return (qsizetype(packed.at(at).unicode()) << 16) | packed.at(at + 1).unicode();
}

}  // namespace

RecordValues::RecordValues(const TDataValues& values) : m_packed(pack(values)) {}

QString RecordValues::pack(const TDataValues& values) {
    const qsizetype used = usedCount(values);
    if (used == 0) {
        return {};
    }
    // A lone text that begins with the marker would be read back as a header, so it takes the long
    // form with a count of 1.
    if (used == 1 && !values[0].startsWith(QChar(PackedMarker))) {
        return values[0];
    }
    qsizetype textLength = 0;
    for (qsizetype i = 0; i < used; ++i) {
        textLength += values[size_t(i)].size();
    }
    QString packed;
    packed.reserve(HeaderStart + (used - 1) * LengthChars + textLength);
    packed += QChar(PackedMarker);
    packed += QChar(char16_t(used));
    for (qsizetype i = 0; i + 1 < used; ++i) {
        const auto length = quint32(values[size_t(i)].size());
        packed += QChar(char16_t(length >> 16));
        packed += QChar(char16_t(length & 0xffff));
    }
    for (qsizetype i = 0; i < used; ++i) {
        packed += values[size_t(i)];
    }
    return packed;
}

bool RecordValues::isSingleField() const {
    return !m_packed.isEmpty() && m_packed.front() != QChar(PackedMarker);
}

QString RecordValues::operator[](qsizetype index) const {
    if (index < 0 || index >= Count || m_packed.isEmpty()) {
        return {};
    }
    if (isSingleField()) {
        return index == 0 ? m_packed : QString();
    }
    const qsizetype used = m_packed.at(1).unicode();
    if (index >= used) {
        return {};
    }
    // The texts begin after the lengths. For "10" and "mx" the buffer has 8 characters: marker,
    // count, two for the length of "10", then "10mx". Field 1 starts at 2 + 2 + 2 = 6 and takes
    // the remaining 8 - 6 = 2.
    qsizetype start = HeaderStart + (used - 1) * LengthChars;
    for (qsizetype i = 0; i < index; ++i) {
        start += lengthAt(m_packed, i);
    }
    const qsizetype length = index + 1 < used ? lengthAt(m_packed, index) : m_packed.size() - start;
    return m_packed.mid(start, length);
}

void RecordValues::set(qsizetype index, const QString& text) {
    if (index < 0 || index >= Count) {
        return;
    }
    if (index == 0 && (m_packed.isEmpty() || isSingleField())) {
        m_packed = pack(TDataValues{text});  // the common case: no fields to unpack
        return;
    }
    TDataValues values = toArray();
    values[size_t(index)] = text;
    m_packed = pack(values);
}

TDataValues RecordValues::toArray() const {
    TDataValues values;
    for (qsizetype i = 0; i < Count; ++i) {
        values[size_t(i)] = (*this)[i];
    }
    return values;
}
