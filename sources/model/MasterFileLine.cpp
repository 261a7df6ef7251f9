#include "model/MasterFileLine.h"

#include "api/RecordTypeTable.h"
#include "dnsname/DnsName.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A character-string holds at most 255 octets; longer text goes as several strings.
constexpr qsizetype MaxStringOctets = 255;

qsizetype utf8Octets(QStringView text) {
    return text.toUtf8().size();
}

}  // namespace

QString MasterFileLine::format(const QString& name, qint32 ttl, const QString& type, const QStringList& fields) {
    QStringList data;
    const api::RecordTypeRow* row = api::RecordTypeTable::find(type);
    if (row == nullptr) {
        data.append(fields.value(0).trimmed());
    } else {
        for (qsizetype index = 0; index < row->fields.size(); ++index) {
            data.append(fieldText(kindOf(row->fields.at(index).syntax), fields.value(index)));
        }
    }
    data.removeAll(QString());  // a field left empty is one the type may leave out (LOC sizes, SVCB parameters)
    QString line = absoluteName(name) + u' ' + QString::number(ttl) + u" IN "_s + type;
    if (!data.isEmpty()) {
        line += u' ' + data.join(u' ');
    }
    return line;
}

MasterFileLine::FieldKind MasterFileLine::kindOf(api::FieldSyntax syntax) {
    switch (syntax) {
        case api::FieldSyntax::DomainName:
        case api::FieldSyntax::DomainNameOrRoot:
            return FieldKind::Name;
        case api::FieldSyntax::Mailbox:
            return FieldKind::Mailbox;
        case api::FieldSyntax::CharacterString:
        case api::FieldSyntax::NaptrFlags:
        case api::FieldSyntax::NaptrRegexp:
            return FieldKind::CharString;
        case api::FieldSyntax::TextData:
            return FieldKind::Text;
        default:
            return FieldKind::Plain;
    }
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
