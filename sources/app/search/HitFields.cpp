/*
 * Splits a hit's content into fields and builds from them the record list's row text and the
 * record reference for the bulk actions. Both rowData() and recordRef() go through fieldsOf(), so
 * they agree on where one field ends and the next begins.
 */
#include "app/search/HitFields.h"

using namespace Qt::StringLiterals;

namespace {

// A lone "." keeps its dot, as does a field ending in an escaped one; "example.org." becomes
// "example.org".
QString withoutFinalDot(const QString& field) {
    return field.size() > 1 && field.endsWith(u'.') && !field.endsWith(u"\\."_s) ? field.chopped(1) : field;
}

}  // namespace

QStringList HitFields::fieldsOf(const QString& content) {
    QStringList fields;
    QString field;
    bool quoted = false;
    bool inField = false;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content.at(i);
        if (quoted) {
            // Inside quotes the backslash is dropped and the next character taken literally, so \"
            // does not end the string.
            if (c == u'\\' && i + 1 < content.size()) {
                field += content.at(++i);
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
            // Set at the opening quote already, so that "" still counts as a field, an empty one.
            inField = true;
        } else if (c.isSpace()) {
            if (inField) {
                fields << withoutFinalDot(field);
                field.clear();
                inField = false;
            }
        } else {
            field += c;
            inField = true;
        }
    }
    if (inField) {
        fields << withoutFinalDot(field);
    }
    return fields;
}

QString HitFields::rowData(const api::SearchHit& hit) {
    return fieldsOf(hit.content).join(u',');
}

api::RecordRef HitFields::recordRef(const api::SearchHit& hit) {
    api::RecordRef ref;
    ref.name = hit.name;
    ref.type = hit.type;
    const QStringList fields = fieldsOf(hit.content);
    const auto last = static_cast<qsizetype>(ref.values.size()) - 1;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // Fields beyond the last slot are appended to it with blanks: with three slots, a b c d e
        // would become "a", "b" and "c d e".
        auto& value = ref.values[static_cast<size_t>(std::min(i, last))];
        value = i > last ? value + u' ' + fields.at(i) : fields.at(i);
    }
    return ref;
}
