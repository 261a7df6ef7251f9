#include "MasterFileLine.h"

#include "RecordTypeCatalogue.h"
#include "dnsname/DnsName.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A character-string holds at most 255 octets; longer text goes as several strings.
constexpr qsizetype MaxStringOctets = 255;

struct QuotedField {
    QStringView type;
    int index;
};

// The fields whose master-file form is a character-string (RFC 1035, 1183, 3403, 7553, 8659).
constexpr QuotedField QuotedFields[] = {
    {u"HINFO", 0}, {u"HINFO", 1}, {u"NAPTR", 2}, {u"NAPTR", 3}, {u"NAPTR", 4},
    {u"CAA", 2},   {u"URI", 2},   {u"ISDN", 0},  {u"ISDN", 1},  {u"X25", 0},
};

qsizetype utf8Octets(QStringView text) {
    return text.toUtf8().size();
}

}  // namespace

QString MasterFileLine::format(const QString& name, qint32 ttl, const QString& type, const QStringList& fields) {
    QStringList data;
    const RecordTypeInfo* info = RecordTypeCatalogue::find(type);
    if (info == nullptr) {
        data.append(fields.value(0).trimmed());
    } else {
        for (int index = 0; index < info->fieldCount(); ++index) {
            const FieldKind kind = kindOf(type, index, info->captions.at(index));
            data.append(fieldText(kind, fields.value(index)));
        }
    }
    data.removeAll(QString());  // a field left empty is one the type may leave out (LOC sizes, SVCB parameters)
    QString line = absoluteName(name) + u' ' + QString::number(ttl) + u" IN "_s + type;
    if (!data.isEmpty()) {
        line += u' ' + data.join(u' ');
    }
    return line;
}

MasterFileLine::FieldKind MasterFileLine::kindOf(const QString& type, int index, const QString& caption) {
    if (type == u"TXT"_s || type == u"SPF"_s) {
        return FieldKind::Text;
    }
    if (caption.contains(u"(FQDN"_s)) {
        return FieldKind::Name;
    }
    if (caption.contains(u"(e-mail address)"_s)) {
        return FieldKind::Mailbox;
    }
    const bool quoted = std::any_of(std::begin(QuotedFields), std::end(QuotedFields), [&](const QuotedField& field) {
        return field.type == type && field.index == index;
    });
    return quoted ? FieldKind::CharString : FieldKind::Plain;
}

QString MasterFileLine::fieldText(FieldKind kind, const QString& field) {
    const QString text = field.trimmed();
    switch (kind) {
        case FieldKind::Name:
            return absoluteName(text);
        case FieldKind::Mailbox:
            return mailboxName(text);
        case FieldKind::CharString:
            return text.startsWith(u'"') ? text : quoted(text);  // an empty string still holds its place
        case FieldKind::Text:
            return text.startsWith(u'"') ? text : quotedTextData(text);
        case FieldKind::Plain:
            break;
    }
    return text;
}

// Empty stays empty; "." is the root; a name is absolute once it ends in an unescaped dot.
QString MasterFileLine::absoluteName(const QString& name) {
    if (name.isEmpty() || DnsName::endsWithUnescapedDot(name)) {
        return name;
    }
    return name + u'.';
}

// user@example.com is the mailbox name user.example.com.: the dots of the local part are escaped, as they belong
// to its first label.
QString MasterFileLine::mailboxName(const QString& address) {
    const qsizetype at = address.indexOf(u'@');
    if (at < 0) {
        return absoluteName(address);
    }
    QString local = address.left(at);
    local.replace(u"."_s, u"\\."_s);
    return local + u'.' + absoluteName(address.mid(at + 1));
}

QString MasterFileLine::quoted(const QString& text) {
    QString escaped = text;
    escaped.replace(u"\\"_s, u"\\\\"_s);
    escaped.replace(u"\""_s, u"\\\""_s);
    return u'"' + escaped + u'"';
}

// Text longer than one character-string goes as several, cut between characters.
QString MasterFileLine::quotedTextData(const QString& text) {
    QStringList strings;
    QString current;
    qsizetype octets = 0;
    for (qsizetype position = 0; position < text.size();) {
        const qsizetype length = text.at(position).isHighSurrogate() && position + 1 < text.size() ? 2 : 1;
        const QStringView character = QStringView(text).mid(position, length);
        const qsizetype size = utf8Octets(character);
        if (octets + size > MaxStringOctets) {
            strings.append(quoted(current));
            current.clear();
            octets = 0;
        }
        current += character;
        octets += size;
        position += length;
    }
    strings.append(quoted(current));
    return strings.join(u' ');
}
