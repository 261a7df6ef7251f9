/*
 * Turns an applied change into compact JSON and back, with both directions sharing the same key
 * constants. encode writes the kind as a word from kindName, then each RRset with the sides that
 * exist, built by stateObject; decode looks the word up through kindFromName and rebuilds each
 * side with stateFrom. Optional parts left out when writing are read back as an empty text, false
 * or an empty list. decode answers nothing for text that is not a JSON object or whose kind is
 * unknown; no state is kept between calls.
 */
#include "journal/JournalCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Short keys: a journal holds many entries, each written once and read often.
const QString KindKey = u"k"_s;
const QString RRsetsKey = u"r"_s;
const QString SettingsKey = u"s"_s;
const QString WordsKey = u"w"_s;
const QString NameKey = u"n"_s;
const QString TypeKey = u"t"_s;
const QString BeforeKey = u"b"_s;
const QString AfterKey = u"a"_s;
const QString TtlKey = u"l"_s;
// The same letter as RRsetsKey without a clash: that one is read from the change's object, this
// one from a state's object inside it. Changing a letter would make the field read as missing in
// entries already written.
const QString RecordsKey = u"r"_s;
const QString CommentKey = u"m"_s;
const QString ContentKey = u"c"_s;
const QString DisabledKey = u"d"_s;

// A state with TTL 300 and one enabled record "mail." becomes {"l":300,"r":[{"c":"mail."}]}. The
// caller checks exists first, since the object has no key for it.
QJsonObject stateObject(const api::RRsetState& state) {
    QJsonArray records;
    for (const api::RRsetState::Record& record : state.records) {
        QJsonObject item{{ContentKey, record.content}};
        if (record.disabled) {
            item.insert(DisabledKey, true);
        }
        records.append(item);
    }
    QJsonObject object{{TtlKey, state.ttl}, {RecordsKey, records}};
    if (!state.comment.isEmpty()) {
        object.insert(CommentKey, state.comment);
    }
    return object;
}

// The presence of an object is what sets exists: a side that encode omitted arrives as an
// undefined value and leaves the state at its defaults. A TTL that is missing or no number reads
// as 0.
api::RRsetState stateFrom(const QJsonValue& value) {
    api::RRsetState state;
    if (!value.isObject()) {
        return state;  // absent
    }
    const QJsonObject object = value.toObject();
    state.exists = true;
    state.ttl = object.value(TtlKey).toInt();
    state.comment = object.value(CommentKey).toString();
    for (const QJsonValue& item : object.value(RecordsKey).toArray()) {
        const QJsonObject record = item.toObject();
        state.records.push_back({record.value(ContentKey).toString(), record.value(DisabledKey).toBool()});
    }
    return state;
}

}  // namespace

QString JournalCodec::kindName(api::AppliedChange::Kind kind) {
    switch (kind) {
        case api::AppliedChange::Kind::Records:
            return u"records"_s;
        case api::AppliedChange::Kind::ZoneCreated:
            return u"zone-created"_s;
        case api::AppliedChange::Kind::ZoneDeleted:
            return u"zone-deleted"_s;
        case api::AppliedChange::Kind::Dnssec:
            return u"dnssec"_s;
    }
    // Reached only by a value outside the cases above; the empty name matches none of the words in
    // kindFromName.
    return {};
}

std::optional<api::AppliedChange::Kind> JournalCodec::kindFromName(const QString& name) {
    // Comparing through kindName keeps the words in one place. A new kind needs a case there and a
    // place in this list, or its entries are written but cannot be decoded.
    for (const auto kind : {api::AppliedChange::Kind::Records, api::AppliedChange::Kind::ZoneCreated,
                            api::AppliedChange::Kind::ZoneDeleted, api::AppliedChange::Kind::Dnssec}) {
        if (kindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

QByteArray JournalCodec::encode(const api::AppliedChange& change) {
    QJsonArray rrsets;
    for (const api::RRsetChange& rrset : change.rrsets) {
        QJsonObject item{{NameKey, rrset.name}, {TypeKey, rrset.type}};
        if (rrset.before.exists) {
            item.insert(BeforeKey, stateObject(rrset.before));
        }
        if (rrset.after.exists) {
            item.insert(AfterKey, stateObject(rrset.after));
        }
        rrsets.append(item);
    }
    QJsonArray settings;
    for (const api::SettingChange& setting : change.settings) {
        settings.append(QJsonObject{{KindKey, setting.kind}, {BeforeKey, setting.before}, {AfterKey, setting.after}});
    }
    QJsonObject object{{KindKey, kindName(change.kind)}, {RRsetsKey, rrsets}};
    if (!settings.isEmpty()) {
        object.insert(SettingsKey, settings);
    }
    if (!change.dnssecWords.isEmpty()) {
        object.insert(WordsKey, change.dnssecWords);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<api::AppliedChange> JournalCodec::decode(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const std::optional<api::AppliedChange::Kind> kind = kindFromName(object.value(KindKey).toString());
    if (!kind) {
        return std::nullopt;
    }
    api::AppliedChange change;
    change.kind = *kind;
    // A missing array reads as an empty one, and an element that is no object gives an RRset with
    // an empty name and type, so neither makes decode fail.
    for (const QJsonValue& value : object.value(RRsetsKey).toArray()) {
        const QJsonObject item = value.toObject();
        change.rrsets.push_back({item.value(NameKey).toString(), item.value(TypeKey).toString(),
                                 stateFrom(item.value(BeforeKey)), stateFrom(item.value(AfterKey))});
    }
    for (const QJsonValue& value : object.value(SettingsKey).toArray()) {
        const QJsonObject item = value.toObject();
        change.settings.push_back(
            {item.value(KindKey).toString(), item.value(BeforeKey).toString(), item.value(AfterKey).toString()});
    }
    change.dnssecWords = object.value(WordsKey).toString();
    return change;
}
