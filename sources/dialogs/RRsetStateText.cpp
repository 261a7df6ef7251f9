/*
 * Puts the TTL first, then the records, then any comment: TTL 300 with records a and b, b
 * disabled, gives "TTL 300: a; b (out of service)".
 */
#include "dialogs/RRsetStateText.h"

#include <QCoreApplication>
#include <QStringList>

QString RRsetStateText::of(const api::RRsetState& state) {
    if (!state.exists) {
        return QCoreApplication::translate("RRsetStateText", "(none)");
    }
    QStringList records;
    for (const api::RRsetState::Record& record : state.records) {
        records.append(record.disabled
                           ? QCoreApplication::translate("RRsetStateText", "%1 (out of service)").arg(record.content)
                           : record.content);
    }
    // Both places are filled in one pass, so a "%2" inside a record stays as it is.
    QString text = QCoreApplication::translate("RRsetStateText", "TTL %1: %2")
                       .arg(QString::number(state.ttl), records.join(QLatin1String("; ")));
    if (!state.comment.isEmpty()) {
        text += QCoreApplication::translate("RRsetStateText", " (comment: %1)").arg(state.comment);
    }
    return text;
}
