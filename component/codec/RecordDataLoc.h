#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace component {

// LOC data (RFC 1876) in six fields: latitude, longitude, altitude, size, horizontal and vertical precision.
// PowerDNS refuses any text that differs from the form it prints itself, and silently wraps values beyond its own
// limits, so the fields are checked against those limits and written exactly in the printed form:
// "52 22 23.000 N 4 53 32.000 E -2.00m 1.00m 10000.00m 10.00m" (seconds and meters truncated, sizes to one
// significant digit, the equator and the prime meridian as S and W). The *FromField functions throw
// RecordDataProblem.
class RecordDataLoc {
public:
    // The six fields as the content words show them; nothing when the content is not LOC data.
    static std::optional<QStringList> split(const QString& content);

    static QString latitudeFromField(const QString& field);
    static QString longitudeFromField(const QString& field);
    static QString altitudeFromField(const QString& field);
    // size, horizontal and vertical precision; an empty field takes the default of RFC 1876
    static QString sizeFromField(const QString& field, qint64 defaultCentimeters);

    static constexpr qint64 DefaultSize = 100;
    static constexpr qint64 DefaultHorizontalPrecision = 1000000;
    static constexpr qint64 DefaultVerticalPrecision = 1000;

private:
    static QString angleText(qint64 thousandthsOfSeconds);
    static QString angleFromField(const QString& field, QChar positive, QChar negative, int maxDegrees);
    static std::optional<qint64> parseDecimal(QString text, int decimals, bool allowNegative);
    static qint64 centimetersFromField(const QString& field, bool allowNegative);
    static QString meters(qint64 centimeters);
};

}  // namespace component
