/*
 * Turns the JSON text of a search answer into a list of hits and a count for each kind, in one
 * forward pass. read walks the array and has readHit take in one object at a time. A hit that
 * readHit accepts is both counted and kept, and one it turns down is neither, so the counts always
 * add up to the length of the list. A syntax error at any point drops what was gathered so far and
 * leaves as an api::ApiError with the byte offset.
 */
#include "component/search/SearchAnswerReader.h"

#include "api/ApiError.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "component/transport/JsonReader.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace component {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SearchAnswerReader", text);
}

std::optional<api::SearchHit::Kind> kindOf(QByteArrayView objectType) {
    if (objectType == "record") {
        return api::SearchHit::Kind::Record;
    }
    if (objectType == "zone") {
        return api::SearchHit::Kind::Zone;
    }
    if (objectType == "comment") {
        return api::SearchHit::Kind::Comment;
    }
    return std::nullopt;  // a kind of a later server version: left out
}

QString nameWithoutDot(JsonReader& reader) {
    return PowerDnsNaming::withoutTrailingDot(reader.readString());
}

// One object of the list; false when it is of a kind this client does not know.
bool readHit(JsonReader& reader, api::SearchHit& hit) {
    // Set aside until the object is read to its end: object_type may come before or after the
    // other keys, and an object of an unknown kind must still be read through so that the reader
    // stands at the next element.
    std::optional<api::SearchHit::Kind> kind;
    reader.enterObject();
    QByteArrayView key;
    while (reader.nextKey(&key)) {
        if (key == "name") {
            hit.name = nameWithoutDot(reader);
        } else if (key == "zone") {
            hit.zone = nameWithoutDot(reader);
        } else if (key == "type") {
            hit.type = reader.readString();
        } else if (key == "content") {
            hit.content = reader.readString();
        } else if (key == "ttl") {
            hit.ttl = static_cast<qint32>(reader.readInteger());
        } else if (key == "disabled") {
            hit.disabled = reader.readBool();
        } else if (key == "object_type") {
            bool escaped = false;
            kind = kindOf(reader.readRawString(&escaped));
        } else {
            reader.skipValue();
        }
    }
    if (!kind) {
        return false;
    }
    hit.kind = *kind;
    // A zone counts as lying in itself, whatever a zone key said. ServerSearch filters by
    // hit.zone, so zone hits need it filled.
    if (hit.kind == api::SearchHit::Kind::Zone) {
        hit.zone = hit.name;
    }
    return true;
}

}  // namespace

bool SearchAnswerReader::Answer::reachedLimit(qint32 limit) const {
    // Counts are compared one by one, never summed: with a limit of 101, counts of 101, 3 and 0
    // reach it, while 100, 100 and 100 do not.
    return std::any_of(perKind.begin(), perKind.end(), [limit](qint32 count) { return count >= limit; });
}

SearchAnswerReader::Answer SearchAnswerReader::read(QByteArrayView json) {
    Answer answer;
    try {
        JsonReader reader(json);
        reader.enterArray();
        while (reader.nextElement()) {
            api::SearchHit hit;
            if (readHit(reader, hit)) {
                // The kind's number is the index, so the enum's values must stay within 0 to 2
                // unless perKind grows.
                ++answer.perKind[static_cast<size_t>(hit.kind)];
                answer.hits.push_back(std::move(hit));
            }
        }
        reader.finish();
    } catch (const JsonReader::SyntaxError& error) {
        throw api::ApiError(tr("The server's answer to the search could not be read: it is not the expected JSON "
                               "list (%1 at byte %2).")
                                .arg(QString::fromLatin1(error.what()), QString::number(error.offset())));
    }
    return answer;
}

}  // namespace component
