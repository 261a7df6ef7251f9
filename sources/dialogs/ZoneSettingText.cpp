/*
 * Turns the kind and value of a zone setting into table text; the wording passes through Qt's
 * translation, while unknown kinds and non-empty values are returned unchanged.
 */
#include "dialogs/ZoneSettingText.h"

#include "api/ChangeTypes.h"

#include <QCoreApplication>

QString ZoneSettingText::nameOf(const QString& kind) {
    if (kind == QString::fromUtf16(api::CommentSettingKind)) {
        return QCoreApplication::translate("ZoneSettingText", "Zone comment");
    }
    if (kind == QString::fromUtf16(api::DefaultTtlSettingKind)) {
        return QCoreApplication::translate("ZoneSettingText", "Default TTL of the zone");
    }
    return kind;
}

QString ZoneSettingText::valueOf(const QString& value) {
    return value.isEmpty() ? QCoreApplication::translate("ZoneSettingText", "(not set)") : value;
}
