/*
 * Splits a record's content into editable fields and joins them again, with final dots removed for
 * display and restored for the server. decode and encode mirror each other for SOA, MX and the
 * types that hold a single name; content of other types passes through as one field.
 */
#include "RecordDataCodec.h"

#include "api/ApiError.h"

using namespace Qt::StringLiterals;

namespace component {

namespace {
QString stripDot(QString name) {
    if (name.endsWith(u'.')) {
        name.chop(1);
    }
    return name;
}
// Also undoes stripDot for the root: "." becomes an empty string there and "." again here.
QString addDot(const QString& name) { return name.endsWith(u'.') ? name : name + u'.'; }
bool isNameType(const QString& m) {
    return m == u"NS"_s || m == u"CNAME"_s || m == u"PTR"_s || m == u"DNAME"_s || m == u"MB"_s;
}
}  // namespace

QString RecordDataCodec::serverTypeName(const QString& mnemonic) { return mnemonic; }
QString RecordDataCodec::mnemonicFromServerType(const QString& serverType) { return serverType; }

QStringList RecordDataCodec::decode(const QString& mnemonic, const QString& content) {
    if (mnemonic == u"SOA"_s) {
        QStringList parts = content.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() != 7) {
            // Content without exactly seven parts stays whole as one field, which encode then
            // returns unchanged.
            return {content};
        }
        parts[0] = stripDot(parts[0]);
        QString rname = stripDot(parts[1]);
        const int dot = rname.indexOf(u'.');
        if (dot >= 0) {
            rname[dot] = u'@';
        }
        parts[1] = rname;
        return parts;
    }
    if (mnemonic == u"MX"_s) {
        QStringList parts = content.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() == 2) {
            parts[1] = stripDot(parts[1]);
            return parts;
        }
    }
    if (isNameType(mnemonic)) {
        return {stripDot(content)};
    }
    return {content};
}

QString RecordDataCodec::encode(const QString& mnemonic, const QStringList& fields) {
    // The branches below read fields[0] without a check of their own, so this one must come first.
    if (fields.isEmpty()) {
        throw api::ApiError(u"No data for a %1 record"_s.arg(mnemonic));
    }
    if (mnemonic == u"SOA"_s && fields.size() >= 7) {
        QString rname = fields[1];
        rname.replace(u'@', u'.');
        // Fields 2 to 6 are the five numbers after the two names; fields past the seventh are
        // dropped.
        return addDot(fields[0]) + u' ' + addDot(rname) + u' ' + fields.mid(2, 5).join(u' ');
    }
    if (mnemonic == u"MX"_s && fields.size() >= 2) {
        return fields[0] + u' ' + addDot(fields[1]);
    }
    if (isNameType(mnemonic)) {
        return addDot(fields[0]);
    }
    return fields[0];
}

}  // namespace component
