/*
 * Turns the rrsets JSON of the server into one RRset, and that into the state that other code
 * compares and tells. fromJson picks the entry by type and name; state copies it, or gives only
 * exists as false when nothing was found.
 */
#include "component/zone/ServerRRset.h"

#include <QJsonObject>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace component {

ServerRRset ServerRRset::fromJson(const QJsonArray& rrsets, const QString& absoluteName, const QString& serverType) {
    ServerRRset result;
    // Matched here as well, in case a server answers with more than the RRset asked for.
    for (const QJsonValue& value : rrsets) {
        const QJsonObject object = value.toObject();
        if (object.value(u"type"_s).toString() != serverType ||
            object.value(u"name"_s).toString().compare(absoluteName, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QJsonArray records = object.value(u"records"_s).toArray();
        // An entry without records does not count as found, even if it has comments, and state
        // then leaves its comment out too.
        if (!records.isEmpty()) {
            result.found = true;
            result.ttl = object.value(u"ttl"_s).toInt();
        }
        result.comment = joinedComments(object.value(u"comments"_s).toArray());
        for (const QJsonValue& record : records) {
            const QJsonObject fields = record.toObject();
            result.records.push_back({fields.value(u"content"_s).toString(), fields.value(u"disabled"_s).toBool()});
        }
    }
    return result;
}

// Several comments become one text with a line for each, so "a" and "b" give two lines. No
// comments give an empty text.
QString ServerRRset::joinedComments(const QJsonArray& comments) {
    QStringList texts;
    for (const QJsonValue& comment : comments) {
        texts << comment.toObject().value(u"content"_s).toString();
    }
    return texts.join(u'\n');
}

api::RRsetState ServerRRset::state() const {
    api::RRsetState state;
    state.exists = found;
    if (!found) {
        return state;
    }
    state.ttl = ttl;
    state.comment = comment;
    state.records.reserve(records.size());
    for (const Record& record : records) {
        state.records.push_back({record.content, record.disabled});
    }
    return state;
}

}  // namespace component
