/*
 * Works out how a snapshot differs from its saved state and sends the difference as JSON. A new
 * zone goes out whole; for an existing one the records of touched RRsets are grouped, groups whose
 * edits cancel out are dropped, and the SOA is added with a raised serial. The zone request goes
 * first, metadata follows, and only then are removed records dropped and change marks cleared, so
 * an exception on the way leaves those marks in place. The flags about the outcome are reset at
 * the start of each save and describe only the latest one.
 */
#include "ZoneSaver.h"

#include "PowerDnsApi.h"
#include "RecordDataCodec.h"
#include "ZoneLoader.h"
#include "api/ApiError.h"

#include <QJsonDocument>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// Counted from 0 in the decoded SOA fields, after the primary server and the mailbox.
constexpr int SerialField = 2;

QJsonArray commentsJson(const QString& comment) {
    // A cleared comment becomes an empty list, not a list with one blank comment.
    if (comment.isEmpty()) {
        return {};
    }
    return {QJsonObject{{u"content"_s, comment}, {u"account"_s, QString()}}};
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

ZoneSaver::ZoneSaver(PowerDnsApi& api, ZoneSnapshot& zone) : m_api(api), m_zone(zone) {}

quint32 ZoneSaver::raisedSerial(quint32 saved, quint32 wanted) {
    // Unsigned subtraction wraps, so a distance below 2^31 means ahead. From 4294967295 to 0 the
    // distance is 1 and 0 is accepted; from 10 to 9 it is 4294967295, so the result is 11. An
    // equal serial also moves on by one.
    const quint32 distance = wanted - saved;  // modulo 2^32
    if (distance != 0 && distance < 0x80000000u) {
        return wanted;
    }
    return saved + 1;
}

void ZoneSaver::save(const QString& account) {
    m_sentRRsets.clear();
    m_keptPositions = false;
    m_wroteToServer = false;
    if (m_zone.isNew()) {
        create(account);
    } else {
        // Must be asked before update(), which clears the added marks on success. If update()
        // throws, m_keptPositions stays false.
        const bool added = anyRecordAdded();
        update();
        m_keptPositions = !added;
    }
}

bool ZoneSaver::anyRecordAdded() const {
    return std::any_of(m_zone.m_records.begin(), m_zone.m_records.end(),
                       [](const ZoneSnapshot::Record& record) { return record.added; });
}

ZoneSaver::RRsetStates ZoneSaver::touchedRRsets() const {
    RRsetStates states;
    for (size_t i = 0; i < m_zone.m_records.size(); ++i) {
        const ZoneSnapshot::Record& record = m_zone.m_records[i];
        const auto rrset = static_cast<size_t>(record.rrset);
        if (!m_zone.m_rrsets[rrset].touched) {
            continue;
        }
        // Creates the entry even if no live record follows, which is how an RRset with all records
        // removed reaches the request as a deletion.
        RRsetState& state = states[rrset];
        // A record both added and removed since the last save enters neither list. If the RRset
        // has no others, both lists stay empty and it is not sent unless its TTL or comment
        // changed.
        if (!record.added) {
            state.saved << m_zone.savedContentOf(record);
        }
        if (!record.removed) {
            state.live << m_zone.contentOf(record);
            state.liveRecords.push_back(i);
        }
    }
    return states;
}

bool ZoneSaver::rrsetChanged(size_t rrsetIndex, const RRsetState& state) const {
    const ZoneSnapshot::RRset& rrset = m_zone.m_rrsets[rrsetIndex];
    if (rrset.ttl != rrset.savedTtl || rrset.comment != rrset.savedComment) {
        return true;
    }
    // Sorted copies are compared, so a different order, or a record removed and entered again with
    // the same content, is no change.
    QStringList live = state.live;
    QStringList saved = state.saved;
    live.sort();
    saved.sort();
    return live != saved;
}

QJsonObject ZoneSaver::rrsetChange(size_t rrsetIndex, const RRsetState& state, const QString& soaContent) const {
    const ZoneSnapshot::RRset& rrset = m_zone.m_rrsets[rrsetIndex];
    QJsonObject change{{u"name"_s, PowerDnsApi::absoluteName(m_zone.nameOf(rrset))},
                       {u"type"_s, m_zone.serverTypeOf(rrset)}};
    // No live records means the whole RRset goes; a deletion needs only name and type.
    if (state.liveRecords.empty()) {
        change.insert(u"changetype"_s, u"DELETE"_s);
        return change;
    }
    QJsonArray records;
    // REPLACE swaps the complete RRset on the server, so unchanged records must be listed too or
    // they would be lost.
    for (const size_t index : state.liveRecords) {
        const ZoneSnapshot::Record& record = m_zone.m_records[index];
        // The SOA's text is passed in because the raised serial is not in the snapshot until the
        // save has succeeded.
        const bool isSoa = static_cast<qint32>(index) == m_zone.m_soaIndex;
        records.append(QJsonObject{{u"content"_s, isSoa ? soaContent : m_zone.contentOf(record)},
                                   {u"disabled"_s, record.disabled}});
    }
    change.insert(u"changetype"_s, u"REPLACE"_s);
    change.insert(u"ttl"_s, rrset.ttl);
    change.insert(u"records"_s, records);
    // Without "comments" the server keeps the RRset's comments as they are.
    if (rrset.comment != rrset.savedComment || m_zone.isNew()) {
        change.insert(u"comments"_s, commentsJson(rrset.comment));
    }
    return change;
}

QString ZoneSaver::soaContentWithRaisedSerial() const {
    const qint32 soa = m_zone.m_soaIndex;
    QStringList fields = m_zone.recordFields(soa);
    // The saved content gives the serial to count from, the current content the one perhaps set by
    // hand.
    const QStringList savedFields =
        RecordDataCodec::decode(u"SOA"_s, m_zone.savedContentOf(m_zone.m_records[static_cast<size_t>(soa)]));
    if (fields.size() <= SerialField || savedFields.size() <= SerialField) {
        throw api::ApiError(u"The SOA record of the zone %1 cannot be read."_s.arg(m_zone.name()));
    }
    // A field that is not a number reads as 0. With 5 saved and an unreadable current serial, 0
    // lies behind 5, so 6 is written.
    const quint32 serial = raisedSerial(savedFields[SerialField].toUInt(), fields[SerialField].toUInt());
    fields[SerialField] = QString::number(serial);
    return RecordDataCodec::encode(u"SOA"_s, fields);
}

void ZoneSaver::update() {
    RRsetStates states = touchedRRsets();
    std::erase_if(states, [this](const auto& entry) { return !rrsetChanged(entry.first, entry.second); });
    // A metadata change alone does not stop here: it goes on to send the SOA, so the serial rises
    // for it as well.
    if (states.empty() && !metadataChanged()) {
        return;
    }

    // Every changing save carries the SOA, with its serial raised.
    QString soaContent;
    if (m_zone.m_soaIndex >= 0) {
        soaContent = soaContentWithRaisedSerial();
        const auto soaRRset = static_cast<size_t>(m_zone.m_records[static_cast<size_t>(m_zone.m_soaIndex)].rrset);
        RRsetState& soaState = states[soaRRset];
        // The SOA's RRset may have been added to the map just now, with no records. Left that way,
        // it would be sent as a deletion of the SOA.
        if (soaState.liveRecords.empty()) {
            soaState.liveRecords.push_back(static_cast<size_t>(m_zone.m_soaIndex));
        }
    }

    QJsonArray rrsets;
    for (const auto& [index, state] : states) {
        rrsets.append(rrsetChange(index, state, soaContent));
    }
    m_wroteToServer = true;  // from here on the server may hold the change, even if the answer is lost
    m_api.patchZone(m_zone.name(), compact(QJsonObject{{u"rrsets"_s, rrsets}}));
    // Filled only after the request has returned. The map makes the indexes distinct and
    // ascending, and they stay valid after markSaved(), which removes records but no RRsets.
    for (const auto& entry : states) {
        m_sentRRsets.push_back(entry.first);
    }
    saveMetadata();
    markSaved(soaContent);
}

void ZoneSaver::create(const QString& account) {
    RRsetStates states;
    for (size_t i = 0; i < m_zone.m_records.size(); ++i) {
        if (!m_zone.m_records[i].removed) {
            states[static_cast<size_t>(m_zone.m_records[i].rrset)].liveRecords.push_back(i);
        }
    }
    // A new zone must already hold an SOA, as its position is used here directly. The serial goes
    // out as it stands, there being no saved one to raise.
    const QString soaContent = m_zone.contentOf(m_zone.m_records[static_cast<size_t>(m_zone.m_soaIndex)]);
    QJsonArray rrsets;
    for (const auto& [index, state] : states) {
        rrsets.append(rrsetChange(index, state, soaContent));
    }
    // The component keeps the serial itself, so the server's own serial editing is switched off for the zone.
    const QJsonObject zone{{u"name"_s, PowerDnsApi::absoluteName(m_zone.name())},
                           {u"kind"_s, u"Native"_s},
                           {u"account"_s, account},
                           {u"soa_edit_api"_s, QString()},
                           {u"nameservers"_s, QJsonArray()},
                           {u"rrsets"_s, rrsets}};
    m_wroteToServer = true;
    m_api.createZone(m_zone.name(), compact(zone));
    // Cleared before the metadata is sent: if that fails, the zone already exists and the next
    // save must update it, not create it again.
    m_zone.m_isNew = false;
    saveMetadata();
    markSaved(soaContent);
}

bool ZoneSaver::metadataChanged() const {
    return m_zone.m_comment != m_zone.m_savedComment || m_zone.m_defaultTtl != m_zone.m_savedDefaultTtl;
}

void ZoneSaver::saveMetadata() {
    if (m_zone.m_comment != m_zone.m_savedComment) {
        if (m_zone.m_comment.isEmpty()) {
            m_api.deleteMetadata(m_zone.name(), ZoneLoader::commentKind());
        } else {
            m_api.putMetadata(m_zone.name(), ZoneLoader::commentKind(), {m_zone.m_comment});
        }
        // Each saved value is brought up to date right after its own request, so if the TTL
        // request below fails, a later save does not send the comment again.
        m_zone.m_savedComment = m_zone.m_comment;
    }
    if (m_zone.m_defaultTtl != m_zone.m_savedDefaultTtl) {
        m_api.putMetadata(m_zone.name(), ZoneLoader::defaultTtlKind(), {QString::number(m_zone.m_defaultTtl)});
        m_zone.m_savedDefaultTtl = m_zone.m_defaultTtl;
    }
}

void ZoneSaver::markSaved(const QString& soaContent) {
    // The new SOA content goes in before the loop, which then clears the change marks of the SOA
    // along with the others. The text is empty when an updated zone has no SOA.
    if (m_zone.m_soaIndex >= 0 && !soaContent.isEmpty()) {
        m_zone.setContent(m_zone.m_records[static_cast<size_t>(m_zone.m_soaIndex)], soaContent);
    }
    // Removed records leave; positions close up, as a fresh read would show them.
    std::vector<ZoneSnapshot::Record> kept;
    kept.reserve(m_zone.m_records.size());
    qint32 soaIndex = -1;
    for (size_t i = 0; i < m_zone.m_records.size(); ++i) {
        ZoneSnapshot::Record& record = m_zone.m_records[i];
        if (record.removed) {
            continue;
        }
        // The SOA moves down by the number of records removed before it: at position 3 with record
        // 1 removed, it lands at 2. If it was removed itself, the index stays -1.
        if (static_cast<qint32>(i) == m_zone.m_soaIndex) {
            soaIndex = static_cast<qint32>(kept.size());
        }
        record.added = false;
        record.contentChanged = false;
        record.previousContent.clear();
        kept.push_back(std::move(record));
    }
    m_zone.m_records = std::move(kept);
    m_zone.m_soaIndex = soaIndex;
    ++m_zone.m_generation;  // positions have closed up
    // RRsets left without records stay in the list, since dropping one would shift the indexes
    // held by records and by m_sentRRsets.
    for (ZoneSnapshot::RRset& rrset : m_zone.m_rrsets) {
        rrset.savedTtl = rrset.ttl;
        rrset.savedComment = rrset.comment;
        rrset.touched = false;
    }
}

}  // namespace component
