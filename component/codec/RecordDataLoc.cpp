/*
 * Splits LOC content into six fields for display and turns each edited field back into text.
 * Reading goes through split, which cuts the words at the two hemisphere letters and leaves the
 * numbers unchecked. Writing goes field by field: the text is trimmed, parsed by parseDecimal into
 * a scaled integer, checked against its range and formatted by angleText or meters. Angles travel
 * as thousandths of a second of arc and lengths as centimeters, so range checks are exact; only
 * angleText works in floating point. The functions share no state and need no order of calls.
 */
#include "component/codec/RecordDataLoc.h"

#include "component/codec/RecordDataProblem.h"
#include "component/codec/RecordDataText.h"
#include "platform/ControlTrim.h"

#include <algorithm>
#include <array>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace component {

namespace {

constexpr qint64 MinAltitude = -10000000;              // -100000.00 m, the floor of RFC 1876
// Equals 2137483647 cm, or 21374836.47 m: with the 100000 m below zero added, it reaches
// 2147483647, the largest signed 32-bit value.
constexpr qint64 MaxAltitude = 2147483647 - 10000000;  // PowerDNS wraps above this
constexpr qint64 MaxSize = 4294967295;                 // PowerDNS wraps above this (in centimeters)

bool isHemisphere(const QString& word, const QString& letters) {
    return word.size() == 1 && letters.contains(word.at(0), Qt::CaseInsensitive);
}

// The index of the hemisphere word that ends an angle starting at from (one to three numbers before it), or -1.
qsizetype hemisphereIndex(const QStringList& words, qsizetype from, const QString& letters) {
    // The search begins one word after from, so a letter with no number before it is not found,
    // and it ends after three numbers. For "52 22 23.000 N" from 0 the result is 3.
    for (qsizetype i = from + 1; i <= from + 3 && i < words.size(); ++i) {
        if (isHemisphere(words.at(i), letters)) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// Only the positions of the hemisphere letters decide the cut. "52 22 23.000 N 4 53 32.000 E
// -2.00m" has them at words 3 and 7, which gives two angles, the altitude and three empty fields.
std::optional<QStringList> RecordDataLoc::split(const QString& content) {
    const QStringList words = RecordDataText::splitWords(content);
    const qsizetype latitudeEnd = hemisphereIndex(words, 0, u"NS"_s);
    if (latitudeEnd < 0) {
        return std::nullopt;
    }
    const qsizetype longitudeEnd = hemisphereIndex(words, latitudeEnd + 1, u"EW"_s);
    // At most four words may follow the longitude: altitude, size and the two precisions.
    if (longitudeEnd < 0 || words.size() - longitudeEnd - 1 > 4) {
        return std::nullopt;
    }
    QStringList fields{words.mid(0, latitudeEnd + 1).join(u' '),
                       words.mid(latitudeEnd + 1, longitudeEnd - latitudeEnd).join(u' ')};
    fields += words.mid(longitudeEnd + 1);
    // Values left out at the end become empty fields, so a result has six entries whatever the
    // content omitted.
    while (fields.size() < 6) {
        fields.append(QString());
    }
    return fields;
}

// Gives the number scaled by ten to the power of decimals, or nothing for malformed text: "12.5"
// with two decimals is 1250. A minus sign is accepted only with allowNegative; otherwise it fails
// the digit check.
std::optional<qint64> RecordDataLoc::parseDecimal(QString text, int decimals, bool allowNegative) {
    const bool negative = allowNegative && text.startsWith(u'-');
    if (negative) {
        text.remove(0, 1);
    }
    const qsizetype point = text.indexOf(u'.');
    const QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    const auto digitsOnly = [](const QString& s) {
        return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // Twelve digits before the point keep later arithmetic within 64 bits: three decimals reach
    // about 10^15, and degrees turned into thousandths of a second about 3.6 * 10^18. The fraction
    // may be empty, as in "12.", but digits that will be cut off must still be digits.
    if (whole.isEmpty() || whole.size() > 12 || !digitsOnly(whole) || !digitsOnly(fraction)) {
        return std::nullopt;
    }
    // Digits beyond the stored precision are cut off, as PowerDNS does.
    fraction = fraction.left(decimals).leftJustified(decimals, u'0');
    qint64 value = whole.toLongLong();
    for (int i = 0; i < decimals; ++i) {
        value *= 10;
    }
    value += decimals > 0 ? fraction.toLongLong() : 0;
    // The sign is applied last because the whole part of "-0.50" is 0 and could not carry it; the
    // result is -50.
    return negative ? -value : value;
}

// Minutes and seconds may be left out, so "52 N" is read as 52 0 0.000 N. The letter is matched in
// either case and written in upper case.
QString RecordDataLoc::angleFromField(const QString& field, QChar positive, QChar negative, int maxDegrees) {
    const QString text = platform::trimControlCharacters(field);
    const QString form = u"\"%1\" is not in the form \"DDD MM SS.SSS %2\" (%3 or %2)"_s.arg(text, negative, positive);
    const QStringList words = RecordDataText::splitWords(text);
    if (words.size() < 2 || words.size() > 4 || !isHemisphere(words.last(), QString(positive) + negative)) {
        throw RecordDataProblem{form};
    }
    const std::optional<qint64> degrees = parseDecimal(words.at(0), 0, false);
    const std::optional<qint64> minutes = words.size() > 2 ? parseDecimal(words.at(1), 0, false) : 0;
    const std::optional<qint64> seconds = words.size() > 3 ? parseDecimal(words.at(2), 3, false) : 0;
    if (!degrees || !minutes || !seconds) {
        throw RecordDataProblem{form};
    }
    // 60.000 seconds is allowed because the server itself prints some values so.
    if (*minutes > 59 || *seconds > 60000) {
        throw RecordDataProblem{u"\"%1\": minutes must be below 60 and seconds at most 60"_s.arg(text)};
    }
    // For "52 22 23 N" this is (52 * 60 + 22) * 60 * 1000 + 23000 = 188543000. A seconds value of
    // 60.000 carries over here, so "54 60.000" and "55 0.000" give the same total.
    const qint64 total = ((*degrees * 60 + *minutes) * 60) * 1000 + *seconds;
    // The limit applies to the whole angle, not to the degrees alone: "90 0 0.000 N" passes and
    // "90 0 0.001 N" does not.
    if (total > qint64{maxDegrees} * 3600000) {
        throw RecordDataProblem{u"\"%1\" is beyond %2 degrees"_s.arg(text).arg(maxDegrees)};
    }
    // PowerDNS prints zero as south and west; writing it so keeps the text equal to what the server stores.
    const QChar hemisphere = total == 0 ? negative : words.last().at(0).toUpper();
    return angleText(total) + u' ' + hemisphere;
}

// Expects an angle that is not negative, as the direction is kept in the hemisphere letter.
// 188543000 becomes "52 22 23.000".
QString RecordDataLoc::angleText(qint64 thousandthsOfSeconds) {
    // The server splits the angle into degrees, minutes and seconds in floating point, which now and then yields
    // "54 60.000" for 55 minutes; it accepts only its own text, so the same steps are taken here.
    double value = static_cast<double>(thousandthsOfSeconds) / 3600000.0;
    const int degrees = static_cast<int>(value);
    value = (value - degrees) * 60;
    const int minutes = static_cast<int>(value);
    const double seconds = (value - minutes) * 60;
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%d %d %.3f", degrees, minutes, seconds);
    return QString::fromLatin1(text.data());
}

QString RecordDataLoc::latitudeFromField(const QString& field) {
    return angleFromField(field, u'N', u'S', 90);
}

QString RecordDataLoc::longitudeFromField(const QString& field) {
    return angleFromField(field, u'E', u'W', 180);
}

// Reads meters with an optional m or M at the end: "12.50m" gives 1250. Empty text, or a lone "m",
// has no digits and is refused, so callers handle an empty field first.
qint64 RecordDataLoc::centimetersFromField(const QString& field, bool allowNegative) {
    QString text = platform::trimControlCharacters(field);
    if (text.endsWith(u'm') || text.endsWith(u'M')) {
        text.chop(1);
    }
    const std::optional<qint64> centimeters = parseDecimal(text, 2, allowNegative);
    if (!centimeters) {
        throw RecordDataProblem{
            u"\"%1\" is not a number of meters like 12.50m"_s.arg(platform::trimControlCharacters(field))};
    }
    return *centimeters;
}

// The sign is written separately because dividing -50 by 100 gives 0 and would lose it; the result
// is "-0.50m". The remainder is padded to two digits, so 1205 becomes "12.05m".
QString RecordDataLoc::meters(qint64 centimeters) {
    const QString sign = centimeters < 0 ? u"-"_s : QString();
    const qint64 magnitude = centimeters < 0 ? -centimeters : centimeters;
    return u"%1%2.%3m"_s.arg(sign).arg(magnitude / 100).arg(magnitude % 100, 2, 10, QChar(u'0'));
}

QString RecordDataLoc::altitudeFromField(const QString& field) {
    // An altitude has no default, unlike the sizes, so an empty field gets its own message.
    if (platform::trimControlCharacters(field).isEmpty()) {
        throw RecordDataProblem{u"an altitude in meters is required"_s};
    }
    const qint64 centimeters = centimetersFromField(field, true);
    if (centimeters < MinAltitude || centimeters > MaxAltitude) {
        throw RecordDataProblem{u"\"%1\" is outside %2 to %3"_s.arg(platform::trimControlCharacters(field),
                                                                    meters(MinAltitude), meters(MaxAltitude))};
    }
    return meters(centimeters);
}

QString RecordDataLoc::sizeFromField(const QString& field, qint64 defaultCentimeters) {
    qint64 centimeters =
        platform::trimControlCharacters(field).isEmpty() ? defaultCentimeters : centimetersFromField(field, false);
    // The limit is checked on the value as typed, before the digits after the first are dropped.
    if (centimeters > MaxSize) {
        throw RecordDataProblem{u"\"%1\" is above %2"_s.arg(platform::trimControlCharacters(field), meters(MaxSize))};
    }
    // Stored as one digit times a power of ten: keep the first significant digit only.
    qint64 power = 1;
    // For 1234 the loop stops at power 1000, and 1234 / 1000 * 1000 leaves 1000, written "10.00m".
    // Zero never enters the loop and stays "0.00m".
    while (centimeters / power >= 10) {
        power *= 10;
    }
    centimeters = centimeters / power * power;
    return meters(centimeters);
}

}  // namespace component
