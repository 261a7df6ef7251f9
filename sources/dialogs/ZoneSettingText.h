#pragma once

#include <QString>

// A zone setting of a change (by its kind) and its value as texts for a table cell.
class ZoneSettingText {
public:
    // "Zone comment", "Default TTL of the zone"; a kind the client does not know by itself.
    static QString nameOf(const QString& kind);
    // The value, or "(not set)".
    static QString valueOf(const QString& value);
};
