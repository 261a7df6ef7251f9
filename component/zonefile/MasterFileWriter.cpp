#include "component/zonefile/MasterFileWriter.h"

#include "component/zone/ZoneSnapshot.h"

#include <QStringList>

#include <vector>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// Owner names are padded to a column so that a file of short names reads as a table; longer ones just take a space.
constexpr qsizetype OwnerColumn = 24;

void appendLine(QByteArray& text, const QString& line) {
    text += line.toUtf8();
    text += '\n';
}

QString recordLine(const QString& owner, qint32 ttl, const QString& type, const QString& content) {
    QString line = owner;
    line += QString(std::max<qsizetype>(1, OwnerColumn - owner.size()), u' ');
    line += QString::number(ttl) + u" IN "_s + type;
    if (!content.isEmpty()) {
        line += u' ' + content;
    }
    return line;
}

// One octet of a character-string, as written: a plain character, an escape, or a UTF-8 character (several octets).
struct StringUnit {
    QString text;
    qsizetype octets = 1;
};

// The units of a quoted string's inside, from just after its opening quote to (not including) its closing one;
// position ends on the closing quote.
std::vector<StringUnit> readQuotedUnits(const QString& content, qsizetype& position) {
    std::vector<StringUnit> units;
    while (position < content.size() && content.at(position) != u'"') {
        const QChar c = content.at(position);
        if (c == u'\\' && position + 1 < content.size()) {
            const bool decimal = position + 3 < content.size() && content.at(position + 1).isDigit() &&
                                 content.at(position + 2).isDigit() && content.at(position + 3).isDigit();
            const qsizetype length = decimal ? 4 : 2;
            units.push_back({content.mid(position, length), 1});
            position += length;
        } else if (c.isHighSurrogate() && position + 1 < content.size()) {
            const QString pair = content.mid(position, 2);
            units.push_back({pair, pair.toUtf8().size()});
            position += 2;
        } else {
            units.push_back({QString(c), QString(c).toUtf8().size()});
            ++position;
        }
    }
    return units;
}

QString decimalEscapes(const QString& character) {
    QString escaped;
    for (const char octet : character.toUtf8()) {
        escaped += u'\\' + u"%1"_s.arg(static_cast<uchar>(octet), 3, 10, QChar(u'0'));
    }
    return escaped;
}

// A character-string holds at most 255 octets. The server keeps a longer TXT string as one and serves it cut into
// 255-octet strings; the file says the same, cutting where the server cuts (a UTF-8 character cut in two is written
// as escapes), so that loading it gives the same answers.
QString quotedPieces(const std::vector<StringUnit>& units) {
    constexpr qsizetype MaxOctets = 255;
    QStringList pieces{QString()};
    qsizetype used = 0;
    for (const StringUnit& unit : units) {
        if (used + unit.octets <= MaxOctets) {
            pieces.last() += unit.text;
            used += unit.octets;
            continue;
        }
        // Only a UTF-8 character can straddle the cut: its octets go one by one.
        const QString escapes = unit.octets > 1 ? decimalEscapes(unit.text) : unit.text;
        for (qsizetype i = 0; i<escapes.size(); i += unit.octets> 1 ? 4 : escapes.size()) {
            if (used == MaxOctets) {
                pieces.append(QString());
                used = 0;
            }
            pieces.last() += unit.octets > 1 ? escapes.mid(i, 4) : escapes;
            ++used;
        }
    }
    return u'"' + pieces.join(u"\" \""_s) + u'"';
}

QString withShortStrings(const QString& content) {
    QString written;
    qsizetype position = 0;
    while (position < content.size()) {
        const QChar c = content.at(position);
        if (c != u'"') {
            written += c;
            ++position;
            continue;
        }
        ++position;
        written += quotedPieces(readQuotedUnits(content, position));
        ++position;  // the closing quote
    }
    return written;
}

// Data as the file writes it: the server's text form, with TXT strings cut to what a master file may hold, and the
// type by number where the server gives only generic data for it (its own loader does not know every name it
// serves).
QString typeText(const QString& serverType, const QString& content) {
    if (content.startsWith(u"\\# "_s) && serverType == u"A6"_s) {
        return u"TYPE38"_s;
    }
    return serverType;
}

QString contentText(const QString& serverType, const QString& content) {
    if (serverType == u"TXT"_s || serverType == u"SPF"_s) {
        return withShortStrings(content);
    }
    return content;
}

void appendComments(QByteArray& text, const QString& comment) {
    if (comment.isEmpty()) {
        return;
    }
    const QStringList lines = comment.split(u'\n');
    for (const QString& line : lines) {
        appendLine(text, u"; "_s + line);
    }
}

}  // namespace

QString MasterFileWriter::ownerText(const QString& name, const QString& zoneName) {
    if (name.compare(zoneName, Qt::CaseInsensitive) == 0) {
        return u"@"_s;
    }
    const qsizetype relative = name.size() - zoneName.size() - 1;
    if (relative > 0 && name.at(relative) == u'.' && name.endsWith(zoneName, Qt::CaseInsensitive)) {
        return name.left(relative);
    }
    return name + u'.';
}

QString MasterFileWriter::recordText(const ZoneSnapshot& zone, size_t index) {
    const ZoneSnapshot::Record& record = zone.recordAt(index);
    const ZoneSnapshot::RRset& rrset = zone.rrsetAt(static_cast<size_t>(record.rrset));
    const QString& type = zone.serverTypeOf(rrset);
    const QString& content = zone.contentOf(record);
    return recordLine(ownerText(zone.nameOf(rrset), zone.name()), rrset.ttl, typeText(type, content),
                      contentText(type, content));
}

MasterFileWriter::Written MasterFileWriter::write(const ZoneSnapshot& zone) {
    Written written;
    QByteArray& text = written.text;
    appendLine(text, u"$ORIGIN "_s + zone.name() + u'.');
    appendLine(text, u"$TTL "_s + QString::number(zone.defaultTtl()));

    // The SOA opens the zone, whatever position the server gave it.
    std::vector<size_t> order;
    order.reserve(static_cast<size_t>(zone.recordCount()));
    if (zone.soaIndex() >= 0) {
        order.push_back(static_cast<size_t>(zone.soaIndex()));
    }
    for (size_t i = 0; i < static_cast<size_t>(zone.recordCount()); ++i) {
        if (static_cast<qint32>(i) != zone.soaIndex()) {
            order.push_back(i);
        }
    }

    qint64 previousRRset = -1;
    for (const size_t index : order) {
        const ZoneSnapshot::Record& record = zone.recordAt(index);
        if (record.removed || record.gone) {
            continue;
        }
        const ZoneSnapshot::RRset& rrset = zone.rrsetAt(static_cast<size_t>(record.rrset));
        if (record.rrset != previousRRset) {
            appendComments(text, zone.commentOf(rrset));
            previousRRset = record.rrset;
        }
        const QString line = recordText(zone, index);
        if (record.disabled) {
            appendLine(text, u"; disabled: "_s + line);
            ++written.disabled;
        } else {
            appendLine(text, line);
            ++written.records;
        }
    }
    return written;
}

}  // namespace component
